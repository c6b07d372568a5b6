// The sync state of a data file: for every record paired with an event of the calendar server
// the event's href and ETag and the record's texts as last synced, and the server's sync token.
// It lives beside the data file as NAME.syn. No module state.
#pragma once

#include <string>
#include <vector>

#include "book/book.h"

struct SyncPair {
  std::string href;  // the path on the server, as the server answers with it
  std::string etag;  // "" when not known (the next sync reads it)
  std::string uid;
  AppointmentRecord texts;  // the record as last synced; unused for a foreign event
  bool foreign = false;     // an event the book cannot hold: left alone, never deleted
};

struct SyncState {
  std::string url;    // the collection
  std::string token;  // RFC 6578 sync token, "" when none
  std::string auth;   // "basic" or "digest" once the server has told, else ""
  std::vector<SyncPair> pairs;
};

// The host path of the state file that belongs to the data file `data_file` (NAME.dat): NAME.syn
// in the same directory, an extension the file selector never offers as a data file.
std::string sync_state_path(const std::string& data_file);

// The state as the text of the state file (UTF-8 for the URL and hrefs, the texts CP437 bytes as
// the data file holds them).
std::string format_sync_state(const SyncState& state);
// The state of a state file's bytes; false when they are damaged (cut off, a wrong line), in
// which case `state` is empty.
bool parse_sync_state(const std::string& bytes, SyncState& state);

enum class SyncStateRead { ok, missing, damaged };
SyncStateRead read_sync_state(const std::string& path, SyncState& state);
// Written beside, forced to the disk, then renamed over the old one: the old state or the new one
// stands whole at every moment. False when it could not be written (`problem` says why).
bool write_sync_state(const std::string& path, const SyncState& state, std::string& problem);
