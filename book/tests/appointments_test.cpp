// Entry, change, browser, search and sort of appointment records, driven by scripted keys on the
// in-memory screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.h"
#include "book/browser.h"
#include "book/entry.h"
#include "book/search.h"
#include "book/sort.h"
#include "book/tests/record_scripts.h"
#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

using namespace record_scripts;

using Appointments = BookDialogTest;

TEST(DateTest, RulesInAGivenYear) {
  struct Case {
    const char* day;
    const char* month;
    int year;
    bool valid;
  };
  const Case cases[] = {
      {"29", "02", 2024, true},
      {"29", "02", 2026, false},
      {"30", "02", 2024, false},
      {"28", "02", 2026, true},
      {"31", "04", 2026, false},
      {"30", "04", 2026, true},
      {"31", "05", 2026, true},
      {"32", "05", 2026, false},
      {"01", "13", 2026, false},
      {"01", "00", 2026, false},
      {"", "", 2026, false},
      {"00", "05", 2026, true},
      {"", "05", 2026, true},
      {"-3", "02", 2026, true},
      {"5", "-1", 2026, true},
      {"1.", "3", 2026, true},
      {"31", "12", 2026, true},
      {"31", "11", 2026, false},
      // 1900 is divisible by 4: records have no year, so the simple rule is the one kept.
      {"29", "02", 1900, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test_date_in_year(c.day, c.month, c.year), c.valid)
        << c.day << "." << c.month << " in " << c.year;
  }
}

TEST(DateTest, NormalisationAndValues) {
  struct Case {
    const char* day;
    const char* month;
    const char* day_after;
    const char* month_after;
  };
  const Case cases[] = {{"5", "3", "05", "03"},
                        {"12", "11", "12", "11"},
                        {" 5", "3 ", "5", "3"},
                        {"", "", "", ""},
                        {"-", "1", "0-", "01"}};
  for (const auto& c : cases) {
    std::string day = c.day, month = c.month;
    normalise_day_month(day, month);
    EXPECT_EQ(day, c.day_after) << "day " << c.day;
    EXPECT_EQ(month, c.month_after) << "month " << c.month;
  }
}

TEST(SortTest, FieldsAndTieBreakers) {
  struct Case {
    int primary;
    std::vector<AppointmentRecord> before;
    std::vector<std::string> order;  // day.month of each record afterwards
  };
  const std::vector<Case> cases = {
      {2,
       {make_record("24", "12", ""), make_record("01", "01", ""), make_record("05", "01", "")},
       {"01.01", "05.01", "24.12"}},
      {1,
       {make_record("05", "03", ""), make_record("05", "01", ""), make_record("01", "12", "")},
       {"01.12", "05.01", "05.03"}},
      // Empty first, then capitals, then small letters; umlauts after z; equal lines by month.
      {3,
       {make_record("01", "05", "zeta"), make_record("01", "04", "Alpha"),
        make_record("01", "03", cp437("ärger")), make_record("01", "02", ""),
        make_record("01", "09", "Alpha"), make_record("01", "01", "Alpha")},
       {"01.02", "01.01", "01.04", "01.09", "01.05", "01.03"}},
  };
  for (const auto& c : cases) {
    fill_book(c.before);
    sort_records(c.primary, c.primary == 1 ? 2 : (c.primary == 2 ? 1 : 2), nullptr);
    std::vector<std::string> order;
    for (int i = 1; i <= book.record_count; ++i) {
      const auto& r = book.records[static_cast<size_t>(i)];
      order.push_back(r.day + "." + r.month);
    }
    EXPECT_EQ(order, c.order) << "sorting by field " << c.primary;
  }
}

TEST_F(Appointments, SortByMonthKeepsMarksAndSetsModified) {
  fill_book({make_record("24", "12", "Weihnachten", "#"), make_record("01", "01", "Neujahr"),
             make_record("05", "01", "Termin", "#")});
  input_script_keys({"m"});  // " Monat      " by its hotkey
  sort_book();
  EXPECT_EQ(book.book_modified, 1);
  EXPECT_EQ(book.records[1].entry1, "Neujahr");
  EXPECT_EQ(book.records[1].mark, "");
  EXPECT_EQ(book.records[2].entry1, "Termin");
  EXPECT_EQ(book.records[2].mark, "#");
  EXPECT_EQ(book.records[3].entry1, "Weihnachten");
  EXPECT_EQ(book.records[3].mark, "#");

  // ESC in the choice leaves the order, but the book counts as changed.
  book.book_modified = 0;
  input_script_keys({key_esc});
  sort_book();
  EXPECT_EQ(book.records[1].entry1, "Neujahr");
  EXPECT_EQ(book.book_modified, 1);
}

TEST(SearchTest, FieldMatching) {
  struct Case {
    std::string field;
    std::string search;
    bool match;
  };
  const std::vector<Case> cases = {
      {"Zahnarzt, 10 Uhr", "zahnarzt", true},
      {cp437("Müller"), cp437("MÜLLER"), true},
      {cp437("ÄRGER"), cp437("ärger"), true},
      {"Zahnarzt", " Zahnarzt", false},  // a leading blank counts
      {"beim Zahnarzt", " Zahnarzt", true},
      {"05", "05", true},
      {"Strasse", cp437("straße"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_matches(c.field, c.search), c.match) << c.field << " / " << c.search;
  }
}

TEST_F(Appointments, SearchFindsInEveryFieldAndContinues) {
  fill_book({make_record("01", "02", "Kino"), make_record("05", "01", "Arzt"),
             make_record("12", "05", "Einkauf"), make_record("01", "02", "Bank")});
  book.records[4].entry4 = "um 05 Uhr";
  int start = 1, result = 0;
  std::string key;
  input_script_keys(join({typed("05"), {key_return}}));
  search_text(result, 6, key, start);
  EXPECT_EQ(result, 2);  // day 05
  start = result;
  search_text(result, 6, key, start);
  EXPECT_EQ(result, 3);  // month 05
  start = result;
  search_text(result, 6, key, start);
  EXPECT_EQ(result, 4);  // fourth entry line
  start = result;
  search_text(result, 6, key, start);
  EXPECT_EQ(result, 1) << "nothing after the last record reports record 1";
  EXPECT_EQ(start, 5);
  EXPECT_NE(screen_text(1, 25, 80).find("Keinen passenden Datensatz gefunden !"),
            std::string::npos);

  // Continuing from a match in record 1 asks for a new text; an empty text is a cancel.
  start = 1;
  input_script_keys({key_return});
  search_text(result, 6, key, start);
  EXPECT_EQ(key, key_esc);
}

TEST_F(Appointments, MenuSearchContinuesAndStops) {
  fill_book({make_record("05", "01", "Kino"), make_record("12", "05", cp437("Müller")),
             make_record("01", "02", cp437("MÜLLER anrufen"))});
  // Finds the second, continues to the third, continues: nothing more, back to the menu.
  input_script_keys(join({typed(cp437("müller")), {key_return, "w", "w"}}));
  menu_search("20.12.2026");
  EXPECT_NE(screen_text(1, 25, 80).find("Datensatzsuchnummer :   1"), std::string::npos);
}

TEST_F(Appointments, EntryOfThreeRecordsThenCancel) {
  Keys keys;
  for (const char* line : {"Zahnarzt", "Kino", "Geburtstag"}) {
    keys = join({keys,
                 typed("5"),
                 {key_return},
                 typed("3"),
                 {key_return},
                 typed(line),
                 {key_ctrl_return, "w"}});
  }
  keys = join({keys, typed("9"), {key_esc}});
  input_script_keys(keys);
  book.records[4].mark = "#";  // a slot that held a marked record before
  enter_records("20.12.2026", "", "");
  ASSERT_EQ(book.record_count, 3);
  EXPECT_EQ(book.book_modified, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(book.records[static_cast<size_t>(i)].day, "05");
    EXPECT_EQ(book.records[static_cast<size_t>(i)].month, "03");
    EXPECT_EQ(book.records[static_cast<size_t>(i)].mark, "");
  }
  EXPECT_EQ(book.records[3].entry1, "Geburtstag");
}

TEST_F(Appointments, EntryChoicesAndTheFullBook) {
  // ESC at once: nothing added, but the book counts as changed.
  input_script_keys({key_esc});
  enter_records("20.12.2026", "01", "02");
  EXPECT_EQ(book.record_count, 0);
  EXPECT_EQ(book.book_modified, 1);

  // Presets, then "Ohne Übernahme": dropped.
  input_script_keys({key_ctrl_return, "o"});
  enter_records("20.12.2026", "01", "02");
  EXPECT_EQ(book.record_count, 0);

  // An invalid date keeps the slot and the values; "wiederholen", then ESC at the choice keeps it.
  input_script_keys(join({{key_down},
                          typed("2"),
                          {key_ctrl_return, "x"},  // 01.22 is refused
                          {key_down},
                          typed("1"),
                          {key_ctrl_return, "e"},
                          {key_ctrl_return, key_esc}}));
  enter_records("20.12.2026", "01", "02");
  ASSERT_EQ(book.record_count, 1);
  EXPECT_EQ(book.records[1].month, "12");

  // With 365 records one more is taken, the next "Weitere Eingabe" finds the book full.
  book.record_count = 365;
  input_script_keys({key_ctrl_return, "w", "x"});
  enter_records("20.12.2026", "24", "12");
  EXPECT_EQ(book.record_count, 366);
  EXPECT_EQ(book.records[366].day, "24");
}

TEST_F(Appointments, EntryRefusesTheDoubleQuote) {
  input_script_keys(join({{key_ctrl_home, key_down},
                          {key_down},
                          typed("a\"b"),
                          {key_ctrl_return, "\x81" /* ü: Übernahme */}}));
  enter_records("20.12.2026", "01", "02");
  ASSERT_EQ(book.record_count, 1);
  EXPECT_EQ(book.records[1].entry1, "ab");
}

TEST_F(Appointments, ChangeWithInvalidDateReloadsTheStoredRecord) {
  fill_book({make_record("05", "03", "Zahnarzt", "#")});
  // Month 13 is refused; the form starts again from the stored record; ESC leaves it unchanged.
  input_script_keys(join({{key_down}, typed("13"), {key_ctrl_return, "x", key_esc}}));
  EXPECT_FALSE(change_record(1));
  EXPECT_EQ(book.records[1].month, "03");
  EXPECT_EQ(book.book_modified, 1);

  input_script_keys(join({{key_down, key_down}, typed("Zahnarzt 9 Uhr"), {key_ctrl_return}}));
  EXPECT_TRUE(change_record(1));
  EXPECT_EQ(book.records[1].entry1, "Zahnarzt 9 Uhr");
  EXPECT_EQ(book.records[1].mark, "#");
}

TEST_F(Appointments, BrowserPositionKeys) {
  std::vector<AppointmentRecord> records;
  for (int i = 1; i <= 25; ++i) records.push_back(make_record("01", "01", "R" + std::to_string(i)));
  struct Case {
    int start;
    Keys keys;
    int position;
  };
  const std::vector<Case> cases = {
      {20, {key_right}, 1}, {5, {key_left}, 25}, {25, {"+"}, 1}, {1, {"-"}, 25},  {1, {key_up}, 2},
      {1, {key_return}, 2}, {3, {key_down}, 2},  {12, {"/"}, 2}, {15, {"*"}, 25}, {40, {}, 1},
  };
  for (const auto& c : cases) {
    fill_book(records);
    int position = c.start;
    input_script_keys(join({c.keys, {key_esc}}));
    browse_records(position, "20.12.2026");
    EXPECT_EQ(position, c.position) << "from " << c.start;
    EXPECT_EQ(screen_text(23, 8, 8), pad_right("1.: R" + std::to_string(c.position), 8));
  }
}

TEST_F(Appointments, BrowserMarkedViewSteps) {
  std::vector<AppointmentRecord> records;
  for (int i = 1; i <= 10; ++i) {
    records.push_back(
        make_record("01", "01", "R" + std::to_string(i), i == 3 || i == 7 ? "#" : ""));
  }
  struct Case {
    Keys keys;
    int position;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {{key_f5}, 3, "R3"},
      {{key_f5, "+"}, 7, "R7"},
      {{key_f5, "+", "+"}, 1, "R7"},  // none after 7: position 1, record 7 stays in the window
      {{key_f5, "+", "+", "+"}, 3, "R3"},
      {{key_f5, "-"}, 3, "R3"},  // the record before 3 is not marked: the view stays on 3
      {{key_f5, key_f4, "+"}, 4, "R4"},
  };
  for (const auto& c : cases) {
    fill_book(records);
    int position = 1;
    input_script_keys(join({c.keys, {key_esc}}));
    browse_records(position, "20.12.2026");
    EXPECT_EQ(position, c.position) << "after " << c.keys.size() << " keys";
    EXPECT_EQ(screen_text(27, 8, 3).substr(0, std::string(c.shown).size()), c.shown);
  }
}

TEST_F(Appointments, BrowserMarksDoNotChangeTheBook) {
  fill_book({make_record("01", "01", "A"), make_record("02", "01", "B")});
  int position = 1;
  input_script_keys({key_f8, "+", key_f8, key_f7, key_esc});
  browse_records(position, "20.12.2026");
  EXPECT_EQ(book.records[1].mark, "#");
  EXPECT_EQ(book.records[2].mark, "");
  EXPECT_EQ(book.book_modified, 0);
}

TEST_F(Appointments, BrowserDeletes) {
  // Three consecutive marked records among five: choice 3 removes them, the others keep order.
  fill_book({make_record("01", "01", "A"), make_record("02", "01", "B", "#"),
             make_record("03", "01", "C", "#"), make_record("04", "01", "D", "#"),
             make_record("05", "01", "E")});
  int position = 4;
  input_script_keys({key_f10, "m", key_esc});
  browse_records(position, "20.12.2026");
  ASSERT_EQ(book.record_count, 2);
  EXPECT_EQ(book.records[1].entry1, "A");
  EXPECT_EQ(book.records[2].entry1, "E");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(book.book_modified, 1);

  // Deleting the last record makes record 1 current; deleting the only one leaves the browser.
  position = 2;
  input_script_keys({key_f10, "d", key_esc});
  browse_records(position, "20.12.2026");
  EXPECT_EQ(book.record_count, 1);
  EXPECT_EQ(position, 1);
  input_script_keys({key_f10, "d"});
  browse_records(position, "20.12.2026");
  EXPECT_EQ(book.record_count, 0);

  // A full book of marked records is cleared within the ten passes.
  std::vector<AppointmentRecord> all(max_records, make_record("01", "01", "X", "#"));
  all[100].mark = "";
  fill_book(all);
  delete_marked_records();
  EXPECT_EQ(book.record_count, 1);
}

TEST_F(Appointments, BrowserChangeCancelLeavesAndLongFieldsSurvive) {
  const std::string long_line(80, 'L');
  fill_book({make_record("05", "03", long_line)});
  int position = 1;
  input_script_keys({key_f9, key_esc});
  browse_records(position, "20.12.2026");
  EXPECT_EQ(book.records[1].entry1, long_line);
  // The window's frame at column 79 is not overwritten by the long field.
  EXPECT_EQ(screen_cell(79, 8).character, static_cast<unsigned char>(cp437("║")[0]));
}

// Runs a dialog until its scripted keys run out, then drops the screens it had saved.
template <typename Dialog>
void run_until_keys_run_out(Dialog dialog) {
  try {
    dialog();
  } catch (const InputExhausted&) {
  }
  clear_region_stack();
}

std::string row_text(int row) { return screen_text(1, row, 80); }

void distinct_colours() {
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = (role << 4) | 0x0F;
}

TEST_F(Appointments, ScreensOfTheFormTheRecordWindowAndTheBrowser) {
  distinct_colours();
  // The entry form, open on a new record preset with 05.03.
  input_script_keys({});
  run_until_keys_run_out([] { enter_records("20.12.2026", "05", "03"); });
  EXPECT_EQ(screen_text(1, 7, 1), cp437("╓"));
  EXPECT_EQ(screen_text(79, 15, 1), cp437("╜"));
  EXPECT_NE(screen_text(1, 7, 79).find(" Vuredeeingabe "), std::string::npos);
  EXPECT_EQ(screen_text(3, 8, 8), "Tag : 05");
  EXPECT_EQ(screen_text(12, 8, 8), "Mon.: 03");
  for (int row : {8, 10, 12, 14}) {
    EXPECT_EQ(screen_text(23, row, 4), std::to_string((row - 6) / 2) + ".: ") << row;
    // Every field is an input zone: its first and its 51st cell.
    EXPECT_EQ(screen_cell(27, row).attribute, colors[role_input_zones]) << row;
    EXPECT_EQ(screen_cell(77, row).attribute, colors[role_input_zones]) << row;
  }
  EXPECT_EQ(screen_cell(9, 8).attribute, colors[role_input_zones]);
  EXPECT_EQ(screen_cell(19, 8).attribute, colors[role_input_zones]);
  EXPECT_NE(row_text(1).find("   Nr.:  1       Vallek Software    "), std::string::npos);
  EXPECT_NE(row_text(2).find(std::string(38, ' ') + "Datum : 20.12.2026  "), std::string::npos);
  EXPECT_NE(row_text(25).find(" Abbruchmit ESC         Editor verlassen mit CTRL Return "),
            std::string::npos);

  // The record window: one column further right, the fields in the same places.
  fill_book({make_record("05", "03", "Zahnarzt")});
  book.records[1].entry4 = "Ende";
  screen_clear();
  show_record(1);
  EXPECT_EQ(screen_text(2, 7, 1), cp437("╓"));
  EXPECT_EQ(screen_text(79, 15, 1), cp437("╜"));
  EXPECT_NE(screen_text(2, 7, 78).find(" Vuredee abbilden "), std::string::npos);
  EXPECT_EQ(screen_text(3, 8, 29), "Tag : 05 Mon.: 03   1.: Zahna");
  EXPECT_EQ(screen_text(23, 14, 57), pad_right("4.: Ende", 56) + cp437("║"));
  EXPECT_EQ(screen_cell(3, 8).attribute, colors[role_input_zones]);
  EXPECT_EQ(screen_cell(77, 14).attribute, colors[role_input_zones]);

  // The browser at a marked record, then F1 (a help that waits for a key) and the two rows it
  // writes again.
  fill_book({make_record("05", "03", "Zahnarzt"), make_record("24", "12", "Heiligabend", "#")});
  int position = 2;
  input_script_keys({});
  run_until_keys_run_out([&position] { browse_records(position, "20.12.2026"); });
  EXPECT_EQ(screen_text(35, 19, 1), cp437("╔"));
  EXPECT_EQ(screen_text(36, 20, 10), " Marke : #");
  EXPECT_EQ(screen_cell(36, 20).attribute, colors[role_window_frame]);
  EXPECT_EQ(screen_text(27, 8, 11), "Heiligabend");
  EXPECT_NE(row_text(1).find("   Nr.:  2       Vallek Software    "), std::string::npos);
  EXPECT_NE(row_text(2).find(std::string(32, ' ') + "Datum : 20.12.2026  "), std::string::npos);
  EXPECT_EQ(row_text(2).find(std::string(33, ' ') + "Datum"), std::string::npos);
  EXPECT_EQ(row_text(23), cp437(" [F4 Alle Datensätze anzeigen]               "
                                "[F5 markierte Datensätze anzeigen] "));
  EXPECT_EQ(row_text(24), cp437(" [F6 suchen]  [F7 Marke löschen]  [F8 Marke setzen]  "
                                "[F9 ändern]  [F10 löschen] "));
  EXPECT_NE(row_text(25).find(cp437("      alle Datensätze                 Nr.:    2          "
                                    "Gesamtzahl :  2      ")),
            std::string::npos);
  // A help that waits for one key, as the viewer's notice does.
  set_help_hook([] { read_key(); });
  input_script_keys({key_f1, "x"});
  run_until_keys_run_out([&position] { browse_records(position, "20.12.2026"); });
  set_help_hook(nullptr);
  EXPECT_EQ(position, 2);
  EXPECT_NE(row_text(2).find(std::string(38, ' ') + "Datum : 20.12.2026  "), std::string::npos);
  EXPECT_EQ(row_text(23).substr(0, 30), cp437(" [F4 Alle Datensätze anzeigen]"));
}

TEST_F(Appointments, WorkingSignsOfTheSortAndOfDeletingTheMarked) {
  distinct_colours();
  struct Case {
    std::vector<AppointmentRecord> records;
    const char* sign;  // what column 57 shows after the last exchange
  };
  const std::vector<Case> cases = {
      // By "Monat": the months are out of order, so the last exchange is one of the second pass.
      {{make_record("01", "12", "A"), make_record("01", "01", "B")}, "══"},
      // Equal months: only the first pass, by the day, exchanges.
      {{make_record("05", "01", "A"), make_record("01", "01", "B")}, "║║"},
  };
  for (const Case& c : cases) {
    fill_book(c.records);
    screen_clear();
    input_script_keys({"m"});
    sort_book();
    EXPECT_EQ(book.records[1].entry1, "B");
    EXPECT_EQ(screen_text(22, 12, 35), "        Es wird sortiert !        {");
    EXPECT_EQ(screen_text(57, 12, 3), cp437(c.sign) + "}");
    EXPECT_EQ(screen_cell(57, 12).attribute, colors[role_error_messages]);
  }

  fill_book({make_record("01", "01", "A", "#"), make_record("02", "01", "B")});
  screen_clear();
  delete_marked_records();
  EXPECT_EQ(screen_text(1, 25, 80),
            pad_right(cp437("    Markierte Datensätze werden gelöscht !"), 74) + cp437("║║║   "));
  EXPECT_EQ(screen_cell(1, 25).attribute, colors[role_error_messages]);
  EXPECT_EQ(screen_cell(75, 25).attribute, colors[role_error_messages]);
}

TEST_F(Appointments, BrowserClearsMarksAndSearchesFromTheFirstRecord) {
  const std::vector<AppointmentRecord> records = {make_record("01", "01", "A", "#"),
                                                  make_record("02", "01", "B"),
                                                  make_record("03", "01", "C", "#")};
  struct Case {
    Keys keys;
    int position;
    int marked;  // marks left
  };
  const std::vector<Case> cases = {
      {{key_f10, key_return}, 3, 2},                                // " Satz nicht löschen   "
      {{key_f10, key_esc}, 3, 2},                                   // ESC: nothing
      {{key_f10, key_down, key_down, key_down, key_return}, 1, 0},  // " Löschen Markierungen "
      {join({{key_f6}, typed("c"), {key_return}}), 3, 2},           // found from record 1 on
      {join({{key_f6}, typed("xyz"), {key_return}}), 1, 2},         // nothing found: record 1
      {{key_f6, key_esc}, 1, 2},
  };
  for (const Case& c : cases) {
    fill_book(records);
    book.book_modified = 0;
    int position = 3;
    input_script_keys(join({c.keys, {key_esc}}));
    browse_records(position, "20.12.2026");
    EXPECT_EQ(position, c.position) << c.keys.size() << " keys";
    EXPECT_EQ(screen_text(27, 8, 1), std::string(1, static_cast<char>('A' + c.position - 1)));
    int marked = 0;
    for (int i = 1; i <= book.record_count; ++i) {
      marked += book.records[static_cast<size_t>(i)].mark == "#";
    }
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(book.record_count, 3);
    EXPECT_EQ(book.book_modified, 0) << "marks and searches leave the book unchanged";
  }
}

}  // namespace
