// The sync decisions as a table of rules (book, last state and server listing in, the new book,
// the requests and the report out), the edit heuristic, and the state file.
#include "ics/sync.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ics/sync_state.h"
#include "tests/support/temp_drive.h"

namespace {

// Entries 3 and 4 stay empty in these tests; the mark comes last, as in the record itself.
AppointmentRecord rec(const std::string& day, const std::string& month, const std::string& e1,
                      const std::string& e2 = "", const std::string& mark = "") {
  return {day, month, e1, e2, "", "", mark};
}

// A pair as the last sync left it. The UID is made from the href by the same rule as in event()
// and foreign(), so a pair and an event with equal hrefs also agree in their UID.
SyncPair pair(const std::string& href, const AppointmentRecord& texts,
              const std::string& etag = "e1") {
  return {href, etag, href + "-uid", texts, false};
}

// An event listed with its href and ETag only: both flags are off, with no record and no UID. The
// default ETag "e1" is that of pair(), so the item stands for an event unchanged since the last
// sync.
ServerItem same(const std::string& href, const std::string& etag = "e1") {
  return {href, etag, false, false, {}, ""};
}

// An event listed with its content. The default ETag "e2" differs from the "e1" of pair(), so an
// event whose href is in the state reads as changed on the server. A UID is given only where it
// must not follow from the href.
ServerItem event(const std::string& href, const AppointmentRecord& record,
                 const std::string& etag = "e2", const std::string& uid = "") {
  return {href, etag, true, true, record, uid.empty() ? href + "-uid" : uid};
}

// An event whose content was read but gives no record: the first flag is on, the second off, and
// the record is empty.
ServerItem foreign(const std::string& href, const std::string& etag = "e1") {
  return {href, etag, true, false, {}, href + "-uid"};
}

// Writes a book as one line, so that a comparison checks the records and their order at once. bert
// gives "24.12 Heiligabend/bei Oma #; ". Entries 3 and 4 are not shown.
std::string texts(const std::vector<AppointmentRecord>& records) {
  std::string out;
  for (const AppointmentRecord& r : records) {
    out += r.day + "." + r.month + " " + r.entry1 + (r.entry2.empty() ? "" : "/" + r.entry2) +
           (r.mark.empty() ? "" : " " + r.mark) + "; ";
  }
  return out;
}

// Writes the requests in the order of the plan, so the expected strings fix that order too. Only
// the first entry is shown: a change from "Tel 0123" to "Tel 0456" still reads "PUT ... Anna
// Geburtstag". A create has neither href nor If-Match.
std::string requests(const SyncPlan& plan) {
  std::string out;
  for (const ServerOp& op : plan.server_ops) {
    switch (op.kind) {
      case ServerOpKind::create:
        out += "PUT new " + op.record.entry1 + "; ";
        break;
      case ServerOpKind::update:
        out += "PUT " + op.href + " If-Match " + op.etag + " " + op.record.entry1 + "; ";
        break;
      case ServerOpKind::remove:
        out += "DELETE " + op.href + " If-Match " + op.etag + "; ";
        break;
    }
  }
  return out;
}

// The records most cases share. anna and bert have a second line and bert a mark, while carl and
// dora have only a date and a first line. Many expected strings spell these texts out, so a change
// here must be made there too.
const AppointmentRecord anna = rec("05", "12", "Anna Geburtstag", "Tel 0123");
const AppointmentRecord bert = rec("24", "12", "Heiligabend", "bei Oma", "#");
const AppointmentRecord carl = rec("01", "01", "Neujahr");
const AppointmentRecord dora = rec("14", "02", "Dora");

// One case: book, state and server go in, the rest is expected. The last two members default to 0,
// and since they are filled by position, a case that expects untouched events must also write its
// conflicts, as in "0, 2".
struct Rule {
  const char* name;
  std::vector<AppointmentRecord> book;
  std::vector<SyncPair> state;
  std::vector<ServerItem> server;
  std::string book_after;
  std::string requests;
  size_t conflicts = 0;
  int untouched = 0;
};

// Runs each case through sync_plan alone; nothing is sent or saved. An example, "4 both changed":
// the state has Tel 0123, the book Tel 0456 and the server Tel 0789 under a new ETag. The book
// ends with 0456 and directly after it 0789, the book's version goes out as a new event, and one
// conflict is counted. No request touches /c/a.ics, which already holds the server's version.
TEST(SyncPlan, FollowsTheRules) {
  // The two cases named "cut off" start from a state older than book and server, as a stopped run
  // leaves it. In the second the state still says Tel 0123, while the book holds both 0789 and
  // 0456. The record with 0789 equals the event and is paired with it, so only 0456 is sent and no
  // conflict arises. The plain deletion cases keep two of three pairs, because a larger share
  // would set the flags that every case expects to be off.
  const Rule rules[] = {
      {"1 first sync: the union, the same item paired (day 5 is 05)",
       {rec("5", "12", "Anna Geburtstag", "Tel 0123"), bert},
       {},
       {event("/c/x.ics", anna), event("/c/y.ics", carl)},
       "5.12 Anna Geburtstag/Tel 0123; 24.12 Heiligabend/bei Oma #; 01.01 Neujahr; ",
       "PUT new Heiligabend; "},
      {"1 twins: two equal records, one equal event: one more event",
       {carl, carl},
       {},
       {event("/c/x.ics", carl)},
       "01.01 Neujahr; 01.01 Neujahr; ",
       "PUT new Neujahr; "},
      {"2 added in the book",
       {anna, carl},
       {pair("/c/a.ics", anna)},
       {same("/c/a.ics")},
       "05.12 Anna Geburtstag/Tel 0123; 01.01 Neujahr; ",
       "PUT new Neujahr; "},
      {"2 changed in the book: the same event, conditional",
       {rec("05", "12", "Anna Geburtstag", "Tel 0456")},
       {pair("/c/a.ics", anna)},
       {same("/c/a.ics")},
       "05.12 Anna Geburtstag/Tel 0456; ",
       "PUT /c/a.ics If-Match e1 Anna Geburtstag; "},
      {"2 a typo fixed in the first line",
       {rec("05", "12", "Anna Geburtstg")},
       {pair("/c/a.ics", rec("05", "12", "Anna Geburtstag"))},
       {same("/c/a.ics")},
       "05.12 Anna Geburtstg; ",
       "PUT /c/a.ics If-Match e1 Anna Geburtstg; "},
      {"2 deleted in the book",
       {anna, bert},
       {pair("/c/a.ics", anna), pair("/c/b.ics", bert), pair("/c/c.ics", carl)},
       {same("/c/a.ics"), same("/c/b.ics"), same("/c/c.ics")},
       "05.12 Anna Geburtstag/Tel 0123; 24.12 Heiligabend/bei Oma #; ",
       "DELETE /c/c.ics If-Match e1; "},
      {"3 added on the server: appended",
       {anna},
       {pair("/c/a.ics", anna)},
       {same("/c/a.ics"), event("/c/d.ics", dora)},
       "05.12 Anna Geburtstag/Tel 0123; 14.02 Dora; ",
       ""},
      {"3 changed on the server: at the record's place",
       {anna, carl},
       {pair("/c/a.ics", anna), pair("/c/c.ics", carl)},
       {event("/c/a.ics", rec("06", "12", "Anna Geburtstag", "Tel 0123")), same("/c/c.ics")},
       "06.12 Anna Geburtstag/Tel 0123; 01.01 Neujahr; ",
       ""},
      {"3 deleted on the server",
       {anna, bert, carl},
       {pair("/c/a.ics", anna), pair("/c/b.ics", bert), pair("/c/c.ics", carl)},
       {same("/c/a.ics"), same("/c/c.ics")},
       "05.12 Anna Geburtstag/Tel 0123; 01.01 Neujahr; ",
       ""},
      {"4 both changed: both kept, the server's version after the book's",
       {rec("05", "12", "Anna Geburtstag", "Tel 0456"), carl},
       {pair("/c/a.ics", anna), pair("/c/c.ics", carl)},
       {event("/c/a.ics", rec("05", "12", "Anna Geburtstag", "Tel 0789")), same("/c/c.ics")},
       "05.12 Anna Geburtstag/Tel 0456; 05.12 Anna Geburtstag/Tel 0789; 01.01 Neujahr; ",
       "PUT new Anna Geburtstag; ",
       1},
      {"4 both changed alike: no conflict",
       {rec("05", "12", "Anna Geburtstag", "Tel 0456")},
       {pair("/c/a.ics", anna)},
       {event("/c/a.ics", rec("05", "12", "Anna Geburtstag", "Tel 0456"))},
       "05.12 Anna Geburtstag/Tel 0456; ",
       ""},
      {"4 changed in the book, deleted on the server: made again",
       {rec("05", "12", "Anna Geburtstag", "Tel 0456"), carl},
       {pair("/c/a.ics", anna), pair("/c/c.ics", carl)},
       {same("/c/c.ics")},
       "05.12 Anna Geburtstag/Tel 0456; 01.01 Neujahr; ",
       "PUT new Anna Geburtstag; ",
       1},
      {"4 deleted in the book, changed on the server: back in the book",
       {carl},
       {pair("/c/a.ics", anna), pair("/c/c.ics", carl)},
       {event("/c/a.ics", rec("05", "12", "Anna", "Tel 0789")), same("/c/c.ics")},
       "01.01 Neujahr; 05.12 Anna/Tel 0789; ",
       "",
       1},
      {"5 events the book cannot hold stay, counted, never deleted",
       {anna},
       {pair("/c/a.ics", anna), {"/c/t.ics", "e1", "t", {}, true}},
       {same("/c/a.ics"), same("/c/t.ics"), foreign("/c/u.ics")},
       "05.12 Anna Geburtstag/Tel 0123; ",
       "",
       0,
       2},
      {"5 an event that got a time: the record stays, nothing is sent",
       {anna},
       {pair("/c/a.ics", anna)},
       {foreign("/c/a.ics", "e2")},
       "05.12 Anna Geburtstag/Tel 0123; ",
       "",
       0,
       1},
      {"5 records that are no date stay in the book only",
       {rec("31", "04", "kein Tag"), anna},
       {pair("/c/a.ics", anna)},
       {same("/c/a.ics")},
       "31.04 kein Tag; 05.12 Anna Geburtstag/Tel 0123; ",
       ""},
      {"9 cut off after the requests: the new event is paired, not doubled",
       {anna},
       {},
       {event("/c/a.ics", anna)},
       "05.12 Anna Geburtstag/Tel 0123; ",
       ""},
      {"9 cut off after the book was saved: the server's change is no conflict",
       {rec("05", "12", "Anna", "Tel 0789"), rec("05", "12", "Anna", "Tel 0456")},
       {pair("/c/a.ics", rec("05", "12", "Anna", "Tel 0123"))},
       {event("/c/a.ics", rec("05", "12", "Anna", "Tel 0789"))},
       "05.12 Anna/Tel 0789; 05.12 Anna/Tel 0456; ",
       "PUT new Anna; "},
      {"11 renamed by the server: found by its UID, nothing deleted",
       {anna},
       {pair("/c/a.ics", anna)},
       {event("/c/renamed.ics", anna, "e7", "/c/a.ics-uid")},
       "05.12 Anna Geburtstag/Tel 0123; ",
       ""},
  };
  // The checks are EXPECT, so one failing case does not hide the later ones, and the name tells
  // which case it was.
  for (const Rule& rule : rules) {
    SyncState state;
    // Only the pairs are set; URL, token and auth stay empty, so no case here depends on them.
    state.pairs = rule.state;
    const SyncPlan plan = sync_plan(rule.book, state, rule.server);
    EXPECT_EQ(texts(plan.book), rule.book_after) << rule.name;
    EXPECT_EQ(requests(plan), rule.requests) << rule.name;
    EXPECT_EQ(plan.conflicts.size(), rule.conflicts) << rule.name;
    // Counts events the book cannot hold, whether the state already marks them or the listing
    // shows them for the first time: /c/t.ics and /c/u.ics make 2.
    EXPECT_EQ(plan.untouched, rule.untouched) << rule.name;
    EXPECT_FALSE(plan.too_many_book_deletions || plan.too_many_server_deletions) << rule.name;
  }
}

// The pairs of the plan follow its new book: dora is only in the book, anna was changed on the
// server, carl is unchanged, and bert comes from the server and is appended.
TEST(SyncPlan, TheStateAfterPairsEveryRecordInBookOrder) {
  SyncState state;
  state.pairs = {pair("/c/a.ics", anna), pair("/c/c.ics", carl)};
  // Neither the href nor the UID of bert's event is in the state, so it counts as new in spite of
  // its name.
  const SyncPlan plan = sync_plan({dora, anna, carl}, state,
                                  {event("/c/a.ics", rec("06", "12", "Anna")), same("/c/c.ics"),
                                   event("/c/renamed-b.ics", bert, "e5", "b-uid")});
  // An ASSERT, because the lines below index the pairs: three records of the book and one from the
  // server.
  ASSERT_EQ(plan.pairs.size(), 4u);
  EXPECT_EQ(plan.pairs[0].href, "");  // dora: the create request names it
  // `pair` is an index into plan.pairs and links the request to the pair that still lacks its
  // href. at() throws if there is no request at all.
  EXPECT_EQ(plan.server_ops.at(0).pair, 0);
  EXPECT_EQ(plan.pairs[1].href, "/c/a.ics");
  // ETag and texts both come from the server's version, not from the old pair with "e1" and "Anna
  // Geburtstag".
  EXPECT_EQ(plan.pairs[1].etag, "e2");
  EXPECT_EQ(plan.pairs[1].texts.entry1, "Anna");
  EXPECT_EQ(plan.pairs[2].href, "/c/c.ics");
  EXPECT_EQ(plan.pairs[3].href, "/c/renamed-b.ics");
  EXPECT_EQ(plan.pairs[3].uid, "b-uid");
}

// The limit is tried in both directions, on three pairs. The plan reports a flag for the side that
// would lose too much, along with the number of deletions.
TEST(SyncPlan, StopsBeforeDeletingMoreThanHalfOfASide) {
  const std::vector<SyncPair> three = {pair("/c/a.ics", anna), pair("/c/b.ics", bert),
                                       pair("/c/c.ics", carl)};
  // The ETags equal those of the pairs, so nothing changed on the server and the deletions follow
  // from the book alone.
  const std::vector<ServerItem> listed = {same("/c/a.ics"), same("/c/b.ics"), same("/c/c.ics")};
  SyncState state;
  state.pairs = three;
  // An emptied book (a wrong load) would empty the collection.
  SyncPlan plan = sync_plan({}, state, listed);
  EXPECT_TRUE(plan.too_many_server_deletions);
  // The number is filled in even when the flag is set.
  EXPECT_EQ(plan.server_removed, 3);
  // An emptied collection would empty the book.
  plan = sync_plan({anna, bert, carl}, state, {});
  EXPECT_TRUE(plan.too_many_book_deletions);
  EXPECT_EQ(plan.book_removed, 3);
  // Two of three on one side is more than half; one of three is not.
  plan = sync_plan({anna}, state, listed);
  // bert and carl are gone from the book: two deletions against three pairs.
  EXPECT_TRUE(plan.too_many_server_deletions);
  // Only carl is gone now, and the same listing passes.
  plan = sync_plan({anna, bert}, state, listed);
  EXPECT_FALSE(plan.too_many_server_deletions);
}

// Each case has one pair and one record of the book that differs from it. Taken as edits are a new
// second line under the same date and name, two swapped letters in the name, and a moved day with
// equal texts. Taken as a deletion and a new record are another name on the same date, another
// date and name with an equal second line, and another date with the same name but an added second
// line.
TEST(SyncPlan, TellsAnEditFromADeletionAndANewRecord) {
  struct Case {
    AppointmentRecord before, now;
    bool edit;
  } cases[] = {
      {rec("05", "12", "Anna", "Tel 0123"), rec("05", "12", "Anna", "Tel 0456"), true},
      {rec("05", "12", "Zahnarzt"), rec("05", "12", "Zahnartz"), true},
      {rec("05", "12", "Anna", "Tel 0123"), rec("07", "12", "Anna", "Tel 0123"), true},
      {rec("05", "12", "Anna"), rec("05", "12", "Bert"), false},
      {rec("05", "12", "Anna", "Tel 0123"), rec("06", "11", "Bert", "Tel 0123"), false},
      {rec("05", "12", "Anna"), rec("07", "01", "Anna", "neu"), false},
  };
  for (const Case& c : cases) {
    SyncState state;
    state.pairs = {pair("/c/a.ics", c.before)};
    // The event is listed unchanged, so the outcome rests only on comparing the old texts with the
    // new ones.
    const SyncPlan plan = sync_plan({c.now}, state, {same("/c/a.ics")});
    // An edit keeps the event and is a single conditional PUT. Otherwise two requests are
    // expected, the new event before the deletion of the old one.
    const std::string expected =
        c.edit ? "PUT /c/a.ics If-Match e1 " + c.now.entry1 + "; "
               : "PUT new " + c.now.entry1 + "; DELETE /c/a.ics If-Match e1; ";
    EXPECT_EQ(requests(plan), expected) << c.before.entry1 << " -> " << c.now.entry1;
  }
}

// Checks the round trip first and then damaged input. `read` is used again throughout, so the
// failing calls also have something to clear.
TEST(SyncState, ReadsBackWhatItWritesAndRefusesDamage) {
  SyncState state;
  state.url = "https://example.org/anna@x/kal%20der/";
  state.token = "http://radicale.org/ns/sync/1";
  state.auth = "digest";
  // Picked to strain the format: a space and a non-ASCII letter in the href, quotes and a
  // backslash in the ETag, a tab and a backslash in the texts, and a foreign pair, whose line is
  // shorter.
  state.pairs = {
      {"/a b/\xC3\xA4.ics", "\"e\\1\"", "u1", rec("05", "12", "Tab\there", "x\\y", "#"), false},
      {"/t.ics", "\"e2\"", "u2", {}, true}};
  const std::string bytes = format_sync_state(state);
  SyncState read;
  ASSERT_TRUE(parse_sync_state(bytes, read));
  // Comparing the formatted bytes covers every field that is written, without a comparison of the
  // structs.
  EXPECT_EQ(format_sync_state(read), bytes);
  // Checks the value itself, since a mistake made alike in writing and reading could cancel out in
  // the bytes.
  EXPECT_EQ(read.pairs[0].texts.entry1, "Tab\there");
  EXPECT_TRUE(read.pairs[1].foreign);
  // Cut off anywhere, or with a wrong line, it is no state at all.
  for (size_t cut : {size_t{0}, size_t{5}, bytes.size() / 2, bytes.size() - 4}) {
    // The last cut takes four bytes off the final line and leaves "ende" without its count; one
    // field where two are needed is refused.
    EXPECT_FALSE(parse_sync_state(bytes.substr(0, cut), read)) << cut;
    // Before the first cut `read` held two pairs, so this shows that a failed parse empties it.
    EXPECT_TRUE(read.pairs.empty());
  }
  // Refused because it follows the end line, before its own fields are looked at.
  EXPECT_FALSE(parse_sync_state(bytes + "paar\tx\r\n", read));
  EXPECT_EQ(sync_state_path("/home/anna/termine.dat"), "/home/anna/termine.syn");
}

// The state is staged under a fresh name beside it: a link standing at the state's name with
// ".neu" is neither written through nor renamed into the state's place, nothing staged is left,
// and the state, which holds the token, is readable by its owner only. A state that is not there
// is missing, not damaged.
TEST(SyncState, IsWrittenBesideUnderAFreshNameAndKeptPrivate) {
  TempDrive drive;
  write_bytes(drive.host("fremd.txt"), "fremd");
  // A writer that staged under the fixed name plan.syn.neu would follow this link and overwrite
  // fremd.txt. The real staged name has "-" and further characters after ".neu".
  std::filesystem::create_symlink(drive.host("fremd.txt"), drive.host("plan.syn.neu"));
  SyncState state;
  state.url = "https://kalender.example/anna/";
  state.token = "geheim";
  std::string problem;
  // An ASSERT, as the rest reads the written file; on failure it prints the reason.
  ASSERT_TRUE(write_sync_state(drive.host("plan.syn").string(), state, problem)) << problem;
  // Still the old content: nothing was written through the link.
  EXPECT_EQ(read_bytes(drive.host("fremd.txt")), "fremd");
  // is_symlink looks at the name itself and does not follow it, so a link renamed into the state's
  // place would show.
  EXPECT_FALSE(std::filesystem::is_symlink(drive.host("plan.syn")));
  // The whole directory is compared: the link is still there, and no staged file is left beside
  // it.
  EXPECT_EQ(drive.names(), (std::set<std::string>{"fremd.txt", "plan.syn", "plan.syn.neu"}));
  // The mask leaves only the read, write and execute bits, which must be exactly those of 0600.
  EXPECT_EQ(
      std::filesystem::status(drive.host("plan.syn")).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  SyncState read;
  ASSERT_EQ(read_sync_state(drive.host("plan.syn").string(), read), SyncStateRead::ok);
  EXPECT_EQ(read.token, "geheim");
  // No such file was made, so the read fails with ENOENT, the one error that means missing.
  EXPECT_EQ(read_sync_state(drive.host("nichts.syn").string(), read), SyncStateRead::missing);
}

}  // namespace
