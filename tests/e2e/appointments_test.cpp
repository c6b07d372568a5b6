// The appointment flows a user runs in vurede, end to end: entry with "Weitere Eingabe",
// 29 February, marks and deleting, search with umlauts, sort, and the day/month search leading
// into a new entry. Each flow is checked on the screen and in the saved data file byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace {

// The two lines of one record as the data file holds them.
std::string record_lines(const std::string& day, const std::string& month,
                         const std::string& entry1, bool marked = false) {
  return "\"" + day + "\",\"" + month + "\",\"" + entry1 + "\",\"\",\"\",\"\"\r\n" +
         (marked ? "\"#\"\r\n" : "\"\"\r\n");
}

class AppointmentFlows : public vurede_e2e::VuredeTest {
 protected:
  // Starts vurede on the given day and goes past the title screen to the main menu.
  void start_on(const std::string& when) {
    launch({}, {}, when);
    ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << dump();
  }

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
    EXPECT_TRUE(shows("Dateiname")) << dump();
    keys({"Return"});
    EXPECT_TRUE(pty_wait_text(*screen, "Programm - Info")) << dump();
    return vurede_e2e::read_file(directory / "vurede.dat");
  }
};

TEST_F(AppointmentFlows, ThreeEntriesWithWeitereEingabeThenCancel) {
  start();
  keys({"F2"});
  ASSERT_TRUE(shows(" Vuredeeingabe ")) << dump();
  EXPECT_TRUE(shows("Nr.:  1"));
  enter("5", "3", "Zahnarzt, 10 Uhr");
  ASSERT_TRUE(shows(" Eingabe ")) << dump();
  type("w");
  EXPECT_TRUE(shows("Nr.:  2")) << dump();
  enter("14", "2", cp437("Blumen für Jutta"));
  type("w");
  enter("1", "12", "Kino");
  type("w");
  type("9");
  keys({"Esc"});
  ASSERT_TRUE(shows("Programm - Info")) << dump();
  EXPECT_TRUE(shows(" Anzahl   :  366 - 3")) << dump();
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
    start_on(c.when);
    keys({"F2"});
    enter("29", "2", "Schalttag");
    if (c.accepted) {
      EXPECT_TRUE(shows(" Eingabe ")) << dump();
      type(cp437("ü"));  // " Übernahme und zurück ins Menü  "
      EXPECT_EQ(save(), record_lines("29", "02", "Schalttag"));
    } else {
      EXPECT_TRUE(shows(" Datumseingabe ungültig ! ")) << dump();
      keys({"Esc"});  // the message box
      EXPECT_TRUE(shows(" Vuredeeingabe ")) << "the form comes back with the values";
      EXPECT_TRUE(shows("Schalttag"));
      keys({"Esc"});
      EXPECT_TRUE(shows(" Anzahl   :  366 - 0")) << dump();
    }
    screen.reset();
    std::filesystem::remove(directory / "vurede.dat");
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
  ASSERT_TRUE(shows(" Vuredee abbilden ")) << dump();
  // Marks 2 and 4, then the marked view.
  type("+");
  keys({"F8"});
  type("++");
  keys({"F8", "F5"});
  EXPECT_TRUE(shows(" markierte Datensätze ")) << dump();
  EXPECT_TRUE(shows("1.: Zwei"));
  EXPECT_TRUE(shows(" Marke : #"));
  type("+");
  EXPECT_TRUE(shows("1.: Vier"));
  keys({"F10"});
  ASSERT_TRUE(shows(" Löschen ? ")) << dump();
  type("m");
  // The marked view finds nothing more to show; F4 goes back to all records, from record 1.
  keys({"F4"});
  EXPECT_TRUE(shows("1.: Eins")) << dump();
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
  ASSERT_TRUE(shows("Eingabe :")) << dump();
  type(cp437("müller"));
  keys({"Return"});
  EXPECT_TRUE(shows("1.: Weihnachten bei Müllers")) << dump();
  EXPECT_TRUE(shows("Datensatzsuchnummer :   2"));
  type("w");  // " Weitersuchen ! "
  EXPECT_TRUE(shows("1.: MÜLLER anrufen")) << dump();
  keys({"Esc"});

  // "Ordnen" by "Monat".
  type("o");
  ASSERT_TRUE(shows(" Sortieren ")) << dump();
  type("m");
  ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << dump();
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
  ASSERT_TRUE(shows(" Suchen Tag / Monat ")) << dump();
  EXPECT_TRUE(shows(" Tag : 20")) << "preset with today's day";
  type("24");
  keys({"Ctrl+Return"});
  ASSERT_TRUE(shows(" Nicht gefunden ! ")) << dump();
  type("d");
  ASSERT_TRUE(shows(" Vuredeeingabe ")) << dump();
  EXPECT_TRUE(shows("Tag : 24")) << dump();
  EXPECT_TRUE(shows("Mon.: 12"));
  keys({"Return", "Return"});
  type("Heiligabend");
  keys({"Ctrl+Return"});
  type(cp437("ü"));
  // The next F2 is preset with the date searched last.
  keys({"F2"});
  EXPECT_TRUE(shows("Tag : 24")) << dump();
  keys({"Esc"});
  EXPECT_EQ(save(), record_lines("05", "03", "Zahnarzt") + record_lines("24", "12", "Heiligabend"));
}

}  // namespace
