// The sync run: the book loaded through the DOS drive of its directory, the state beside it,
// the server's listing, the plan (ics/sync), the book saved as the program saves it, the
// conditional requests, the state written last.
#include "ics/sync_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/random.h>

#include "book/book.h"
#include "book/ical.h"
#include "ics/caldav.h"
#include "ics/command_files.h"
#include "ics/sync.h"
#include "ics/sync_state.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/host_files.h"
#include "platform/input.h"
#include "platform/run_error.h"

const char* const sync_usage_text =
    "\n"
    "Abgleich mit einem CalDAV-Server / two-way sync with a CalDAV server:\n"
    "        vurede-ics sync DATEI.dat [URL] [--benutzer NAME] [--passwort-datei DATEI]\n"
    "                   [--ca-datei DATEI] [--http-erlauben] [--loeschen-erlauben]\n"
    "  sync DATEI.dat URL   Buch und Kalendersammlung gleichen einander ab; später\n"
    "                       genügt DATEI.dat (der Stand DATEI.syn kennt die URL)\n"
    "                       book and collection in both directions; later runs may\n"
    "                       leave out URL (the state DATEI.syn holds it)\n"
    "  --benutzer NAME      Benutzername; das Passwort aus --passwort-datei DATEI oder\n"
    "                       aus VUREDE_PASSWORT (ohne --benutzer: ~/.netrc)\n"
    "                       user name; the password from --passwort-datei FILE or from\n"
    "                       VUREDE_PASSWORT (without --benutzer: ~/.netrc)\n"
    "  --ca-datei DATEI     dem Zertifikat in DATEI vertrauen / trust this certificate\n"
    "  --http-erlauben      unverschlüsseltes HTTP auch zu anderen Rechnern\n"
    "                       plain HTTP to other hosts than this one\n"
    "  --loeschen-erlauben  auch mehr als die Hälfte einer Seite löschen\n"
    "                       allow deleting more than half of a side\n"
    "Rückgabewert von sync: 0 abgeglichen, 1 abgeglichen mit Konflikten (beide\n"
    "Fassungen bleiben), 2 abgebrochen (nichts oder nur ein Teil abgeglichen).\n"
    "Exit status of sync: 0 synced, 1 synced with conflicts (both versions kept),\n"
    "2 stopped (nothing or only part synced).\n";

namespace {

namespace fs = std::filesystem;

constexpr int status_done = 0;
constexpr int status_conflicts = 1;
constexpr int status_stopped = 2;

// The environment variable that may hold the password of --benutzer.
const char* const password_variable = "VUREDE_PASSWORT";

void message(const std::string& text) { std::fprintf(stderr, "vurede-ics: %s\n", text.c_str()); }

void say(const std::string& text) { std::fprintf(stdout, "%s\n", text.c_str()); }

int usage(const std::string& text) {
  message(text);
  std::fprintf(stderr, "Hilfe mit: vurede-ics --help\n");
  return status_stopped;
}

struct Failure {
  std::string message;
};

std::string random_uid() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure{"keine Zufallszahlen für neue Termine"};
    got += static_cast<size_t>(n);
  }
  char text[40];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  return std::string(text) + "@zeitplanordnerei";
}

std::string first_line_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"kann die Passwortdatei " + path + " nicht lesen"};
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

struct Options {
  std::string data_file, url, user, password_file, ca_file;
  bool allow_http = false, allow_deletions = false;
};

bool holdable(const std::string& data, AppointmentRecord& record) {
  const IcsImport converted = ics_import(data);
  if (!converted.error.empty() || converted.events != 1 || converted.records.size() != 1 ||
      converted.lost_time + converted.lost_year + converted.lost_recurrence > 0) {
    return false;
  }
  record = converted.records[0];
  return true;
}

// The collection's present events: the listing, with the bodies of those that are new or changed
// since `state`.
std::vector<ServerItem> read_server(SyncState& state, bool& listed_all) {
  CaldavListing listing;
  listed_all = false;
  if (!state.token.empty()) {
    listing = caldav_sync_collection(state.token);
    if (listing.token_invalid) state.token.clear();
  }
  if (state.token.empty()) {
    listed_all = true;
    const CaldavCollection collection = caldav_check_collection();
    listing = collection.sync_collection ? caldav_sync_collection("") : caldav_list_all();
    if (listing.token_invalid) listing = caldav_list_all();
  }
  std::map<std::string, std::string> etags;  // href -> ETag of every present event
  std::map<std::string, const SyncPair*> known;
  for (const SyncPair& pair : state.pairs) known[pair.href] = &pair;
  if (!listed_all) {
    for (const SyncPair& pair : state.pairs) etags[pair.href] = pair.etag;
    for (const std::string& href : listing.removed) etags.erase(href);
  }
  for (const auto& [href, etag] : listing.items) etags[href] = etag;
  state.token = listing.token;

  std::vector<std::string> wanted;
  for (const auto& [href, etag] : etags) {
    const auto it = known.find(href);
    if (it == known.end() || it->second->etag.empty() || it->second->etag != etag) {
      wanted.push_back(href);
    }
  }
  std::map<std::string, CaldavEvent> bodies;
  for (CaldavEvent& event : caldav_multiget(wanted)) bodies[event.href] = std::move(event);
  std::vector<ServerItem> items;
  for (const auto& [href, etag] : etags) {
    ServerItem item;
    item.href = href;
    item.etag = etag;
    const auto body = bodies.find(href);
    const bool was_wanted = std::find(wanted.begin(), wanted.end(), href) != wanted.end();
    if (was_wanted) {
      // Gone between the listing and the reading: as if not listed.
      if (body == bodies.end()) continue;
      item.fetched = true;
      if (!body->second.etag.empty()) item.etag = body->second.etag;
      item.holdable = holdable(body->second.data, item.record);
      item.uid = ics_event_uid(body->second.data);
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::string href_for(const std::string& collection, const std::string& uid) {
  std::string name;
  for (char c : uid) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '-';
  return collection + name + ".ics";
}

struct Applied {
  std::vector<SyncPair> pairs;  // the state as far as the requests went
  bool interrupted = false;     // a request met a change of another client: plan again
  int done = 0;
  std::string failure;  // a request failed: why
};

// Sends one request of the plan, its answer into applied.pairs; false when another client's
// change refuses it (412, or 404 for an update). Any other refusal is a Failure.
bool send_request(const ServerOp& op, const std::map<std::string, CaldavEvent>& current,
                  const std::string& collection, int first_year, const std::string& stamp,
                  Applied& applied) {
  std::string etag;
  if (op.kind == ServerOpKind::create) {
    const std::string uid = random_uid();
    const std::string href = href_for(collection, uid);
    const int status =
        caldav_put(href, ics_event_calendar(op.record, uid, first_year, stamp), "", true, etag);
    if (status == 412) return false;
    if (status < 200 || status >= 300) {
      throw Failure{"der Server nimmt einen neuen Termin nicht an (HTTP " + std::to_string(status) +
                    ")"};
    }
    SyncPair& pair = applied.pairs[static_cast<size_t>(op.pair)];
    pair.href = href;
    pair.etag = etag;
    pair.uid = uid;
  } else if (op.kind == ServerOpKind::update) {
    const auto it = current.find(op.href);
    const std::string body = it != current.end()
                                 ? ics_update_event(it->second.data, op.before, op.record, stamp)
                                 : ics_event_calendar(op.record, op.uid, first_year, stamp);
    const int status = caldav_put(op.href, body, op.etag, false, etag);
    if (status == 412 || status == 404) return false;
    if (status < 200 || status >= 300) {
      throw Failure{"der Server nimmt einen geänderten Termin nicht an (HTTP " +
                    std::to_string(status) + ")"};
    }
    applied.pairs[static_cast<size_t>(op.pair)].etag = etag;
  } else {
    const int status = caldav_delete(op.href, op.etag);
    if (status == 412) return false;
    if ((status < 200 || status >= 300) && status != 404) {
      throw Failure{"der Server löscht einen Termin nicht (HTTP " + std::to_string(status) + ")"};
    }
  }
  return true;
}

// Sends the plan's requests one by one; stops at the first one that another client's change
// refuses (412), so that the next pass treats it as a conflict.
Applied apply_requests(const SyncPlan& plan, const std::string& collection, int first_year) {
  Applied applied;
  applied.pairs = plan.pairs;
  std::vector<std::string> update_hrefs;
  for (const ServerOp& op : plan.server_ops) {
    if (op.kind == ServerOpKind::update) update_hrefs.push_back(op.href);
  }
  std::map<std::string, CaldavEvent> current;
  for (CaldavEvent& event : caldav_multiget(update_hrefs)) current[event.href] = std::move(event);
  const std::string stamp = ics_utc_stamp();
  size_t sent = 0;  // the requests before it were all answered
  try {
    for (; sent < plan.server_ops.size(); ++sent) {
      if (!send_request(plan.server_ops[sent], current, collection, first_year, stamp, applied)) {
        applied.interrupted = true;
        break;
      }
      ++applied.done;
    }
  } catch (const Failure& failure) {
    applied.failure = failure.message;
  } catch (const CaldavFailure& failure) {
    applied.failure = failure.message;
  }
  // The requests not sent leave their pairs as the last sync had them: the next pass (or the
  // next sync) finds the same differences again.
  for (size_t k = sent; k < plan.server_ops.size(); ++k) {
    const ServerOp& op = plan.server_ops[k];
    if (op.kind == ServerOpKind::update) {
      applied.pairs[static_cast<size_t>(op.pair)].texts = op.before;
    } else if (op.kind == ServerOpKind::remove) {
      applied.pairs.push_back({op.href, op.etag, op.uid, op.before, false});
    }
  }
  std::vector<SyncPair> pairs;
  for (const SyncPair& pair : applied.pairs) {
    if (!pair.href.empty()) pairs.push_back(pair);
  }
  applied.pairs = pairs;
  return applied;
}

std::vector<AppointmentRecord> book_records() {
  return std::vector<AppointmentRecord>(book.records.begin() + 1,
                                        book.records.begin() + 1 + book.record_count);
}

void save_book(const std::vector<AppointmentRecord>& records, const std::string& stem) {
  clear_book();
  for (const AppointmentRecord& record : records) {
    book.records[static_cast<size_t>(++book.record_count)] = record;
  }
  book.data_path = "C:";
  book.data_file_name = stem;
  try {
    if (!save_data_file()) throw Failure{"nicht gespeichert"};
  } catch (const InputExhausted&) {
    // The book's save asks before it replaces a file that another program changed since it was
    // loaded; without a terminal that question has no answer.
    file_close_all();
    throw Failure{
        "die Datendatei wurde während des Abgleichs von einem anderen Programm "
        "geändert; bitte noch einmal abgleichen"};
  } catch (const RunError& error) {
    file_close_all();
    throw Failure{"die Datendatei lässt sich nicht speichern (Fehler " +
                  std::to_string(error.number) + ")"};
  }
}

// One sync at a time in the data file's directory: a second one (a timer's run while the user
// syncs by hand) waits for the first. The directory is locked, as the data file and the state
// are replaced by renames and their inodes change.
void lock_directory_of(const fs::path& data_path) {
  const std::string directory = fs::absolute(data_path).parent_path().string();
  // Held to the end of the process. A directory that cannot be locked does not stop the sync.
  host_hold_lock(directory);
}

// The state of the last sync; a damaged one counts as none.
SyncState last_sync_state(const std::string& state_path) {
  SyncState state;
  switch (read_sync_state(state_path, state)) {
    case SyncStateRead::ok:
    case SyncStateRead::missing:
      break;
    case SyncStateRead::damaged:
      message("der Abgleichsstand " + state_path +
              " ist beschädigt; dieser Abgleich gilt als erster (es wird nichts gelöscht)");
      state = SyncState{};
      break;
  }
  return state;
}

// The password for --benutzer: from --passwort-datei, else from the environment; false when
// neither gives one.
bool password_of(const Options& options, std::string& password) {
  if (!options.password_file.empty()) {
    password = first_line_of(options.password_file);
  } else if (const char* variable = std::getenv(password_variable)) {
    password = variable;
  } else {
    return false;
  }
  return true;
}

// The book of the data file into `book`, through drive C: (its directory); a missing file is an
// empty book.
void load_book(const Options& options, const fs::path& data_path, const std::string& stem) {
  clear_book();
  book.data_path = "C:";
  book.data_file_name = stem;
  std::string dos_file;
  for (const DosEntry& entry : dosfs_find("C:\\*.*", 0)) {
    if (entry.host_name == data_path.filename().string()) dos_file = "C:\\" + entry.name;
  }
  if (!dos_file.empty()) {
    try {
      load_data_file(dos_file);
    } catch (const InputExhausted&) {
      file_close_all();
      throw Failure{options.data_file + " hat mehr als " + std::to_string(max_records) +
                    " Einträge; nichts abgeglichen"};
    } catch (const RunError& error) {
      file_close_all();
      throw Failure{options.data_file + " lässt sich nicht lesen (Fehler " +
                    std::to_string(error.number) + "); nichts abgeglichen"};
    }
  }
  book.data_file_name = stem;
}

// The deletion guard: a plan that would delete more than half of a side stops the sync unless
// --loeschen-erlauben allows it.
void check_deletions(const SyncPlan& plan, const Options& options) {
  if (!(plan.too_many_book_deletions || plan.too_many_server_deletions) ||
      options.allow_deletions) {
    return;
  }
  const bool book_side = plan.too_many_book_deletions;
  const int removed = book_side ? plan.book_removed : plan.server_removed;
  const int items_on_side = book_side ? plan.book_items : plan.server_items;
  throw Failure{"der Abgleich würde " + std::to_string(removed) + " von " +
                std::to_string(items_on_side) +
                (book_side ? " Einträgen im Buch" : " Terminen auf dem Server") +
                " löschen, mehr als die Hälfte; nichts geändert (erlauben mit "
                "--loeschen-erlauben)"};
}

// A pass's counts into the run's: the changes add up, the counts of what stays are the last
// pass's.
void add_pass(SyncPlan& total, const SyncPlan& plan) {
  total.book_added += plan.book_added;
  total.book_updated += plan.book_updated;
  total.book_removed += plan.book_removed;
  total.server_added += plan.server_added;
  total.server_updated += plan.server_updated;
  total.server_removed += plan.server_removed;
  total.untouched = plan.untouched;
  total.no_date = plan.no_date;
  total.no_room = plan.no_room;
  for (const std::string& line : plan.conflicts) total.conflicts.push_back(line);
}

// Where the sync stands: the state, where it is written, the collection's path on the server,
// the book's stem and the year the new events start in.
struct SyncRun {
  SyncState state;
  std::string state_path;
  std::string collection;
  std::string stem;
  int year = 0;
};

// Plans and applies until a pass is not interrupted by another client's change (three passes
// at most); the state is written after each. Returns the counts of all passes.
SyncPlan sync_passes(const Options& options, SyncRun& sync_run) {
  bool changed_something = false;
  SyncPlan total;
  std::string problem;
  for (int pass = 0; pass < 3; ++pass) {
    bool listed_all = false;
    SyncState next = sync_run.state;
    std::vector<ServerItem> items;
    try {
      items = read_server(next, listed_all);
    } catch (const CaldavFailure& failure) {
      throw Failure{failure.message + (changed_something ? "" : "; nichts geändert")};
    }
    const std::vector<AppointmentRecord> records = book_records();
    const SyncPlan plan = sync_plan(records, sync_run.state, items);
    check_deletions(plan, options);
    if (plan.book_changed) {
      save_book(plan.book, sync_run.stem);
      changed_something = true;
    }
    const Applied applied = apply_requests(plan, sync_run.collection, sync_run.year);
    if (applied.done > 0) changed_something = true;
    next.pairs = applied.pairs;
    next.auth = caldav_auth_used();
    if (!write_sync_state(sync_run.state_path, next, problem)) throw Failure{problem};
    if (!applied.failure.empty()) {
      // The state says how far the requests went, so that the next sync goes on from there.
      throw Failure{applied.failure +
                    "; der Abgleich ist unvollständig, der nächste setzt ihn "
                    "fort"};
    }
    sync_run.state = next;
    add_pass(total, plan);
    if (!applied.interrupted) break;
  }
  return total;
}

// The report of a finished sync; returns the exit status.
int report(const SyncPlan& total) {
  for (const std::string& line : total.conflicts) message(line);
  say("Abgleich fertig: im Buch " + std::to_string(total.book_added) + " neu, " +
      std::to_string(total.book_updated) + " geändert, " + std::to_string(total.book_removed) +
      " gelöscht; auf dem Server " + std::to_string(total.server_added) + " neu, " +
      std::to_string(total.server_updated) + " geändert, " + std::to_string(total.server_removed) +
      " gelöscht");
  if (total.untouched > 0) {
    say(std::to_string(total.untouched) +
        " Termine mit Uhrzeit, Jahr oder anderer Wiederholung als jährlich kann das Buch nicht "
        "fassen; sie bleiben unverändert auf dem Server");
  }
  if (total.no_date > 0) {
    say(std::to_string(total.no_date) + " Einträge ohne gültiges Datum bleiben nur im Buch");
  }
  if (total.no_room > 0) {
    say(std::to_string(total.no_room) + " Termine fanden im Buch keinen Platz (höchstens " +
        std::to_string(max_records) + " Einträge); sie bleiben auf dem Server");
  }
  return total.conflicts.empty() ? status_done : status_conflicts;
}

int run(const Options& options) {
  SyncRun sync_run;
  const fs::path data_path(options.data_file);
  if (!ics_data_file_stem(data_path.filename().string(), sync_run.stem)) {
    return usage("\u201E" + options.data_file +
                 "\u201C ist kein Name einer Datendatei (höchstens 8 Zeichen und .dat)");
  }
  fs::path directory_of_book;
  if (!ics_enter_directory_of(options.data_file, directory_of_book)) {
    throw Failure{"das Verzeichnis von " + options.data_file + " gibt es nicht"};
  }
  sync_run.state_path = sync_state_path(options.data_file);
  lock_directory_of(data_path);
  sync_run.state = last_sync_state(sync_run.state_path);
  std::string url = options.url.empty() ? sync_run.state.url : options.url;
  if (url.empty()) return usage("sync braucht beim ersten Mal die URL der Kalendersammlung");
  std::string canonical, problem;
  if (!caldav_canonical_url(url, canonical, problem)) throw Failure{problem};
  if (!sync_run.state.url.empty() && sync_run.state.url != canonical) {
    message("andere Sammlung als beim letzten Abgleich; dieser Abgleich gilt als erster");
    sync_run.state = SyncState{};
  }
  sync_run.state.url = canonical;

  CaldavConfig config;
  config.url = canonical;
  config.ca_file = options.ca_file;
  config.allow_plain_http = options.allow_http;
  config.auth = sync_run.state.auth;
  if (!options.user.empty()) {
    config.user = options.user;
    if (!password_of(options, config.password)) {
      return usage("--benutzer braucht --passwort-datei DATEI oder die Umgebungsvariable " +
                   std::string(password_variable));
    }
  }
  load_book(options, data_path, sync_run.stem);

  caldav_open(config);
  const std::string scheme_rest = canonical.substr(canonical.find("://") + 3);
  sync_run.collection = scheme_rest.substr(scheme_rest.find('/'));
  int day = 0, month = 0;
  dos_get_date(day, month, sync_run.year);
  const SyncPlan total = sync_passes(options, sync_run);
  caldav_close();
  return report(total);
}

}  // namespace

int sync_command(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--benutzer" && has_value) {
      options.user = args[++i];
    } else if (arg == "--passwort-datei" && has_value) {
      options.password_file = args[++i];
    } else if (arg == "--ca-datei" && has_value) {
      options.ca_file = args[++i];
    } else if (arg == "--http-erlauben") {
      options.allow_http = true;
    } else if (arg == "--loeschen-erlauben") {
      options.allow_deletions = true;
    } else if (arg == "--passwort") {
      return usage(
          "das Passwort nie auf der Befehlszeile (jeder sähe es mit ps): ~/.netrc, "
          "--passwort-datei oder " +
          std::string(password_variable));
    } else if (!arg.empty() && arg[0] != '-' && options.data_file.empty()) {
      options.data_file = arg;
    } else if (!arg.empty() && arg[0] != '-' && options.url.empty()) {
      options.url = arg;
    } else {
      return usage("unbekanntes Argument \u201E" + arg + "\u201C");
    }
  }
  if (options.data_file.empty()) return usage("sync braucht eine Datendatei");
  if (!options.password_file.empty() && options.user.empty()) {
    return usage("--passwort-datei gilt nur mit --benutzer");
  }
  try {
    return run(options);
  } catch (const Failure& failure) {
    caldav_close();
    message(failure.message);
  } catch (const CaldavFailure& failure) {
    caldav_close();
    message(failure.message);
  }
  return status_stopped;
}
