// The appointment flows a user runs in vurede, end to end: entry with "Weitere Eingabe",
// 29 February, marks and deleting, search with umlauts, sort, and the day/month search leading
// into a new entry. Each flow is checked on the screen and in the saved data file byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "tests/harness/pty_screen.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

// The two lines of one record as the data file holds them.
std::string record_lines(const std::string& day, const std::string& month,
                         const std::string& entry1, bool marked = false) {
  return "\"" + day + "\",\"" + month + "\",\"" + entry1 + "\",\"\",\"\",\"\"\r\n" +
         (marked ? "\"#\"\r\n" : "\"\"\r\n");
}

class AppointmentFlows : public ::testing::Test {
 protected:
  fs::path directory;
  PtyHandle screen;

  void SetUp() override {
    char pattern[] = "/tmp/vurede-flow-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    fs::copy_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt", directory / "term.prt");
  }

  void TearDown() override {
    screen.reset();
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }

  // Starts vurede on the given day and goes past the title screen to the main menu.
  void start(const std::string& when = "2026-12-20 10:00:00") {
    PtyOptions options;
    options.program = pty_built_program("programs/vurede");
    options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string(),
                   "VUREDE_LPT1=" + (directory / "lpt1.out").string()};
    pty_fake_time(options, when);
    options.directory = directory.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << pty_screen_dump(*screen);
    pty_send(*screen, " ");
    ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
  }

  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) pty_send(*screen, pty_key(name));
    pty_wait_quiet(*screen);
  }

  void type(const std::string& cp437_text) {
    pty_send(*screen, pty_typed(cp437_text));
    pty_wait_quiet(*screen);
  }

  bool shows(const std::string& cp437_text) { return pty_screen_contains(*screen, cp437_text); }

  // One record through the entry form, ended with Ctrl+Return; the choice box follows.
  void enter(const std::string& day, const std::string& month, const std::string& entry1) {
    type(day);
    keys({"Return"});
    type(month);
    keys({"Return"});
    type(entry1);
    keys({"Ctrl+Return"});
  }

  // F4 with the delivered name "vurede", then the data file's bytes.
  std::string save() {
    keys({"F4"});
    EXPECT_TRUE(shows("Dateiname")) << pty_screen_dump(*screen);
    keys({"Return"});
    EXPECT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
    return read_file(directory / "vurede.dat");
  }
};

TEST_F(AppointmentFlows, ThreeEntriesWithWeitereEingabeThenCancel) {
  start();
  keys({"F2"});
  ASSERT_TRUE(shows(" Vuredeeingabe ")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows("Nr.:  1"));
  enter("5", "3", "Zahnarzt, 10 Uhr");
  ASSERT_TRUE(shows(" Eingabe ")) << pty_screen_dump(*screen);
  type("w");
  EXPECT_TRUE(shows("Nr.:  2")) << pty_screen_dump(*screen);
  enter("14", "2", cp437("Blumen für Jutta"));
  type("w");
  enter("1", "12", "Kino");
  type("w");
  type("9");
  keys({"Esc"});
  ASSERT_TRUE(shows("Programm - Info")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows(" Anzahl   :  366 - 3")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows(" Restzahl :  363"));
  EXPECT_EQ(save(), record_lines("05", "03", "Zahnarzt, 10 Uhr") +
                        record_lines("14", "02", cp437("Blumen für Jutta")) +
                        record_lines("01", "12", "Kino"));
}

TEST_F(AppointmentFlows, TwentyNinthOfFebruaryFollowsTheYear) {
  struct Case {
    const char* when;
    bool accepted;
  };
  for (const Case& c : {Case{"2028-03-01 09:00:00", true}, Case{"2026-03-01 09:00:00", false}}) {
    SCOPED_TRACE(c.when);
    start(c.when);
    keys({"F2"});
    enter("29", "2", "Schalttag");
    if (c.accepted) {
      EXPECT_TRUE(shows(" Eingabe ")) << pty_screen_dump(*screen);
      type(cp437("ü"));  // " Übernahme und zurück ins Menü  "
      EXPECT_EQ(save(), record_lines("29", "02", "Schalttag"));
    } else {
      EXPECT_TRUE(shows(cp437(" Datumseingabe ungültig ! "))) << pty_screen_dump(*screen);
      keys({"Esc"});  // the message box
      EXPECT_TRUE(shows(" Vuredeeingabe ")) << "the form comes back with the values";
      EXPECT_TRUE(shows("Schalttag"));
      keys({"Esc"});
      EXPECT_TRUE(shows(" Anzahl   :  366 - 0")) << pty_screen_dump(*screen);
    }
    screen.reset();
    fs::remove(directory / "vurede.dat");
  }
}

TEST_F(AppointmentFlows, MarkFilterAndDeleteMarked) {
  start();
  keys({"F2"});
  const char* names[] = {"Eins", "Zwei", "Drei", "Vier", "Fuenf"};
  for (int i = 0; i < 5; ++i) {
    enter(std::to_string(i + 1), "1", names[i]);
    type(i < 4 ? "w" : cp437("ü"));
  }
  keys({"F3"});
  ASSERT_TRUE(shows(" Vuredee abbilden ")) << pty_screen_dump(*screen);
  // Marks 2 and 4, then the marked view.
  type("+");
  keys({"F8"});
  type("++");
  keys({"F8", "F5"});
  EXPECT_TRUE(shows(cp437(" markierte Datensätze "))) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows("1.: Zwei"));
  EXPECT_TRUE(shows(" Marke : #"));
  type("+");
  EXPECT_TRUE(shows("1.: Vier"));
  keys({"F10"});
  ASSERT_TRUE(shows(cp437(" Löschen ? "))) << pty_screen_dump(*screen);
  type("m");
  // The marked view finds nothing more to show; F4 goes back to all records, from record 1.
  keys({"F4"});
  EXPECT_TRUE(shows("1.: Eins")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows("Gesamtzahl :  3"));
  keys({"Esc"});
  EXPECT_EQ(save(), record_lines("01", "01", "Eins") + record_lines("03", "01", "Drei") +
                        record_lines("05", "01", "Fuenf"));
}

TEST_F(AppointmentFlows, SearchWithUmlautsAndSortByMonth) {
  start();
  keys({"F2"});
  enter("1", "1", "Neujahr");
  type("w");
  enter("24", "12", cp437("Weihnachten bei Müllers"));
  type("w");
  enter("5", "1", cp437("MÜLLER anrufen"));
  type(cp437("ü"));

  // "Suchen" by its hotkey in the first pull-down.
  type("s");
  ASSERT_TRUE(shows("Eingabe :")) << pty_screen_dump(*screen);
  type(cp437("müller"));
  keys({"Return"});
  EXPECT_TRUE(shows(cp437("1.: Weihnachten bei Müllers"))) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows("Datensatzsuchnummer :   2"));
  type("w");  // " Weitersuchen ! "
  EXPECT_TRUE(shows(cp437("1.: MÜLLER anrufen"))) << pty_screen_dump(*screen);
  keys({"Esc"});

  // "Ordnen" by "Monat".
  type("o");
  ASSERT_TRUE(shows(" Sortieren ")) << pty_screen_dump(*screen);
  type("m");
  ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
  EXPECT_EQ(save(), record_lines("01", "01", "Neujahr") +
                        record_lines("05", "01", cp437("MÜLLER anrufen")) +
                        record_lines("24", "12", cp437("Weihnachten bei Müllers")));
}

TEST_F(AppointmentFlows, DayMonthSearchIntoANewEntry) {
  start();
  keys({"F2"});
  enter("5", "3", "Zahnarzt");
  type(cp437("ü"));
  keys({"F10"});
  ASSERT_TRUE(shows(" Suchen Tag / Monat ")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows(" Tag : 20")) << "preset with today's day";
  type("24");
  keys({"Ctrl+Return"});
  ASSERT_TRUE(shows(" Nicht gefunden ! ")) << pty_screen_dump(*screen);
  type("d");
  ASSERT_TRUE(shows(" Vuredeeingabe ")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows("Tag : 24")) << pty_screen_dump(*screen);
  EXPECT_TRUE(shows("Mon.: 12"));
  keys({"Return", "Return"});
  type("Heiligabend");
  keys({"Ctrl+Return"});
  type(cp437("ü"));
  // The next F2 is preset with the date searched last.
  keys({"F2"});
  EXPECT_TRUE(shows("Tag : 24")) << pty_screen_dump(*screen);
  keys({"Esc"});
  EXPECT_EQ(save(), record_lines("05", "03", "Zahnarzt") + record_lines("24", "12", "Heiligabend"));
}

}  // namespace
