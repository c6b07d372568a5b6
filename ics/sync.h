// The decisions of a two-way sync between the appointment book and a CalDAV collection: which
// record belongs to which event, what changed on which side since the last sync, and what is to
// be done about it. A pure function over the book, the sync state and the server's listing; the
// requests and the saving are the caller's (ics/sync_command). No state.
#pragma once

#include <string>
#include <vector>

#include "book/book.h"
#include "ics/sync_state.h"

// One event of the collection as the listing and, where it was read, its body give it.
struct ServerItem {
  std::string href;
  std::string etag;
  bool fetched = false;   // body read (new or changed since the last sync)
  bool holdable = false;  // one yearly all-day event: the book can hold it as a record
  AppointmentRecord record;
  std::string uid;
};

enum class ServerOpKind { create, update, remove };
struct ServerOp {
  ServerOpKind kind;
  std::string href;          // update, remove: the event; create: empty (the caller names it)
  std::string etag;          // the condition: If-Match for update and remove
  AppointmentRecord before;  // update, remove: the texts the server's event holds now
  AppointmentRecord record;  // create, update: what it is to hold
  int pair = -1;             // the entry of SyncPlan::pairs that the answer completes
  std::string uid;           // update, remove: the event's UID
};

struct SyncPlan {
  std::vector<AppointmentRecord> book;  // the book after the sync, in order
  bool book_changed = false;
  std::vector<ServerOp> server_ops;
  std::vector<SyncPair> pairs;  // the state after the sync; ops fill in hrefs and ETags
  // What happened, for the report.
  int book_added = 0, book_updated = 0, book_removed = 0;
  int server_added = 0, server_updated = 0, server_removed = 0;
  int untouched = 0;                   // events the book cannot hold, left on the server
  int no_date = 0;                     // records that are no date, left in the book only
  int no_room = 0;                     // server events for which the book had no room
  std::vector<std::string> conflicts;  // UTF-8, one line each
  // The deletion guard: more than half of a side's items would go.
  bool too_many_book_deletions = false;
  bool too_many_server_deletions = false;
  int book_items = 0, server_items = 0;
};

// The texts by which a record and an event are the same item: day and month by value, the four
// entry lines exactly.
bool sync_same_item(const AppointmentRecord& a, const AppointmentRecord& b);

// Plans the sync of `book` (in book order) with the collection whose present events are
// `server` (every href of the listing, bodies for those new or changed since `state`).
SyncPlan sync_plan(const std::vector<AppointmentRecord>& records, const SyncState& state,
                   const std::vector<ServerItem>& server);
