// The CalDAV requests of the sync (RFC 4791, RFC 6578 over WebDAV, RFC 4918) through one libcurl
// handle, and the reading of their multistatus answers with expat.
// State: the handle, the collection's server and path, the authentication taken.
#include "ics/caldav.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The library is called through the pointers below, not through the header's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <expat.h>

#include "platform/shared_library.h"

namespace {

// Larger than any answer a calendar of 366 events gives; a server that sends more is refused.
constexpr size_t largest_answer = 64u << 20;

// libcurl, loaded when a sync opens its connection: the conversions of vurede-ics need none of
// it, and the library with its TLS, LDAP and SSH dependencies costs every start some 7 MB of
// resident memory.
struct Curl {
  // decltype takes each signature from curl.h, so calls through the pointers are checked by the
  // compiler although the program isn't linked with the library.
  decltype(&curl_global_init) global_init;
  decltype(&curl_global_cleanup) global_cleanup;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// Stops at the first name it can't find and leaves the pointers after it unset, so the table may
// be used only when this returns true. The library stays open, since the pointers lead into it.
bool load_curl(Curl& f) {
  void* library = host_open_library("libcurl.so.4");
  return library != nullptr && host_library_function(library, "curl_global_init", f.global_init) &&
         host_library_function(library, "curl_global_cleanup", f.global_cleanup) &&
         host_library_function(library, "curl_easy_init", f.easy_init) &&
         host_library_function(library, "curl_easy_cleanup", f.easy_cleanup) &&
         host_library_function(library, "curl_easy_setopt", f.easy_setopt) &&
         host_library_function(library, "curl_easy_perform", f.easy_perform) &&
         host_library_function(library, "curl_easy_getinfo", f.easy_getinfo) &&
         host_library_function(library, "curl_easy_strerror", f.easy_strerror) &&
         host_library_function(library, "curl_slist_append", f.slist_append) &&
         host_library_function(library, "curl_slist_free_all", f.slist_free_all);
}

const Curl* lib = nullptr;  // set by caldav_open
bool curl_ready = false;    // curl_global_init done

// One handle serves all requests from caldav_open to caldav_close, which lets libcurl reuse the
// connection. Its options persist from request to request, so request must set again whatever
// differs between them.
CURL* handle = nullptr;
CaldavConfig settings;
std::string origin;           // "https://host:port"
// In canonical form and with a slash at its end, so paths from the server can be compared as plain
// strings once they are canonical too.
std::string collection_path;  // "/user/calendar/"
// Preset from the configuration; if that is empty, request fills it in from the first answer below
// 400 that shows a method.
std::string auth_taken;
int request_count = 0;

const char* const dav = "DAV:";
const char* const caldav_ns = "urn:ietf:params:xml:ns:caldav";

// Being noreturn, it may stand at the end of a function that has to return a value, as in
// caldav_check_collection.
[[noreturn]] void fail(const std::string& message) { throw CaldavFailure{message}; }

// Takes an unsigned char because isalnum is undefined for negative values, which the bytes of
// UTF-8 text would be as plain char.
bool unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// '?', '#' and '%' are missing from the set, so canonical_path writes them encoded.
bool path_char(unsigned char c) {
  return unreserved(c) || std::strchr("!$&'()*+,;=:@/", c) != nullptr;
}

// -1 marks a character that is no hex digit, which canonical_path uses to recognise a '%' that
// begins no encoded byte.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A path with every byte that must be encoded encoded, "%XX" in upper case, and "%XX" of a
// character that a path may hold as it is decoded ("%40" is "@"), "%2F" excepted: servers answer
// with either spelling for the same resource.
std::string canonical_path(const std::string& path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A '%' without two hex digits after it is taken as a plain character and becomes "%25": "50%"
    // gives "50%25". Another pass over the result changes nothing, so a canonical path can be
    // passed in again.
    if (c == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 &&
        hex_value(path[i + 2]) >= 0) {
      const unsigned char decoded =
          static_cast<unsigned char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
      // A decoded "%2F" would turn into a separator and name another resource, so it stays
      // encoded.
      if (path_char(decoded) && decoded != '/') {
        out += static_cast<char>(decoded);
      } else {
        out += '%';
        // Writes the digits anew, so "%c3" and "%C3" come out alike.
        out += digits[decoded >> 4];
        out += digits[decoded & 15];
      }
      // Passes the two digits; the loop's own step passes the '%'.
      i += 2;
    } else if (path_char(c)) {
      out += static_cast<char>(c);
    } else {
      // Works byte by byte: "ü" in UTF-8 becomes "%C3%BC".
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

bool split_url(const std::string& url, std::string& scheme, std::string& authority,
               std::string& path) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The search starts behind "://", otherwise it would find the slashes of the scheme.
  const size_t slash = url.find('/', colon + 3);
  authority =
      url.substr(colon + 3, slash == std::string::npos ? std::string::npos : slash - colon - 3);
  path = slash == std::string::npos ? "/" : url.substr(slash);
  return true;
}

// An IPv6 address contains colons itself, so it is cut at the bracket: "[::1]:5232" gives "[::1]",
// while "localhost:5232" is cut at the colon.
std::string host_of(const std::string& authority) {
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    return authority.substr(0, close == std::string::npos ? std::string::npos : close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

bool loopback_host(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

// ------------------------------------------------------------------------------------------
// Requests

struct Answer {
  long status = 0;
  std::string body;
  // Kept with its quotes, as the server sent it, because it goes back unchanged in If-Match.
  std::string etag;
  std::string location;
  // Tells the stop made by take_body from a failure of the connection.
  bool too_large = false;
};

// libcurl calls this for each piece of the body. A return value smaller than the piece makes it
// abort the transfer, which is how an answer beyond the limit is cut off before it fills the
// memory.
size_t take_body(char* data, size_t size, size_t count, void* user) {
  Answer& answer = *static_cast<Answer*>(user);
  const size_t bytes = size * count;
  if (answer.body.size() + bytes > largest_answer) {
    answer.too_large = true;
    return 0;
  }
  answer.body.append(data, bytes);
  return bytes;
}

std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// Called once for each header line, the status line included, which is passed over here for want
// of a colon. Names are compared in lower case because HTTP ignores their case. When an
// authentication round brings several header blocks, the last value wins.
size_t take_header(char* data, size_t size, size_t count, void* user) {
  Answer& answer = *static_cast<Answer*>(user);
  const std::string line(data, size * count);
  // The first colon ends the name, so the colons inside a Location URL stay in the value.
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "etag") answer.etag = trimmed(line.substr(colon + 1));
    if (name == "location") answer.location = trimmed(line.substr(colon + 1));
  }
  // Anything but the full count would make libcurl abort the transfer.
  return size * count;
}

std::string transport_failure(CURLcode code, const char* detail) {
  // libcurl's detail text is more exact but may be empty; then the general text for the code is
  // used.
  const std::string what = detail[0] != 0 ? detail : lib->easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Server nicht gefunden (" + what + ")";
    case CURLE_COULDNT_CONNECT:
      return "Server nicht erreichbar (" + what + ")";
    case CURLE_OPERATION_TIMEDOUT:
      return "Server antwortet nicht (Zeitüberschreitung)";
    case CURLE_PEER_FAILED_VERIFICATION:
      return "TLS-Fehler: das Zertifikat des Servers ist nicht vertrauenswürdig (" + what +
             "); eigenes Zertifikat mit --ca-datei";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return "TLS-Fehler (" + what + ")";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return "Verbindung zum Server abgebrochen (" + what + ")";
    default:
      return "Fehler bei der Verbindung zum Server (" + what + ")";
  }
}

// Sends one request and waits for the whole answer. It throws when the transfer fails, but returns
// every HTTP status, so the callers decide what a 404 or 412 means.
Answer request(const char* method, const std::string& path, const std::string& body,
               const std::vector<std::string>& headers) {
  Answer answer;
  const std::string url = origin + path;
  lib->easy_setopt(handle, CURLOPT_URL, url.c_str());
  lib->easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method);
  curl_slist* list = nullptr;
  for (const std::string& header : headers) list = lib->slist_append(list, header.c_str());
  // No "Expect: 100-continue" round trip before a body.
  list = lib->slist_append(list, "Expect:");
  lib->easy_setopt(handle, CURLOPT_HTTPHEADER, list);
  if (std::strcmp(method, "GET") == 0 || std::strcmp(method, "DELETE") == 0) {
    // The handle may still point at the body of an earlier PUT or REPORT. Clearing that pointer
    // and choosing HTTPGET gives a transfer without a body; the custom method then replaces the
    // word GET, so DELETE goes this way too.
    lib->easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
    lib->easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    lib->easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method);
  } else {
    // libcurl keeps only the pointer, so the body must live until easy_perform returns. Setting it
    // selects a POST, whose name the custom method replaces.
    lib->easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    // The size is given explicitly so that libcurl doesn't measure the body as a C string.
    lib->easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  // Both callbacks fill this local answer, so the pointers hold only for this one transfer.
  lib->easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  lib->easy_setopt(handle, CURLOPT_HEADERDATA, &answer);
  char detail[CURL_ERROR_SIZE] = "";
  lib->easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
  // Counted before the transfer, so failed attempts count as well; authentication rounds inside
  // easy_perform don't count separately.
  ++request_count;
  const CURLcode code = lib->easy_perform(handle);
  // The handle uses the list during the transfer, so it is freed only now and then taken off the
  // handle, which would otherwise keep a pointer to freed memory.
  lib->slist_free_all(list);
  lib->easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
  // Comes before the check of the code: the stop in take_body also gives an error code, and its
  // message would hide the real reason.
  if (answer.too_large) fail("die Antwort des Servers ist zu groß (über 64 MB)");
  if (code != CURLE_OK) fail(transport_failure(code, detail));
  lib->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
  // The methods offered are known only after the server has asked for a login; without that avail
  // is 0 and the name stays empty. Digest is tested first because libcurl prefers it to Basic when
  // both are offered.
  if (auth_taken.empty() && answer.status < 400) {
    long avail = 0;
    lib->easy_getinfo(handle, CURLINFO_HTTPAUTH_AVAIL, &avail);
    if (avail & CURLAUTH_DIGEST) {
      auth_taken = "digest";
    } else if (avail & CURLAUTH_BASIC) {
      auth_taken = "basic";
    }
  }
  return answer;
}

// The answers every request treats the same: authentication, redirection, server failures.
void check_common(const Answer& answer) {
  const long s = answer.status;
  if (s == 401) fail("Anmeldung abgelehnt (HTTP 401): Benutzername oder Passwort falsch");
  if (s == 403) fail("Zugriff verweigert (HTTP 403)");
  // caldav_open switches off following redirects, so they arrive here, and the message names the
  // target for the user to enter.
  if (s >= 300 && s < 400) {
    fail("der Server leitet um (HTTP " + std::to_string(s) + ")" +
         (answer.location.empty() ? "" : " nach " + answer.location) + "; bitte diese URL angeben");
  }
  if (s >= 500) fail("der Server meldet einen Fehler (HTTP " + std::to_string(s) + ")");
}

// ------------------------------------------------------------------------------------------
// Multistatus answers

struct DavResponse {
  std::string href;
  int status = 0;  // of the response itself (sync-collection: 404 for a removed member)
  // Set when at least one propstat had a 2xx status, even if its properties were empty.
  bool has_props = false;
  std::string etag, data;
  bool collection = false, calendar = false, sync_report = false;
  std::string sync_token;
};

struct Multistatus {
  std::vector<DavResponse> responses;
  std::string sync_token;  // of the sync-collection answer
  bool seen_root = false;
};

struct ParseState {
  Multistatus result;
  std::vector<std::string> path;  // the open elements, "namespace name"
  // The characters since the last start or end tag; both handlers clear it, so indentation between
  // elements isn't taken for a value.
  std::string text;
  DavResponse response;
  DavResponse props;  // of the open propstat
  int prop_status = 0;
  bool in_response = false;
};

// The blank must be the separator given to XML_ParserCreateNS. Comparing the namespace rather than
// the prefix makes it unimportant whether a server writes "d:" or "D:".
std::string element(const char* ns, const char* name) { return std::string(ns) + " " + name; }

// The current element counts too: it is pushed before start_element asks and popped only at the
// end of end_element.
bool inside(const ParseState& s, const std::string& name) {
  for (const std::string& open : s.path) {
    if (open == name) return true;
  }
  return false;
}

// "HTTP/1.1 404 Not Found" gives 404. A line without a blank gives 0, which counts as no success.
int status_code(const std::string& line) {
  // "HTTP/1.1 200 OK"
  const size_t space = line.find(' ');
  if (space == std::string::npos) return 0;
  return std::atoi(line.c_str() + space + 1);
}

void XMLCALL start_element(void* user, const XML_Char* name, const XML_Char**) {
  ParseState& s = *static_cast<ParseState*>(user);
  const std::string full = name;
  // Only the outermost element finds the path empty, so this judges the root alone.
  if (s.path.empty()) s.result.seen_root = full == element(dav, "multistatus");
  s.path.push_back(full);
  s.text.clear();
  if (full == element(dav, "response")) {
    s.response = DavResponse{};
    s.in_response = true;
  } else if (full == element(dav, "propstat")) {
    // Properties are gathered apart because the status of their propstat may come after them;
    // end_element merges them once it is known.
    s.props = DavResponse{};
    s.prop_status = 0;
  } else if (inside(s, element(dav, "propstat")) && inside(s, element(dav, "resourcetype"))) {
    // These elements are empty, so their presence is the whole value.
    if (full == element(dav, "collection")) s.props.collection = true;
    if (full == element(caldav_ns, "calendar")) s.props.calendar = true;
  } else if (inside(s, element(dav, "supported-report-set")) &&
             full == element(dav, "sync-collection")) {
    s.props.sync_report = true;
  }
}

void XMLCALL end_element(void* user, const XML_Char* name) {
  ParseState& s = *static_cast<ParseState*>(user);
  const std::string full = name;
  const bool in_propstat = inside(s, element(dav, "propstat"));
  // An href inside a propstat belongs to a property's value and must not replace the address of
  // the resource.
  if (full == element(dav, "href") && s.in_response && !in_propstat) {
    s.response.href = trimmed(s.text);
  } else if (full == element(dav, "status") && s.in_response) {
    // The same element has two meanings: inside a propstat it judges the properties, outside it
    // the resource itself.
    if (in_propstat) {
      s.prop_status = status_code(trimmed(s.text));
    } else {
      s.response.status = status_code(trimmed(s.text));
    }
  } else if (in_propstat && full == element(dav, "getetag")) {
    s.props.etag = trimmed(s.text);
  } else if (in_propstat && full == element(caldav_ns, "calendar-data")) {
    // Not trimmed, unlike the other values: this is the calendar text, kept as the server sent it.
    s.props.data = s.text;
  } else if (in_propstat && full == element(dav, "sync-token")) {
    s.props.sync_token = trimmed(s.text);
  } else if (full == element(dav, "sync-token") && !s.in_response) {
    // Outside any response, the token belongs to the whole collection; the branch above takes the
    // one sent as a property.
    s.result.sync_token = trimmed(s.text);
  } else if (full == element(dav, "propstat")) {
    // A server lists properties it lacks in a propstat of their own with status 404; those must
    // not count as found.
    if (s.prop_status >= 200 && s.prop_status < 300) {
      DavResponse& r = s.response;
      r.has_props = true;
      // Values are taken over only when filled, so a second successful propstat doesn't erase what
      // the first one brought.
      if (!s.props.etag.empty()) r.etag = s.props.etag;
      if (!s.props.data.empty()) r.data = s.props.data;
      if (!s.props.sync_token.empty()) r.sync_token = s.props.sync_token;
      r.collection = r.collection || s.props.collection;
      r.calendar = r.calendar || s.props.calendar;
      r.sync_report = r.sync_report || s.props.sync_report;
    }
  } else if (full == element(dav, "response")) {
    s.result.responses.push_back(s.response);
    s.in_response = false;
  }
  // Last, because inside has to see the element that is closing.
  s.path.pop_back();
  s.text.clear();
}

// expat may hand over one text in several pieces, for instance around "&amp;", so they are
// appended.
void XMLCALL character_data(void* user, const XML_Char* data, int length) {
  static_cast<ParseState*>(user)->text.append(data, static_cast<size_t>(length));
}

Multistatus parse_multistatus(const std::string& body) {
  ParseState state;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", ' ');
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, start_element, end_element);
  XML_SetCharacterDataHandler(parser, character_data);
  // The whole body goes in as the final piece, so a cut-off document is an error. The limit of 64
  // MB keeps the size within an int.
  const bool ok = XML_Parse(parser, body.data(), static_cast<int>(body.size()), 1) == XML_STATUS_OK;
  std::string problem;
  if (!ok) {
    // Read before the parser is freed, since the error and the line belong to it. The exception is
    // thrown after that, so the parser isn't lost.
    problem = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + ", Zeile " +
              std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  if (!ok) fail("unverständliche Antwort des Servers (kein gültiges XML: " + problem + ")");
  // Well-formed XML can still be something else, such as an XHTML page from a web server.
  if (!state.result.seen_root) {
    fail("unverständliche Antwort des Servers (kein WebDAV-Multistatus)");
  }
  return state.result;
}

// Depth "0" asks about the collection alone, "1" about its direct members as well. The status is
// left to the callers.
Answer multistatus_request(const char* method, const std::string& body, const char* depth) {
  Answer answer =
      request(method, collection_path, body,
              {"Content-Type: application/xml; charset=utf-8", std::string("Depth: ") + depth});
  return answer;
}

// An answer of depth 1 may name the collection itself, and a path ending in a slash is a
// collection below it; neither is an event.
bool is_member(const std::string& href) {
  const std::string path = caldav_canonical_href(href);
  return path != collection_path && path.size() > 0 && path.back() != '/';
}

}  // namespace

bool caldav_canonical_url(const std::string& url, std::string& canonical, std::string& problem) {
  std::string scheme, authority, path;
  if (!split_url(url, scheme, authority, path) || (scheme != "http" && scheme != "https") ||
      authority.empty()) {
    problem = "keine http- oder https-URL: " + url;
    return false;
  }
  // Looks at the authority alone: an '@' in the path is allowed, as in a user name that is an
  // e-mail address.
  if (authority.find('@') != std::string::npos) {
    problem =
        "die URL enthält Anmeldedaten; Benutzer und Passwort gehören nach ~/.netrc "
        "oder zu --benutzer und --passwort-datei";
    return false;
  }
  // Must come before canonical_path, which would encode '?' and '#' and so hide them.
  if (path.find_first_of("?#") != std::string::npos) {
    problem = "die URL einer Kalendersammlung hat keine Abfrage (?) und keinen Anker (#)";
    return false;
  }
  // Host names ignore case, but paths don't, so only the authority is changed.
  for (char& c : authority) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  path = canonical_path(path);
  if (path.back() != '/') path += '/';
  canonical = scheme + "://" + authority + path;
  return true;
}

// Accepts a path or a full URL and drops the server from the latter, so both spellings of an href
// compare equal.
std::string caldav_canonical_href(const std::string& href) {
  std::string scheme, authority, path = href;
  if (href.find("://") != std::string::npos) split_url(href, scheme, authority, path);
  return canonical_path(path);
}

// Checks the URL and the rule on plain HTTP before it touches any state. Each successful open
// needs its caldav_close before the next one, because the handle is simply replaced here.
void caldav_open(const CaldavConfig& config) {
  std::string canonical, problem;
  if (!caldav_canonical_url(config.url, canonical, problem)) fail(problem);
  std::string scheme, authority, path;
  split_url(canonical, scheme, authority, path);
  if (scheme == "http" && !loopback_host(host_of(authority)) && !config.allow_plain_http) {
    fail(
        "unverschlüsseltes HTTP nur zu diesem Rechner (127.0.0.1, localhost); für einen "
        "anderen Server https:// nehmen oder --http-erlauben angeben");
  }
  settings = config;
  origin = scheme + "://" + authority;
  collection_path = path;
  // A method fixed in the configuration is reported as it is; an empty one lets request find it
  // out.
  auth_taken = config.auth;
  request_count = 0;
  static Curl functions;
  // Static, so the library is loaded once per process, and a failed attempt isn't repeated either.
  static const bool loaded = load_curl(functions);
  if (!loaded) fail("libcurl lässt sich nicht laden (Debian-Paket libcurl4)");
  lib = &functions;
  // Done again after a caldav_close, which undoes it.
  if (!curl_ready) curl_ready = lib->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  handle = lib->easy_init();
  if (handle == nullptr) fail("libcurl lässt sich nicht einrichten");
  lib->easy_setopt(handle, CURLOPT_WRITEFUNCTION, take_body);
  lib->easy_setopt(handle, CURLOPT_HEADERFUNCTION, take_header);
  // Keeps libcurl from using signals for its timeouts in this program.
  lib->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  lib->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
  // A server that stops sending in the middle of an answer counts as gone.
  lib->easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit of one byte per second: a transfer slower than that for this many
  // seconds ends as a timeout. A long answer that keeps flowing isn't cut off.
  lib->easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, config.timeout_seconds);
  lib->easy_setopt(handle, CURLOPT_USERAGENT, "vurede-ics/5.0");
  lib->easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate carries the name of the server in the URL.
  lib->easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config.ca_file.empty()) lib->easy_setopt(handle, CURLOPT_CAINFO, config.ca_file.c_str());
  if (!config.user.empty()) {
    lib->easy_setopt(handle, CURLOPT_USERNAME, config.user.c_str());
    lib->easy_setopt(handle, CURLOPT_PASSWORD, config.password.c_str());
  } else {
    // Without a user in the configuration libcurl looks for the login in ~/.netrc; if there is
    // none, the request goes out without one.
    lib->easy_setopt(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
  }
  // With both allowed, libcurl first asks without a login and then chooses from what the server
  // offers.
  long methods = CURLAUTH_BASIC | CURLAUTH_DIGEST;
  if (config.auth == "basic") methods = CURLAUTH_BASIC;
  if (config.auth == "digest") methods = CURLAUTH_DIGEST;
  lib->easy_setopt(handle, CURLOPT_HTTPAUTH, methods);
}

// May be called without an open connection: the handle is null then and nothing is released. The
// authentication and the request count stay readable afterwards.
void caldav_close() {
  if (handle != nullptr) lib->easy_cleanup(handle);
  handle = nullptr;
  // The password is not kept in memory longer than the connection.
  std::fill(settings.password.begin(), settings.password.end(), '\0');
  // Only after the handle is gone, since this ends the library's global state.
  if (curl_ready) lib->global_cleanup();
  curl_ready = false;
}

std::string caldav_auth_used() { return auth_taken; }

int caldav_requests() { return request_count; }

CaldavCollection caldav_check_collection() {
  const Answer answer =
      multistatus_request("PROPFIND",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:sync-token/>"
                          "<d:supported-report-set/></d:prop></d:propfind>",
                          "0");
  check_common(answer);
  if (answer.status == 404) fail("die Sammlung gibt es auf dem Server nicht (HTTP 404)");
  if (answer.status != 207) {
    fail("die URL ist keine WebDAV-Sammlung (PROPFIND: HTTP " + std::to_string(answer.status) +
         ")");
  }
  const Multistatus result = parse_multistatus(answer.body);
  CaldavCollection collection;
  for (const DavResponse& r : result.responses) {
    // Some answers leave out the closing slash, so "/u/k" is accepted for "/u/k/" too.
    if (caldav_canonical_href(r.href) != collection_path &&
        caldav_canonical_href(r.href) + "/" != collection_path) {
      continue;
    }
    if (!r.calendar) fail("die URL ist keine Kalendersammlung (CalDAV)");
    // Either sign is enough: the report in the list of supported ones, or a token handed out.
    collection.sync_collection = r.sync_report || !r.sync_token.empty();
    collection.token = r.sync_token;
    return collection;
  }
  fail("die URL ist keine Kalendersammlung (CalDAV)");
}

// An empty token asks for all members, a stored one for the changes since then. With token_invalid
// set the listing is empty, and the caller needs a full listing instead.
CaldavListing caldav_sync_collection(const std::string& token) {
  std::string token_xml;
  for (char c : token) {
    // '<' and '&' are the characters that would break the XML text; the token is otherwise sent
    // back exactly as received.
    if (c == '<') {
      token_xml += "&lt;";
    } else if (c == '&') {
      token_xml += "&amp;";
    } else {
      token_xml += c;
    }
  }
  const Answer answer = multistatus_request(
      "REPORT",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" +
          token_xml +
          "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
          "</d:sync-collection>",
      "1");
  CaldavListing listing;
  // Has to come before check_common, which would report a 403 as refused access. That code is
  // ambiguous, so it counts as a stale token only if the body names the precondition; 400, 409 and
  // 412 count at once.
  if (!token.empty() && (answer.status == 403 || answer.status == 409 || answer.status == 400 ||
                         answer.status == 412)) {
    // RFC 6578 (3.2): a token the server no longer takes; its precondition valid-sync-token.
    if (answer.status != 403 || answer.body.find("valid-sync-token") != std::string::npos) {
      listing.token_invalid = true;
      return listing;
    }
  }
  check_common(answer);
  if (answer.status == 404) fail("die Sammlung gibt es auf dem Server nicht (HTTP 404)");
  if (answer.status != 207) {
    // A server that answers a token in some other unexpected way gets the same treatment; without
    // a token there is nothing left to give up, and it is an error.
    if (!token.empty()) {
      listing.token_invalid = true;
      return listing;
    }
    fail("der Server beantwortet sync-collection nicht (HTTP " + std::to_string(answer.status) +
         ")");
  }
  const Multistatus result = parse_multistatus(answer.body);
  listing.token = result.sync_token;
  for (const DavResponse& r : result.responses) {
    if (!is_member(r.href)) continue;
    const std::string href = caldav_canonical_href(r.href);
    // A removed member has a status of its own and no properties. One with neither a 404 nor
    // properties is passed over.
    if (r.status == 404) {
      listing.removed.push_back(href);
    } else if (r.has_props) {
      listing.items.emplace_back(href, r.etag);
    }
  }
  return listing;
}

// Gives neither a token nor removed members, so what has vanished shows only by comparison with an
// earlier list.
CaldavListing caldav_list_all() {
  const Answer answer = multistatus_request(
      "PROPFIND",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/><d:getetag/></d:prop>"
      "</d:propfind>",
      "1");
  check_common(answer);
  if (answer.status != 207) {
    fail("die Sammlung lässt sich nicht auflisten (PROPFIND: HTTP " +
         std::to_string(answer.status) + ")");
  }
  CaldavListing listing;
  for (const DavResponse& r : parse_multistatus(answer.body).responses) {
    // A collection is also recognised by its resource type, in case its href lacks the closing
    // slash.
    if (!is_member(r.href) || r.collection || !r.has_props) continue;
    listing.items.emplace_back(caldav_canonical_href(r.href), r.etag);
  }
  return listing;
}

// Asks in batches: 450 hrefs make requests of 200, 200 and 50, and an empty list sends none.
// Events the server doesn't have are absent from the result, so it has to be matched by href, not
// by position.
std::vector<CaldavEvent> caldav_multiget(const std::vector<std::string>& hrefs) {
  std::vector<CaldavEvent> events;
  constexpr size_t batch = 200;
  for (size_t from = 0; from < hrefs.size(); from += batch) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
        "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
    for (size_t k = from; k < hrefs.size() && k < from + batch; ++k) {
      std::string escaped;
      // A canonical href holds '<' as "%3C", but '&' may stand in it as it is and needs escaping
      // here.
      for (char c : hrefs[k]) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
      body += "<d:href>" + escaped + "</d:href>";
    }
    body += "</c:calendar-multiget>";
    const Answer answer = multistatus_request("REPORT", body, "1");
    check_common(answer);
    if (answer.status != 207) {
      fail("die Termine lassen sich nicht lesen (calendar-multiget: HTTP " +
           std::to_string(answer.status) + ")");
    }
    for (const DavResponse& r : parse_multistatus(answer.body).responses) {
      if (!r.has_props || r.data.empty()) continue;
      events.push_back({caldav_canonical_href(r.href), r.etag, r.data});
    }
  }
  return events;
}

// Returns the status so the caller can handle 412, where the condition below failed, and 404.
// Other 4xx codes except 401 and 403 come back as well, so a return alone doesn't mean the event
// was stored.
int caldav_put(const std::string& href, const std::string& body, const std::string& etag,
               bool create, std::string& new_etag) {
  std::vector<std::string> headers = {"Content-Type: text/calendar; charset=utf-8"};
  if (create) {
    // Makes the server refuse with 412 if something already exists at this address, so a new event
    // can't overwrite another.
    headers.push_back("If-None-Match: *");
  } else {
    // The write succeeds only while the server still holds the state with this ETag; a change made
    // there in between gives 412.
    headers.push_back("If-Match: " + etag);
  }
  const Answer answer = request("PUT", href, body, headers);
  if (answer.status != 412 && answer.status != 404) check_common(answer);
  new_etag = answer.etag;
  // A weak ETag says nothing about the bytes stored: the next sync reads it again.
  if (new_etag.rfind("W/", 0) == 0) new_etag.clear();
  return static_cast<int>(answer.status);
}

// Deletes only the state with this ETag. 412 means that it has changed on the server, 404 that it
// is gone already; both are returned for the caller to settle.
int caldav_delete(const std::string& href, const std::string& etag) {
  const Answer answer = request("DELETE", href, "", {"If-Match: " + etag});
  if (answer.status != 412 && answer.status != 404) check_common(answer);
  return static_cast<int>(answer.status);
}
