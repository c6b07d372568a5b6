// The month and note calendar printouts of vurede end to end: the dialogs under a fixed clock,
// every wait answered by a key, and the bytes that reach LPT1: (a file) compared with expected
// printer files written out by hand from the tables of the printouts (tests/e2e/data).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace {

namespace fs = std::filesystem;

const std::string april_1993 = "1993-04-03 10:00:00";

std::string record(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "\"" : ",\"") + field + "\"";
  return line + "\r\n\"\"\r\n";
}

class CalendarPrintout : public vurede_e2e::VuredeTest {
 protected:
  // The delivered settings with the printer type, page length, calendar layout and country.
  void use_settings(int type, int length, int lines, int country) {
    std::string lines_of_file =
        vurede_e2e::read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt");
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = lines_of_file.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      rows.push_back(lines_of_file.substr(start, end - start));
    }
    rows[13] = "1," + std::to_string(country);
    rows[14] = std::to_string(type);
    rows[19] = std::to_string(lines);
    rows[20] = std::to_string(length);
    std::string text;
    for (const std::string& row : rows) text += row + "\r\n";
    vurede_e2e::write_file(directory / "term.prt", text);
  }

  // Loads C:\NAME.DAT through F5 and the file selector.
  void load(const std::string& name, const std::string& records) {
    vurede_e2e::write_file(directory / (name + ".dat"), records);
    keys({"F5"});
    ASSERT_TRUE(wait_shows(" Vuredee        Vallek Software ")) << dump();
    keys({"Tab"});
    type("C:\\" + name + ".DAT");
    keys({"Return"});
    ASSERT_TRUE(wait_shows(" Dateiname: " + name)) << dump();
  }

  std::string printed() { return vurede_e2e::read_file(directory / "lpt1.out"); }

  std::string expected(const std::string& name) {
    return vurede_e2e::read_file(fs::path(VUREDE_SOURCE_DIR) / "tests" / "e2e" / "data" / name);
  }

  // Waits until the port file holds `count` form feeds.
  bool wait_form_feeds(long count) {
    return pty_wait_for(*screen, [&] {
      const std::string bytes = printed();
      return std::count(bytes.begin(), bytes.end(), '\x0c') == count;
    });
  }

  std::string row(int number) { return pty_row_text(*screen, number); }

  // Waits for `shown` (UTF-8), then types `text` / presses the key named `name`.
  void answer(const std::string& shown, const std::string& text) {
    ASSERT_TRUE(wait_shows(shown)) << dump();
    type(text);
  }
  // Month and year typed over the presets of the form, which the form then ends.
  void enter_month(const std::string& month, const std::string& year) {
    type(month);
    keys({"Return"});
    type(year);
    keys({"Ctrl+Return"});
  }
  void answer_key(const std::string& shown, const char* name) {
    ASSERT_TRUE(wait_shows(shown)) << dump();
    keys({name});
  }

  // A status line as show_status_line writes it: the text centred in 80 cells.
  static std::string centred(const std::string& utf8) {
    const std::string text = cp437(utf8);
    const size_t left = (80 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
  }
};

TEST_F(CalendarPrintout, GermanAprilOnANeedlePrinterOfSixtyLines) {
  use_settings(0, 60, 1, 1);
  start({}, {}, april_1993);
  load("april", record({"12", "04", "Jahreshauptversammlung des Kleingartenvereins, Saal",
                        "Zweite Zeile", "", "Vierte Zeile"}) +
                    record({"3", "4", "Friseur 9 Uhr", "", "", ""}));
  keys({"F8"});
  ASSERT_TRUE(wait_shows(" Vuredekalender drucken ! ")) << dump();
  EXPECT_EQ(row(24), centred(" ESC = Abbruch      CTRL RETURN = Editor Eingabe beenden   "));
  // The time of day moves on from the fixed start; the rest of the line is exact.
  std::string status = centred(
      " 03.04.1993  10:00:00  2 Sätze in Datei :april    Kalender : "
      "Deutschland");
  const size_t time = status.find("10:00:00");
  status.replace(time, 8, row(25).substr(time, 8));
  EXPECT_EQ(row(25), status);
  EXPECT_TRUE(shows(" Monat : 04            Jahr  : 1993 ")) << dump();
  // A month outside 1-12: the range message, then the form again with today's month.
  type("13");
  keys({"Ctrl+Return"});
  answer(" Bitte überprüfen ! ", "x");
  ASSERT_TRUE(wait_shows(" Monat : 04 ")) << dump();
  keys({"Ctrl+Return"});
  ASSERT_TRUE(wait_shows(" Kalenderart ")) << dump();
  EXPECT_EQ(row(23), centred(" Kalendertyp : Ganzer Monat wird mit  vier Zeilen  gedruckt ! "));
  EXPECT_EQ(row(24), centred(" Bei den Wahlmöglichkeiten 2 - 5 werden die Kalender auf eine "
                             "Seite gedruckt ! "));
  type("g");
  // The new sheet before day 13 and before day 25, each after its form feed.
  ASSERT_TRUE(wait_shows(" Bitte eine neue Seite einlegen ! ")) << dump();
  EXPECT_TRUE(wait_form_feeds(1));
  EXPECT_EQ(printed().find(" 13. Dienstag"), std::string::npos);
  type(" ");
  ASSERT_TRUE(wait_form_feeds(2)) << dump();
  answer(" Bitte eine neue Seite einlegen ! ", " ");
  answer(" Ausstoßen ? ", "j");
  answer(" Weiterer Kalender ? ", "n");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(printed(), expected("april1993_needle60.prn"));
}

TEST_F(CalendarPrintout, SwissPartialRangeThenWholeMonthOnALaserPrinter) {
  // The stored layout is one line; the partial range prints two all the same and leaves it.
  use_settings(1, 60, 0, 2);
  start({}, {}, april_1993);
  load("ferien", record({"27", "02", "Skiferien", "Hotel Alpina", "", ""}) +
                     record({"21", "2", "Fasnacht", "", "", ""}));
  keys({"F8"});
  ASSERT_TRUE(wait_shows(" Vuredekalender drucken ! ")) << dump();
  enter_month("02", "1996");
  ASSERT_TRUE(wait_shows(" Kalenderart ")) << dump();
  EXPECT_EQ(row(23), centred(" Kalendertyp : Ganzer Monat wird mit  einer Zeile  gedruckt ! "));
  type("2");                           // " 26. - Ende  drucken     "
  answer_key(" Ausstoßen ? ", "Esc");  // counts as no
  answer(" Weiterer Kalender ? ", "j");
  ASSERT_TRUE(wait_shows(" Monat : 04 ")) << dump();
  enter_month("02", "1996");
  ASSERT_TRUE(wait_shows(" Kalenderart ")) << dump();
  EXPECT_EQ(row(23), centred(" Kalendertyp : Ganzer Monat wird mit  einer Zeile  gedruckt ! "));
  type("g");
  answer(" Ausstoßen ? ", "j");
  answer_key(" Weiterer Kalender ? ", "Esc");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(printed(), expected("february1996_swiss_laser.prn"));
}

TEST_F(CalendarPrintout, ThreeNoteMonthsBreakAfterTheSecondAndEjectTheThird) {
  use_settings(0, 60, 1, 1);
  start({}, {}, april_1993);
  type("D");
  type("n");
  ASSERT_TRUE(wait_shows("Notizkalender in Kurzform")) << dump();
  EXPECT_TRUE(shows(" 03.04.1993 "));
  EXPECT_TRUE(shows(" Monat (Ziffern = z.B.: 3)    : 04 ")) << dump();
  EXPECT_EQ(row(24), centred(" Verlassen des Editors mit CTRL Return         Abbruch mit ESC "));
  EXPECT_EQ(row(25), centred(" Es passen jeweils zwei Monate auf eine  DIN - A4  Seite  ! "));
  // A year before 1990 is out of range.
  keys({"Down"});
  type("1989");
  keys({"Ctrl+Return"});
  answer(" Bitte überprüfen ! ", "x");
  ASSERT_TRUE(wait_shows(" Jahr  (Ziffern = z.B.: 1993) : 1993 ")) << dump();
  keys({"Ctrl+Return"});
  ASSERT_TRUE(wait_shows(" Ja, Folgemonat drucken ")) << dump();
  EXPECT_TRUE(shows("  1. Monat ")) << dump();
  type("j");
  // After the second month the page is full: a form feed and the wait for a new sheet.
  ASSERT_TRUE(wait_shows(" Bitte eine neue Seite einlegen ! ")) << dump();
  EXPECT_TRUE(shows("  2. Monat ")) << dump();
  EXPECT_TRUE(wait_form_feeds(1));
  type(" ");
  answer(" Ja, Folgemonat drucken ", "j");
  ASSERT_TRUE(wait_shows("  3. Monat ")) << dump();
  answer(" Ja, Folgemonat drucken ", "n");
  answer(" Ja, weitere Ausgabe drucken ", "n");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(printed(), expected("notes1993_needle60.prn"));
}

TEST_F(CalendarPrintout, APrintCommandThatFailsIsReportedAtItsPrintout) {
  use_settings(0, 72, 1, 1);
  start({}, {"VUREDE_LPT1=|cat >/dev/null; exit 3"}, april_1993);
  type("D");
  type("n");
  ASSERT_TRUE(wait_shows("Notizkalender in Kurzform")) << dump();
  keys({"Ctrl+Return"});
  answer(" Ja, Folgemonat drucken ", "n");
  answer(" Ja, weitere Ausgabe drucken ", "n");
  ASSERT_TRUE(wait_shows("Fehlernummer :  25")) << dump();
}

}  // namespace
