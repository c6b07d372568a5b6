// The sync decisions: pairing records with events, the changes on each side since the last
// sync, the table of what both sides' changes make, and the deletion guard.
#include "ics/sync.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book/ical.h"
#include "platform/cp437.h"

namespace {

bool same_texts(const AppointmentRecord& a, const AppointmentRecord& b) {
  return a.day == b.day && a.month == b.month && a.entry1 == b.entry1 && a.entry2 == b.entry2 &&
         a.entry3 == b.entry3 && a.entry4 == b.entry4 && a.mark == b.mark;
}

std::string exact_key(const AppointmentRecord& r) {
  std::string key;
  for (const std::string* text :
       {&r.day, &r.month, &r.entry1, &r.entry2, &r.entry3, &r.entry4, &r.mark}) {
    key += std::to_string(text->size()) + ':' + *text;
  }
  return key;
}

std::string item_key(const AppointmentRecord& r) {
  int day = 0, month = 0;
  ics_record_date(r, day, month);
  std::string key = std::to_string(day) + '.' + std::to_string(month);
  for (const std::string* text : {&r.entry1, &r.entry2, &r.entry3, &r.entry4}) {
    key += '|' + std::to_string(text->size()) + ':' + *text;
  }
  return key;
}

// Levenshtein distance, for telling a typo fixed from another text.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// How well a record in the book fits as the edited form of a record last synced: 0 for not at
// all. An edit in place keeps the date and some text (a line untouched, or the first line with
// a typo fixed), or keeps all four lines and moves the date.
int edit_score(const AppointmentRecord& before, const AppointmentRecord& now) {
  int day_a = 0, month_a = 0, day_b = 0, month_b = 0;
  ics_record_date(before, day_a, month_a);
  ics_record_date(now, day_b, month_b);
  const bool same_date = day_a == day_b && month_a == month_b;
  int equal_lines = 0;
  const std::string* a[] = {&before.entry1, &before.entry2, &before.entry3, &before.entry4};
  const std::string* b[] = {&now.entry1, &now.entry2, &now.entry3, &now.entry4};
  for (int k = 0; k < 4; ++k) {
    if (!a[k]->empty() && *a[k] == *b[k]) ++equal_lines;
  }
  if (same_date && equal_lines > 0) return 10 + equal_lines;
  const size_t longer = std::max(before.entry1.size(), now.entry1.size());
  if (same_date && longer > 0 &&
      edit_distance(before.entry1, now.entry1) * 3 <= std::max<size_t>(longer, 3)) {
    return 5;
  }
  if (!same_date && before.entry1 == now.entry1 && before.entry2 == now.entry2 &&
      before.entry3 == now.entry3 && before.entry4 == now.entry4 && !now.entry1.empty()) {
    return 3;
  }
  return 0;
}

std::string shown(const AppointmentRecord& r) {
  return utf8_from_cp437(r.day) + "." + utf8_from_cp437(r.month) + ". \u201E" +
         utf8_from_cp437(r.entry1) + "\u201C";
}

enum class ServerSide { same, changed, gone, unholdable };

struct PairView {
  ServerSide side = ServerSide::gone;
  std::string href, etag;
  AppointmentRecord content;  // changed: what the server holds now
  std::string uid;
  int record = -1;  // the book record bound to the pair, -1 for none
};

// An entry of the state after the sync, at its place in the new book.
struct Outcome {
  long position;  // in the new book; foreign events last
  SyncPair pair;
  int op = -1;
};

// A record's part in the new book: kept or deleted, the pair it continues or the event it gets.
struct Fate {
  bool keep = true;
  AppointmentRecord record;
  int pair_view = -1;   // the pair continued
  bool create = false;  // a new event for it
  std::string href, etag, uid;
  bool has_copy = false;  // the server's version after it (a conflict)
  AppointmentRecord copy;
  int copy_view = -1;
};

// What sync_plan works on and what it has found so far, step by step.
struct Planning {
  const std::vector<AppointmentRecord>& records;
  const SyncState& state;
  const std::vector<ServerItem>& server;
  SyncPlan& plan;
  int n = 0;                                      // records
  std::unordered_map<std::string, int> listed{};  // href -> index in server
  std::vector<bool> server_used{};
  std::set<std::string> state_hrefs{};
  std::vector<Outcome> outcomes{};
  std::vector<PairView> views{};    // the server's side of each pair of the last sync
  std::vector<int> active{};        // pairs of records (not foreign)
  std::vector<bool> dated{};        // the records that are a date
  std::vector<int> record_pair{};   // the pair bound to each record, -1 for none
  std::vector<bool> record_free{};  // dated records neither bound nor paired
  std::vector<int> new_events{};    // server items new since the last sync, in the year's order
  std::vector<int> record_event{};  // the new event paired with each record, -1 for none
  std::vector<bool> event_paired{};
  std::vector<Fate> fates{};
  std::vector<ServerOp> requests{};
  std::vector<AppointmentRecord> returned{};  // deleted in the book, changed on the server
  std::vector<int> returned_views{};
  int book_deletions = 0, server_deletions = 0;
  long position = 0;  // records in the new book so far
};

// Where the event of `pair` is on the server now, and how it stands against the last sync.
void view_server_side(Planning& pl, const SyncPair& pair, PairView& view) {
  view.href = pair.href;
  view.uid = pair.uid;
  auto found = pl.listed.find(pair.href);
  if (found == pl.listed.end() && !pair.uid.empty()) {
    // Renamed by the server (or moved by another client): the same UID under a new href.
    for (size_t i = 0; i < pl.server.size(); ++i) {
      const ServerItem& item = pl.server[i];
      if (!pl.server_used[i] && item.fetched && item.uid == pair.uid &&
          pl.state_hrefs.count(item.href) == 0) {
        found = pl.listed.find(item.href);
        break;
      }
    }
  }
  if (found == pl.listed.end()) {
    view.side = ServerSide::gone;
    return;
  }
  const ServerItem& item = pl.server[static_cast<size_t>(found->second)];
  pl.server_used[static_cast<size_t>(found->second)] = true;
  view.href = item.href;
  view.etag = item.etag;
  const bool unchanged = !item.fetched || (!pair.etag.empty() && item.etag == pair.etag);
  if (unchanged || (item.holdable && !pair.foreign && same_texts(item.record, pair.texts))) {
    view.side = ServerSide::same;
  } else if (!item.holdable) {
    view.side = ServerSide::unholdable;
  } else {
    view.side = ServerSide::changed;
    view.content = item.record;
    if (!item.uid.empty()) view.uid = item.uid;
  }
}

// The server's side of each pair of the last sync; the pairs of records become active.
void view_pairs(Planning& pl) {
  pl.views.resize(pl.state.pairs.size());
  for (size_t p = 0; p < pl.state.pairs.size(); ++p) {
    const SyncPair& pair = pl.state.pairs[p];
    PairView& view = pl.views[p];
    view_server_side(pl, pair, view);
    if (pair.foreign) {
      if (view.side == ServerSide::gone) continue;  // deleted on the server: nothing to do
      if (view.side == ServerSide::changed) {
        // Now an event the book can hold: taken as a new one below.
        pl.server_used[static_cast<size_t>(pl.listed[view.href])] = false;
        continue;
      }
      ++pl.plan.untouched;
      pl.outcomes.push_back({LONG_MAX, {view.href, view.etag, view.uid, {}, true}, -1});
      continue;
    }
    pl.active.push_back(static_cast<int>(p));
  }
}

// Binds the active pairs to the records of the book: unchanged ones, those that already hold
// the server's change, then the edit heuristic over what is left.
void bind_records(Planning& pl) {
  const int n = pl.n;
  const auto& records = pl.records;
  // Records that are no date stay in the book only.
  pl.dated.assign(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    int day = 0, month = 0;
    pl.dated[static_cast<size_t>(i)] = ics_record_date(records[static_cast<size_t>(i)], day, month);
    if (!pl.dated[static_cast<size_t>(i)]) ++pl.plan.no_date;
  }
  pl.record_pair.assign(static_cast<size_t>(n), -1);
  std::multimap<std::string, int> free_exact;  // exact texts -> unbound dated record, book order
  for (int i = 0; i < n; ++i) {
    if (pl.dated[static_cast<size_t>(i)])
      free_exact.emplace(exact_key(records[static_cast<size_t>(i)]), i);
  }
  auto take_exact = [&](const AppointmentRecord& texts) {
    auto it = free_exact.find(exact_key(texts));
    if (it == free_exact.end()) return -1;
    const int record = it->second;
    free_exact.erase(it);
    return record;
  };
  auto bind = [&](int p, int record) {
    pl.views[static_cast<size_t>(p)].record = record;
    pl.record_pair[static_cast<size_t>(record)] = p;
  };
  // 1. Records unchanged since the last sync.
  for (int p : pl.active) {
    const int record = take_exact(pl.state.pairs[static_cast<size_t>(p)].texts);
    if (record >= 0) bind(p, record);
  }
  // 2. Records that already hold what the server changed to (a sync cut off after the book was
  //    saved).
  for (int p : pl.active) {
    PairView& view = pl.views[static_cast<size_t>(p)];
    if (view.record >= 0 || view.side != ServerSide::changed) continue;
    const int record = take_exact(view.content);
    if (record >= 0) bind(p, record);
  }
  // 3. The edit heuristic: what is left of the last sync against what is new in the book.
  pl.record_free.assign(static_cast<size_t>(n), false);
  for (const auto& [key, record] : free_exact) pl.record_free[static_cast<size_t>(record)] = true;
  for (int p : pl.active) {
    PairView& view = pl.views[static_cast<size_t>(p)];
    if (view.record >= 0) continue;
    int best = -1, best_score = 0;
    for (int i = 0; i < n; ++i) {
      if (!pl.record_free[static_cast<size_t>(i)]) continue;
      const int score =
          edit_score(pl.state.pairs[static_cast<size_t>(p)].texts, records[static_cast<size_t>(i)]);
      if (score > best_score) {
        best = i;
        best_score = score;
      }
    }
    if (best >= 0) {
      pl.record_free[static_cast<size_t>(best)] = false;
      bind(p, best);
    }
  }
}

// 4. Events new on the server against records new in the book: the same item is paired (the
//    union of a first sync, or a sync cut off after its requests).
void pair_new_events(Planning& pl) {
  const auto& server = pl.server;
  for (size_t i = 0; i < server.size(); ++i) {
    if (pl.server_used[i]) continue;
    if (!server[i].fetched || !server[i].holdable) {
      ++pl.plan.untouched;
      pl.outcomes.push_back(
          {LONG_MAX, {server[i].href, server[i].etag, server[i].uid, {}, true}, -1});
      continue;
    }
    pl.new_events.push_back(static_cast<int>(i));
  }
  // New events join the book in the order of the year, after the records it has.
  std::stable_sort(pl.new_events.begin(), pl.new_events.end(), [&](int a, int b) {
    int day_a = 0, month_a = 0, day_b = 0, month_b = 0;
    ics_record_date(server[static_cast<size_t>(a)].record, day_a, month_a);
    ics_record_date(server[static_cast<size_t>(b)].record, day_b, month_b);
    return month_a != month_b ? month_a < month_b : day_a < day_b;
  });
  pl.record_event.assign(static_cast<size_t>(pl.n), -1);
  pl.event_paired.assign(server.size(), false);
  std::multimap<std::string, int> free_items;
  for (int i = 0; i < pl.n; ++i) {
    if (pl.record_free[static_cast<size_t>(i)])
      free_items.emplace(item_key(pl.records[static_cast<size_t>(i)]), i);
  }
  for (int e : pl.new_events) {
    auto it = free_items.find(item_key(server[static_cast<size_t>(e)].record));
    if (it == free_items.end()) continue;
    pl.record_event[static_cast<size_t>(it->second)] = e;
    pl.record_free[static_cast<size_t>(it->second)] = false;
    pl.event_paired[static_cast<size_t>(e)] = true;
    free_items.erase(it);
  }
}

// The fate of a record bound to pair p: what the book's and the server's changes make.
void decide_bound_fate(Planning& pl, int p, Fate& fate) {
  SyncPlan& plan = pl.plan;
  const SyncPair& last = pl.state.pairs[static_cast<size_t>(p)];
  PairView& view = pl.views[static_cast<size_t>(p)];
  const bool book_changed = !same_texts(fate.record, last.texts);
  fate.pair_view = p;
  switch (view.side) {
    case ServerSide::unholdable:
      // Now an event the book cannot hold (a time, a year): left as the server has it.
      ++plan.untouched;
      break;
    case ServerSide::same:
      if (book_changed) {
        ServerOp op{ServerOpKind::update, view.href, view.etag, last.texts,
                    fate.record,          -1,        view.uid};
        fate.href = view.href;
        fate.etag = view.etag;
        fate.uid = view.uid;
        pl.requests.push_back(op);
        ++plan.server_updated;
      }
      break;
    case ServerSide::changed:
      if (!book_changed || same_texts(fate.record, view.content)) {
        if (!same_texts(fate.record, view.content)) ++plan.book_updated;
        fate.record = view.content;
      } else {
        // Both changed: the book's version becomes a new event, the server's version a
        // record after it; both sides then hold both.
        fate.pair_view = -1;
        fate.create = true;
        ++plan.server_added;
        fate.has_copy = true;
        fate.copy = view.content;
        fate.copy_view = p;
        plan.conflicts.push_back("Konflikt: " + shown(fate.record) +
                                 " wurde im Buch und auf dem Server geändert; beide Fassungen "
                                 "bleiben, die des Servers als weiterer Eintrag " +
                                 shown(view.content));
      }
      break;
    case ServerSide::gone:
      if (book_changed) {
        fate.pair_view = -1;
        fate.create = true;
        ++plan.server_added;
        plan.conflicts.push_back("Konflikt: " + shown(fate.record) +
                                 " wurde im Buch geändert und auf dem Server gelöscht; er wird "
                                 "wieder angelegt");
      } else {
        fate.keep = false;
        ++pl.book_deletions;
        ++plan.book_removed;
      }
      break;
  }
}

// The table: what both sides' changes make, record by record in book order.
void decide_fates(Planning& pl) {
  pl.fates.resize(static_cast<size_t>(pl.n));
  for (int i = 0; i < pl.n; ++i) {
    Fate& fate = pl.fates[static_cast<size_t>(i)];
    fate.record = pl.records[static_cast<size_t>(i)];
    if (!pl.dated[static_cast<size_t>(i)]) continue;
    const int p = pl.record_pair[static_cast<size_t>(i)];
    if (p >= 0) {
      decide_bound_fate(pl, p, fate);
      continue;
    }
    const int e = pl.record_event[static_cast<size_t>(i)];
    if (e >= 0) {
      const ServerItem& item = pl.server[static_cast<size_t>(e)];
      fate.href = item.href;
      fate.etag = item.etag;
      fate.uid = item.uid;
    } else {
      fate.create = true;
      ++pl.plan.server_added;
    }
  }
}

// Pairs whose record is gone from the book.
void decide_gone_records(Planning& pl) {
  for (int p : pl.active) {
    PairView& view = pl.views[static_cast<size_t>(p)];
    if (view.record >= 0) continue;
    switch (view.side) {
      case ServerSide::same:
        pl.requests.push_back({ServerOpKind::remove,
                               view.href,
                               view.etag,
                               pl.state.pairs[static_cast<size_t>(p)].texts,
                               {},
                               -1,
                               view.uid});
        ++pl.server_deletions;
        ++pl.plan.server_removed;
        break;
      case ServerSide::changed:
        pl.returned.push_back(view.content);
        pl.returned_views.push_back(p);
        pl.plan.conflicts.push_back("Konflikt: " + shown(view.content) +
                                    " wurde im Buch gelöscht und auf dem Server geändert; er "
                                    "kommt ins Buch zurück");
        break;
      case ServerSide::unholdable:
        // Rule of the events the book cannot hold: never deleted by the sync.
        ++pl.plan.untouched;
        pl.outcomes.push_back({LONG_MAX, {view.href, view.etag, view.uid, {}, true}, -1});
        break;
      case ServerSide::gone:
        break;
    }
  }
}

// One more record of the new book; false when the book is full.
bool add_record(Planning& pl, const AppointmentRecord& record) {
  if (static_cast<int>(pl.plan.book.size()) >= max_records) return false;
  pl.plan.book.push_back(record);
  ++pl.position;
  return true;
}

// A record that the server gives the book (a conflict's copy, one deleted in the book and
// changed on the server, a new event), with its pair; counted as lost when the book is full.
void add_server_record(Planning& pl, const AppointmentRecord& record, const std::string& href,
                       const std::string& etag, const std::string& uid) {
  if (!add_record(pl, record)) {
    ++pl.plan.no_room;
    return;
  }
  pl.plan.book_changed = true;
  ++pl.plan.book_added;
  pl.outcomes.push_back({pl.position - 1, {href, etag, uid, record, false}, -1});
}

// The records of the book as their fates say, in book order, each with its pair and request.
void add_book_records(Planning& pl) {
  SyncPlan& plan = pl.plan;
  for (int i = 0; i < pl.n; ++i) {
    Fate& fate = pl.fates[static_cast<size_t>(i)];
    if (!fate.keep) {
      plan.book_changed = true;
      continue;
    }
    if (!same_texts(fate.record, pl.records[static_cast<size_t>(i)])) plan.book_changed = true;
    add_record(pl, fate.record);
    if (!pl.dated[static_cast<size_t>(i)]) continue;
    Outcome outcome{pl.position - 1, {}, -1};
    outcome.pair.texts = fate.record;
    if (fate.create) {
      outcome.op = static_cast<int>(plan.server_ops.size());
      plan.server_ops.push_back({ServerOpKind::create, "", "", {}, fate.record, -1, ""});
    } else if (fate.pair_view >= 0) {
      const PairView& view = pl.views[static_cast<size_t>(fate.pair_view)];
      outcome.pair.href = view.href;
      outcome.pair.etag = view.etag;
      outcome.pair.uid = view.uid;
      for (ServerOp& op : pl.requests) {
        if (op.kind == ServerOpKind::update && op.href == view.href) {
          outcome.op = static_cast<int>(plan.server_ops.size());
          plan.server_ops.push_back(op);
        }
      }
    } else {
      outcome.pair.href = fate.href;
      outcome.pair.etag = fate.etag;
      outcome.pair.uid = fate.uid;
    }
    pl.outcomes.push_back(outcome);
    if (fate.has_copy) {
      const PairView& view = pl.views[static_cast<size_t>(fate.copy_view)];
      add_server_record(pl, fate.copy, view.href, view.etag, view.uid);
    }
  }
}

// The new book and the state in its order, then the deletion guard.
void build_plan(Planning& pl) {
  SyncPlan& plan = pl.plan;
  add_book_records(pl);
  for (size_t k = 0; k < pl.returned.size(); ++k) {
    const PairView& view = pl.views[static_cast<size_t>(pl.returned_views[k])];
    add_server_record(pl, pl.returned[k], view.href, view.etag, view.uid);
  }
  for (int e : pl.new_events) {
    if (pl.event_paired[static_cast<size_t>(e)]) continue;
    const ServerItem& item = pl.server[static_cast<size_t>(e)];
    add_server_record(pl, item.record, item.href, item.etag, item.uid);
  }
  for (const ServerOp& op : pl.requests) {
    if (op.kind == ServerOpKind::remove) plan.server_ops.push_back(op);
  }

  std::stable_sort(pl.outcomes.begin(), pl.outcomes.end(),
                   [](const Outcome& a, const Outcome& b) { return a.position < b.position; });
  for (const Outcome& outcome : pl.outcomes) {
    if (outcome.op >= 0) {
      plan.server_ops[static_cast<size_t>(outcome.op)].pair = static_cast<int>(plan.pairs.size());
    }
    plan.pairs.push_back(outcome.pair);
  }

  // The guard: a side that would lose more than half of its items.
  plan.book_items = pl.n;
  for (int p : pl.active) {
    if (pl.views[static_cast<size_t>(p)].side != ServerSide::gone) ++plan.server_items;
  }
  plan.server_items += static_cast<int>(pl.new_events.size());
  plan.too_many_book_deletions = pl.book_deletions > 0 && 2 * pl.book_deletions > plan.book_items;
  plan.too_many_server_deletions =
      pl.server_deletions > 0 && 2 * pl.server_deletions > plan.server_items;
}

}  // namespace

bool sync_same_item(const AppointmentRecord& a, const AppointmentRecord& b) {
  return item_key(a) == item_key(b);
}

SyncPlan sync_plan(const std::vector<AppointmentRecord>& records, const SyncState& state,
                   const std::vector<ServerItem>& server) {
  SyncPlan plan;
  Planning pl{records, state, server, plan};
  pl.n = static_cast<int>(records.size());
  for (size_t i = 0; i < server.size(); ++i) pl.listed[server[i].href] = static_cast<int>(i);
  pl.server_used.assign(server.size(), false);
  for (const SyncPair& pair : state.pairs) pl.state_hrefs.insert(pair.href);
  view_pairs(pl);
  bind_records(pl);
  pair_new_events(pl);
  decide_fates(pl);
  decide_gone_records(pl);
  build_plan(pl);
  return plan;
}
