// The appointment lists: their lines and headings, the month rule, the dialogs, the paging of
// the monitor and the page breaks of the printer.
#include "printing/lists.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "book/book.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/input.h"
#include "settings/settings.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/tests/dialog_test_support.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace fs = std::filesystem;
using dialog_test::chars_at;

namespace {

// A std::string and not a bare literal, so that the printer sequences in the case tables can be
// joined to it with +.
const std::string E = "\x1b";

// The help hook is given as a plain function, so its count has to sit outside the fixture. SetUp
// and every case of the month test set it back to 0.
int help_calls = 0;
void count_help() { ++help_calls; }

// Runs the lists without a printer, a keyboard or a real book. LPT1: leads to a file in a
// temporary directory, the keys come from a script, and the tests look at the screen and at the
// bytes in that file. The book, the key script and the file channels are shared by the whole
// program, so SetUp and TearDown both bring them back to a known state.
class ListTest : public ::testing::Test {
 protected:
  fs::path dir;
  // One element more than there are settings, because they are counted from 1; element 0 stays 0.
  int settings[printer_setting_count + 1] = {};
  // Its settings pointer leads to the array above, so a test can change a setting after SetUp and
  // the next list sees it without a new context.
  ListContext context;

  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/lists-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    setenv("VUREDE_LPT1", (dir / "lpt1.out").c_str(), 1);
    setenv("VUREDE_DRIVE_C", dir.c_str(), 1);
    dosfs_init();
    input_script_clear();
    clear_region_stack();
    apply_palette(1);
    clear_book();
    // Type 0 takes the needle branches of the printer code, 1 the laser branches and 2 neither;
    // the page break test runs all three.
    settings[printer_type] = 0;
    settings[print_quality] = 1;
    settings[charset_country] = 2;
    settings[list_margin] = 5;
    settings[page_length] = 72;
    settings[laser_typeface] = 3;
    context = ListContext{
        .today = "20.12.2026", .search_number = 0, .printer_port = "LPT1:", .settings = settings};
    set_help_hook(count_help);
    help_calls = 0;
  }
  void TearDown() override {
    // The print channel may still be open on a file in the directory, so it is closed before the
    // directory is removed.
    file_close_all();
    input_script_clear();
    set_help_hook(nullptr);
    clear_book();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Appends one record. The count is raised before it is used as index, so the first record is
  // number 1. Entries 3 and 4 are the fixed texts E3 and E4, by which a type 2 line can be told
  // from the others.
  void add(const std::string& day, const std::string& month, const std::string& entry1,
           const std::string& entry2 = "", const std::string& mark = "") {
    AppointmentRecord& r = book.records[static_cast<size_t>(++book.record_count)];
    r = AppointmentRecord{day, month, entry1, entry2, "E3", "E4", mark};
  }
  // Day and month stay 01 for each record: lines_per_page finds the printed lines by exactly this
  // text.
  void add_many(int count) {
    for (int i = 1; i <= count; ++i) add("01", "01", "Termin " + std::to_string(i));
  }
  // The channel is closed first, so that the file is complete when it is read. If nothing was
  // printed, there is no file and the result is empty.
  std::string sent() {
    file_close_all();
    std::ifstream in(dir / "lpt1.out", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The script has to fit the dialog exactly. A key too few ends the test with InputExhausted, a
  // key too many is reported here. A range list takes the type, the criterion, the start and the
  // end, and then its prompts.
  void run(int device, const std::vector<std::string>& keys) {
    input_script_keys(keys);
    list_command(device, context);
    EXPECT_EQ(input_script_remaining(), 0u) << "keys left over";
  }
};

TEST_F(ListTest, LinesCutAndPaddedSoThatTheSeparatorsStandInFixedColumns) {
  // 45 characters are more than either entry column holds, 31 on the monitor and 40 on the
  // printer, so both must cut.
  const std::string long_text(45, 'x');
  add("5", "3", "Zahnarzt", "Dr. M\x81ller");
  add("24", "12", long_text, long_text);
  add("", "", "", "");
  // Fills the book up to number 123, so that numbers of two and three digits are tested in the
  // four places of the number column.
  for (int i = 4; i <= 123; ++i) add("01", "01", "a");
  // The widths add up from the parts. On the monitor 15 characters stand before the first entry,
  // then 31, a separator of 2 and 31 again, which makes 79. On the printer it is 14 + 40 + 2 + 40
  // = 96. Types 1 and 3 show entries 1 and 2, type 2 shows entries 3 and 4. Record 3 has an empty
  // day and month, which are filled with blanks so that the comma keeps its column.
  struct Case {
    int n;
    int type;
    std::string monitor;
    std::string printer;
  } cases[] = {
      {1, 1,
       "   1. 5   3  , Zahnarzt" + std::string(23, ' ') + ", Dr. M\x81ller" + std::string(21, ' '),
       "   1. 5   3 , Zahnarzt" + std::string(32, ' ') + ", Dr. M\x81ller" + std::string(30, ' ')},
      {2, 1, "   2. 24  12 , " + std::string(31, 'x') + ", " + std::string(31, 'x'),
       "   2. 24  12, " + std::string(40, 'x') + ", " + std::string(40, 'x')},
      {3, 2, "   3.        , E3" + std::string(29, ' ') + ", E4" + std::string(29, ' '),
       "   3.       , E3" + std::string(38, ' ') + ", E4" + std::string(38, ' ')},
      {12, 3, "  12. 01  01 , a" + std::string(30, ' ') + ", " + std::string(31, ' '),
       "  12. 01  01, a" + std::string(39, ' ') + ", " + std::string(40, ' ')},
      {123, 1, " 123. 01  01 , a" + std::string(30, ' ') + ", " + std::string(31, ' '),
       " 123. 01  01, a" + std::string(39, ' ') + ", " + std::string(40, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monitor_list_line(c.n, c.type), c.monitor) << "record " << c.n;
    EXPECT_EQ(monitor_list_line(c.n, c.type).size(), 79u);
    EXPECT_EQ(printer_list_line(c.n, c.type), c.printer) << "record " << c.n;
    EXPECT_EQ(printer_list_line(c.n, c.type).size(), 96u);
  }
}

TEST_F(ListTest, HeadingsByListType) {
  // Types 1 and 2 are called with month 0 and show no month. Type 3 adds it without a leading
  // zero, so the text after it moves by one place between month 3 and month 11.
  struct Case {
    int type;
    int month;
    std::string monitor;
    std::string column;
  } cases[] = {
      {1, 0, " Nr.  Tag Monat  Eintr\x84ge(1)", " Nr.  Tag  Monat Eintr\x84ge (1) / (2) "},
      {2, 0, " Nr.  Tag Monat  Eintr\x84ge(2)", " Nr.  Tag  Monat Eintr\x84ge (3) / (4) "},
      {3, 3, " Nr.  Tag Monat  Eintr\x84ge(1)     Monatsliste :  3. Monat ",
       " Nr.  Tag  Monat Eintr\x84ge (1) / (2)       3.Monat "},
      {3, 11, " Nr.  Tag Monat  Eintr\x84ge(1)     Monatsliste :  11. Monat ",
       " Nr.  Tag  Monat Eintr\x84ge (1) / (2)       11.Monat "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monitor_list_heading(c.type, c.month), pad_right(c.monitor, 80)) << c.type;
    EXPECT_EQ(printer_list_heading(c.type, c.month, "20.12.2026"),
              " T E R M I N L I S T E               20.12.2026\r\n\r\n" + c.column + "\r\n" +
                  std::string(70, '\xc4') + "\r\n\r\n")
        << c.type;
  }
}

TEST_F(ListTest, MonthRuleIsATestForTheTwoDigits) {
  // The field is judged as text and not as a number: "103" belongs to month 3 because it holds
  // "03", while "13" and "30" do not. A single digit counts with or without blanks around it, but
  // only when it is the whole entry, so "11" is not in month 1.
  struct Case {
    std::string field;
    int month;
    bool listed;
  } cases[] = {
      {"03", 3, true},  {"3", 3, true},   {" 3 ", 3, true}, {"103", 3, true},
      {"", 3, false},   {"  ", 3, false}, {"13", 3, false}, {"30", 3, false},
      {"12", 12, true}, {"2", 12, false}, {"1", 1, true},   {"11", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(in_list_month(c.field, c.month), c.listed)
        << "\"" << c.field << "\" in month " << c.month;
  }
}

TEST_F(ListTest, EmptyBookShowsNoData) {
  // No key is scripted, so the exception comes while the notice waits for one and still stands on
  // the screen. All 25 rows are searched, which leaves the place of the notice open.
  for (int device : {0, 1}) {
    EXPECT_THROW(list_command(device, context), InputExhausted);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += chars_at(1, row, 80);
    EXPECT_NE(screen.find(" Keine Daten vorhanden ! "), std::string::npos) << device;
    input_script_clear();
  }
  EXPECT_FALSE(fs::exists(dir / "lpt1.out"));
}

TEST_F(ListTest, MonitorPagesAfterExactly21Lines) {
  // 21 records: the paging prompt comes after the 21st line, then the end message.
  add_many(21);
  run(0, {key_return, key_return, key_return, key_return, key_return, "x"});
  // 22 records: RETURN goes on with the heading kept and record 22 on row 3.
  clear_book();
  add_many(22);
  input_script_keys({key_return, key_return, key_return, key_return});
  // The prompt stands when the script runs out at it.
  EXPECT_THROW(list_command(0, context), InputExhausted);
  // Rows 3 to 23 hold the 21 lines of a page; the bar follows on row 24 and the prompt on row 25.
  EXPECT_EQ(chars_at(1, 3, 20), "   1. 01  01 , Termi");
  EXPECT_EQ(chars_at(1, 23, 20), "  21. 01  01 , Termi");
  EXPECT_EQ(chars_at(1, 24, 80), std::string(80, '\xb2'));
  EXPECT_NE(chars_at(1, 25, 80).find("Weiter mit > RETURN <    Abbruch mit > ESC <"),
            std::string::npos);
  input_script_clear();
  // One RETURN more than before passes the prompt, and the script now runs out at the end message.
  input_script_keys({key_return, key_return, key_return, key_return, key_return});
  EXPECT_THROW(list_command(0, context), InputExhausted);
  EXPECT_EQ(chars_at(1, 1, 28), cp437(" Nr.  Tag Monat  Einträge(1)"));
  EXPECT_EQ(chars_at(1, 3, 20), "  22. 01  01 , Termi");
  EXPECT_EQ(chars_at(1, 4, 80), std::string(80, '\xb2'));
  EXPECT_NE(chars_at(1, 24, 80).find(" Bitte Taste !  Dateiende !! "), std::string::npos);
  // ESC or any other key at the prompt ends the list with the end message.
  for (const std::string& stop : {key_esc, std::string("q")}) {
    input_script_clear();
    clear_book();
    // 43 records are two full pages and one line. A list that went on after `stop` would spend x
    // on the second prompt and then run out of keys.
    add_many(43);
    run(0, {key_return, key_return, key_return, key_return, stop, "x"});
  }
}

TEST_F(ListTest, RangeWindow) {
  add_many(10);
  // UP in the end field returns to the start field, where a new number replaces the old one; UP
  // again keeps the 5 entered before. UP in the start field on the first pass moves on without
  // setting `from`. An end of 11 with 10 records brings a notice, answered by x, and the input
  // begins again at the start field, so the 2 becomes `from`. A start of 0 is accepted. `key` is
  // the key that left the last field.
  struct Case {
    const char* what;
    int search_number;
    std::vector<std::string> keys;
    int from;
    int to;
    std::string key;
  } cases[] = {
      {"presets", 0, {key_return, key_return}, 1, 10, key_return},
      {"search number", 4, {key_return, key_return}, 4, 10, key_return},
      {"typed", 0, {"3", key_down, "7", key_down}, 3, 7, key_down},
      {"ESC in the start", 0, {key_esc}, -1, -1, key_esc},
      {"ESC in the end", 0, {key_return, key_esc}, 1, -1, key_esc},
      {"up goes back",
       0,
       {"5", key_return, key_up, "6", key_return, key_return},
       6,
       10,
       key_return},
      {"up keeps the earlier start",
       0,
       {"5", key_return, key_up, key_up, key_return},
       5,
       10,
       key_return},
      {"up on the first pass", 0, {key_up, key_return}, -1, 10, key_return},
      {"too large",
       0,
       {key_return, "1", "1", key_return, "x", "2", key_return, key_return},
       2,
       10,
       key_return},
      {"start 0", 0, {"0", key_return, key_return}, 0, 10, key_return},
  };
  for (const Case& c : cases) {
    input_script_clear();
    input_script_keys(c.keys);
    // No input gives -1, so a value still at -1 shows that the window did not write it.
    int from = -1, to = -1;
    std::string key;
    ask_output_range(from, to, " Monitorliste ", key, c.search_number);
    EXPECT_EQ(from, c.from) << c.what;
    EXPECT_EQ(to, c.to) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
    EXPECT_EQ(input_script_remaining(), 0u) << c.what;
  }
  EXPECT_EQ(chars_at(68, 4, 3), " 10");
  EXPECT_EQ(chars_at(7, 3, 10), " von Nr.: ");
  EXPECT_EQ(chars_at(35, 3, 10), " bis Nr.: ");
}

TEST_F(ListTest, StartBelowOneListsFromRecordOneAndStartAboveEndListsNothing) {
  add_many(3);
  // The window lets the 0 through, so the list itself has to begin at record 1.
  run(0, {key_return, key_return, "0", key_return, key_return, "x"});
  EXPECT_EQ(chars_at(1, 3, 8), "   1. 01");
  EXPECT_EQ(chars_at(1, 5, 8), "   3. 01");
  // From 3 to 2 there is no line to show: the closing bar moves up to row 3, and the end message
  // still takes its key.
  run(0, {key_return, key_return, "3", key_return, "2", key_return, "x"});
  EXPECT_EQ(chars_at(1, 3, 80), std::string(80, '\xb2'));
}

TEST_F(ListTest, MonthBoxComesBackUntilTheMonthIsValid) {
  int day = 0, month = 0, year = 0;
  dos_get_date(day, month, year);
  // A rejected entry brings the box back with the current month and not with the rejected text, so
  // a plain RETURN then succeeds. ESC does not get round the check: with 7 in the field it returns
  // 7 and key_esc, with an empty field the box comes back. A typed digit replaces the preset, so
  // "4" gives 4.
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int month;
    std::string key;
    int help;
  } cases[] = {
      {"preset", {key_return}, month, key_return, 0},
      {"one digit", {"4", key_return}, 4, key_return, 0},
      {"13 comes back", {"1", "3", key_return, key_return}, month, key_return, 0},
      {"0 comes back", {"0", key_return, "7", key_esc}, 7, key_esc, 0},
      {"empty with ESC comes back", {key_delete, key_delete, key_esc, key_esc}, month, key_esc, 0},
      {"F1", {key_f1, key_return}, month, key_return, 1},
  };
  for (const Case& c : cases) {
    input_script_clear();
    input_script_keys(c.keys);
    help_calls = 0;
    int result = 0;
    std::string key;
    ask_list_month(result, key);
    EXPECT_EQ(result, c.month) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
    EXPECT_EQ(help_calls, c.help) << c.what;
    EXPECT_EQ(input_script_remaining(), 0u) << c.what;
  }
}

TEST_F(ListTest, NoMarkOrNoRecordOfTheMonthGivesItsNotice) {
  add("01", "04", "April");
  // Begins at -1, so that the 0 below must have been written by the call.
  int count = -1;
  check_month_present(3, count);
  EXPECT_EQ(count, 0);
  EXPECT_NE(chars_at(1, 25, 80).find("Bitte Achtung !     Monat nicht vorhanden !"),
            std::string::npos);
  check_month_present(4, count);
  EXPECT_EQ(count, 1);
  // The marked list of a book without marks sends nothing to the printer.
  run(1, {key_return, key_down, key_return});
  EXPECT_NE(chars_at(1, 25, 80).find("Kein Datensatz markiert !"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "lpt1.out"));
}

// Counts the records (condensed or not) on each printed page.
std::vector<int> lines_per_page(const std::string& bytes) {
  // Each page runs from its heading to the next one; the set-up bytes before the first heading
  // belong to no page. A heading without lines counts as a page of 0, and bytes without a heading
  // give an empty result.
  std::vector<int> pages;
  const std::string heading = " T E R M I N L I S T E";
  size_t at = bytes.find(heading);
  while (at != std::string::npos) {
    const size_t next = bytes.find(heading, at + 1);
    // On the last page `next` is npos, which as a length takes all the rest.
    const std::string page = bytes.substr(at, next == std::string::npos ? next : next - at);
    int lines = 0;
    for (size_t p = page.find(". 01  01, "); p != std::string::npos;
         p = page.find(". 01  01, ", p + 1))
      ++lines;
    pages.push_back(lines);
    at = next;
  }
  return pages;
}

TEST_F(ListTest, PrinterPageBreaksByTypeAndPageLength) {
  // A needle printer breaks after 59 lines at length 72 and after 52 at length 60, but not at 66.
  // A laser printer breaks after 52 at both lengths tested, so 105 records give 52, 52 and 1, with
  // two waits for a sheet. Type 2 does not break. The bytes before a later heading end with the
  // return to normal pitch: byte 18 for needle, ESC (s10H for laser.
  struct Case {
    int type;
    int length;
    int records;
    std::vector<int> pages;
    std::string before_heading;  // the bytes before every heading after the first
    int waits;                   // sheets asked for
  } cases[] = {
      {0, 72, 60, {59, 1}, "\x0c\r\n\x12", 0},
      {0, 72, 59, {59, 0}, "\x0c\r\n\x12", 0},  // the last line breaks: heading, then eject
      {0, 60, 53, {52, 1}, "\r\n\x12", 1},
      {1, 72, 53, {52, 1}, "\r\n" + E + "(s10H", 1},
      {1, 66, 105, {52, 52, 1}, "\r\n" + E + "(s10H", 2},
      {0, 66, 70, {70}, "", 0},
      {2, 72, 70, {70}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " length " + std::to_string(c.length));
    clear_book();
    add_many(c.records);
    settings[printer_type] = c.type;
    settings[page_length] = c.length;
    std::error_code ignored;
    // All cases share one directory, so the old output is removed; a case must not read the bytes
    // of the one before.
    fs::remove(dir / "lpt1.out", ignored);
    std::vector<std::string> keys = {key_return, key_return, key_return, key_return};
    for (int i = 0; i < c.waits; ++i) keys.push_back("x");
    keys.push_back(key_return);  // Nein at the eject question
    keys.push_back("x");         // the end message
    run(1, keys);
    const std::string bytes = sent();
    EXPECT_EQ(lines_per_page(bytes), c.pages);
    // Steps over the first heading, which follows the set-up and not a page break.
    size_t at = bytes.find(" T E R M I N");
    while ((at = bytes.find(" T E R M I N", at + 1)) != std::string::npos) {
      EXPECT_EQ(bytes.substr(at - c.before_heading.size(), c.before_heading.size()),
                c.before_heading);
    }
    if (c.type == 2) {
      // None of the control bytes may occur: ESC, condensed on (15), condensed off (18) and form
      // feed (12).
      EXPECT_EQ(bytes.find_first_of("\x1b\x0f\x12\x0c"), std::string::npos);
    }
    // Declined at the eject question: the last line or heading ends the printout.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  }
}

TEST_F(ListTest, MarkedListHasNoCondensedPrintNoNoticeAndNoEject) {
  add("01", "01", "Eins", "", "#");
  add("02", "01", "Zwei");
  add("03", "01", "Drei", "", "#");
  settings[printer_type] = 1;
  // After the type and the second criterion only x for the end message follows; an eject question
  // would need one key more.
  run(1, {key_return, key_down, key_return, "x"});
  const std::string bytes = sent();
  // This is the pitch condensed_pitch sends to a laser printer, and the next line looks for the
  // sequence of eject_page.
  EXPECT_EQ(bytes.find("(s20H"), std::string::npos);
  EXPECT_EQ(bytes.find("&l0H"), std::string::npos);
  EXPECT_EQ(bytes.find("Zwei"), std::string::npos);
  // The line of record 3 follows directly on the line end of record 1, with no control bytes
  // between them, and it keeps its number from the book instead of becoming 2.
  EXPECT_NE(bytes.find(" Eins" + std::string(36, ' ') + ", " + std::string(40, ' ') +
                       "\r\n   3. 03  01, Drei"),
            std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

}  // namespace
