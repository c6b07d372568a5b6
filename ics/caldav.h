// The CalDAV client of the sync: one collection on one server, reached through libcurl (HTTP,
// TLS, Basic and Digest authentication), its WebDAV answers read by expat. State: the one open
// connection and its settings, from caldav_open to caldav_close.
// Every failure is thrown as a CaldavFailure with one German line naming the cause.
#pragma once

#include <string>
#include <vector>

struct CaldavFailure {
  std::string message;  // UTF-8, one line
};

struct CaldavConfig {
  std::string url;                // the collection, as the user gave it
  std::string user;               // "" to take ~/.netrc
  std::string password;           // with user
  std::string ca_file;            // "" for the system's certificates
  bool allow_plain_http = false;  // plain HTTP to another host than this machine
  std::string auth;               // "basic" or "digest" when known, "" to let the server say
  long timeout_seconds = 30;      // a server that sends nothing for this long is gone
};

// The URL in its canonical form: scheme and host in lower case, the path percent-encoded where
// it must be (blanks, umlauts), "%XX" of letters and digits decoded, a "/" at the end. False with
// `problem` set when it is no http(s) URL or holds a user name or password.
bool caldav_canonical_url(const std::string& url, std::string& canonical, std::string& problem);
// An href of an answer as the path of the same server in canonical form.
std::string caldav_canonical_href(const std::string& href);

// Opens the connection settings (no request yet). Throws for a URL that is refused.
void caldav_open(const CaldavConfig& config);
void caldav_close();
// The authentication the server took ("basic", "digest"), for the next run.
std::string caldav_auth_used();
// The number of requests sent since caldav_open.
int caldav_requests();

struct CaldavCollection {
  bool sync_collection = false;  // the server offers RFC 6578
  std::string token;
};
// Checks that the URL is a calendar collection (PROPFIND, depth 0).
CaldavCollection caldav_check_collection();

struct CaldavListing {
  bool token_invalid = false;  // the server no longer knows the token: list everything
  std::string token;
  std::vector<std::pair<std::string, std::string>> items;  // href, ETag: new or changed
  std::vector<std::string> removed;                        // hrefs gone since the token
};
// REPORT sync-collection from `token` ("" for all).
CaldavListing caldav_sync_collection(const std::string& token);
// PROPFIND depth 1: every event with its ETag.
CaldavListing caldav_list_all();

struct CaldavEvent {
  std::string href, etag, data;
};
// REPORT calendar-multiget: the bodies of the events named.
std::vector<CaldavEvent> caldav_multiget(const std::vector<std::string>& hrefs);

// PUT with If-Match: etag (or If-None-Match: * when `etag` is empty and `create`). Answers the
// HTTP status; `new_etag` the ETag the server answered with ("" when none).
int caldav_put(const std::string& href, const std::string& body, const std::string& etag,
               bool create, std::string& new_etag);
// DELETE with If-Match: etag. Answers the HTTP status.
int caldav_delete(const std::string& href, const std::string& etag);
