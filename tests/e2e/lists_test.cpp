// The appointment lists in vurede, end to end under a fixed clock (20.12.2026): the monitor list
// with its paging and its month list, whole printer lists compared byte for byte with the
// expected files of tests/e2e/fixtures/lists (written from the printer tables by
// make_expected.py there), the text destination, and printer faults during a list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

const fs::path fixtures = fs::path(VUREDE_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / "lists";

// The distributed settings with printer type and page length replaced (lines 15 and 21 of the
// file hold printer_settings 1 and 7).
std::string pad_right(const std::string& text, size_t n) {
  return text + std::string(n - text.size(), ' ');
}

class ListFlows : public vurede_e2e::VuredeTest {
 protected:
  fs::path port() { return directory / "lpt1.out"; }

  // Starts with the given printer, loads a data file of the fixtures and remembers that main
  // menu.
  void start_with(const std::string& data, int printer, int length, int records,
                  std::vector<std::string> env = {}) {
    vurede_e2e::write_file(directory / "term.prt",
                           vurede_e2e::settings_with_printer(printer, length));
    fs::copy_file(fixtures / data, directory / data);
    start({}, std::move(env));
    load_data("C:\\" + data, records);
    remember_main_screen();
  }

  // Sends the keys one step at a time, each after the text it answers has appeared.
  void answer(const std::vector<std::pair<std::string, std::vector<const char*>>>& steps) {
    for (const auto& [shown, names] : steps) {
      ASSERT_TRUE(wait_shows(shown)) << "waiting for \"" << shown << "\"\n" << dump();
      send_names(names);
    }
  }

  void expect_port(const std::string& fixture) {
    ASSERT_TRUE(wait_main_menu()) << dump();
    const std::string sent = vurede_e2e::read_file(port());
    const std::string expected = vurede_e2e::read_file(fixtures / fixture);
    EXPECT_EQ(sent.size(), expected.size());
    EXPECT_TRUE(sent == expected)
        << "first difference at byte "
        << std::mismatch(sent.begin(), sent.end(), expected.begin(), expected.end()).first -
               sent.begin();
  }
};

TEST_F(ListFlows, LaserRangeListOverAPageBreak) {
  start_with("many.dat", 1, 72, 60);
  send_names({"D"});
  answer({{"Druckerliste", {"d"}},
          {"1.Typ Drucker", {"Return"}},
          {"Listen  Kriterium", {"Return"}},
          {" von Nr.: ", {"Return"}},
          // The end field, preset with the record count: 53 instead.
          {" bis Nr.: ", {"5", "3", "Return"}},
          {" Bitte eine neue Seite einlegen ! ", {"x"}},
          {"Ausstoßen ?", {"Down", "Return"}},
          {" Bitte Taste !  Dateiende !! ", {"x"}}});
  expect_port("laser_range.prn");
}

// While a printer list prints, and at its wait for a new sheet, row 25 is the main screen's
// status line, not background.
TEST_F(ListFlows, MainStatusLineOnRow25DuringAPrinterList) {
  start_with("many.dat", 1, 72, 60);
  // The row beside the notice's lower frame, characters and colours.
  auto beside_notice = [this] {
    const std::string text = pty_row_text(*screen, 25);
    const std::string colours = pty_row_attributes(*screen, 25);
    return text.substr(0, 19) + text.substr(59) + "|" + colours.substr(0, 19 * 2) +
           colours.substr(59 * 2);
  };
  const std::string status_line = beside_notice();
  ASSERT_NE(pty_row_text(*screen, 25).find("Steuerung mit der Maus"), std::string::npos) << dump();
  send_names({"D"});
  answer({{"Druckerliste", {"d"}},
          {"1.Typ Drucker", {"Return"}},
          {"Listen  Kriterium", {"Return"}},
          {" von Nr.: ", {"Return"}},
          {" bis Nr.: ", {"Return"}}});
  ASSERT_TRUE(wait_shows(" Bitte eine neue Seite einlegen ! ")) << dump();
  EXPECT_EQ(beside_notice(), status_line) << dump();
  send_names({"x"});
  answer({{"Ausstoßen ?", {"Return"}}, {" Bitte Taste !  Dateiende !! ", {"x"}}});
  ASSERT_TRUE(wait_main_menu()) << dump();
}

TEST_F(ListFlows, NeedleListWithPageLength72BreaksWithAFormFeed) {
  start_with("many.dat", 0, 72, 60);
  send_names({"D"});
  answer({{"Druckerliste", {"d"}},
          {"1.Typ Drucker", {"Return"}},
          {"Listen  Kriterium", {"Return"}},
          {" von Nr.: ", {"Return"}},
          {" bis Nr.: ", {"Return"}},
          {"Ausstoßen ?", {"Return"}},
          {" Bitte Taste !  Dateiende !! ", {"x"}}});
  expect_port("needle72_range.prn");
}

TEST_F(ListFlows, MonthListOfMarchTakesThe3AndThe103) {
  start_with("march.dat", 0, 72, 6);
  send_names({"D"});
  answer({{"Druckerliste", {"d"}},
          {"3. Liste", {"Down", "Down", "Return"}},
          // Preset with the current month; 13 brings the box back with it.
          {"Ziffer(n) :", {"1", "3", "Return"}},
          {"Ziffer(n) :", {"3", "Return"}},
          {"Ausstoßen ?", {"Down", "Return"}},
          {" Bitte Taste !  Dateiende !! ", {"x"}}});
  expect_port("needle72_march.prn");
}

TEST_F(ListFlows, MarkedListInNormalPitchWithoutEject) {
  start_with("marked.dat", 0, 60, 6);
  send_names({"D"});
  answer({{"Druckerliste", {"d"}},
          {"1.Typ Drucker", {"Return"}},
          {"Markierte Datensätze", {"Down", "Return"}},
          {" Bitte Taste !  Dateiende !! ", {"x"}}});
  expect_port("needle60_marked.prn");
}

TEST_F(ListFlows, TextDestinationGetsTheListAsUtf8) {
  start_with("marked.dat", 0, 60, 6, {"VUREDE_LPT1=text:" + port().string()});
  send_names({"D"});
  answer({{"Druckerliste", {"d"}},
          {"1.Typ Drucker", {"Return"}},
          {"Markierte Datensätze", {"Down", "Return"}},
          {" Bitte Taste !  Dateiende !! ", {"x"}}});
  expect_port("needle60_marked.txt");
}

TEST_F(ListFlows, MonitorPagesBy21AndKeepsItsHeading) {
  start_with("many.dat", 0, 72, 60);
  send_names({"V"});
  answer({{"Monitorliste", {"m"}},
          {"1.Typ Monitor", {"Return"}},
          {"Listen  Kriterium", {"Return"}},
          {" von Nr.: ", {"Return"}},
          {" bis Nr.: ", {"Return"}}});
  ASSERT_TRUE(wait_shows("Weiter mit > RETURN <    Abbruch mit > ESC <")) << dump();
  EXPECT_EQ(text_at(1, 1, 29), cp437(" Nr.  Tag Monat  Einträge(1) "));
  EXPECT_EQ(pty_cell(*screen, 1, 1).attribute(), 31) << "role 2 of the distributed settings";
  EXPECT_EQ(text_at(1, 3, 80), "   1. 02  02 , Termin 1" + std::string(23, ' ') + ", " +
                                   cp437("Zahnärztin") + std::string(22, ' '));
  EXPECT_EQ(text_at(1, 23, 24), "  21. 22  10 , Termin 21");
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  22. 23  11 , Termin 22")) << dump();
  EXPECT_EQ(text_at(1, 3, 24), "  22. 23  11 , Termin 22");
  EXPECT_EQ(text_at(1, 1, 28), cp437(" Nr.  Tag Monat  Einträge(1)"));
  // ESC ends the list at the next prompt with the end message.
  ASSERT_TRUE(wait_shows("Weiter mit > RETURN <")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Bitte Taste !  Dateiende !! ")) << dump();
  EXPECT_FALSE(shows("  43. "));
  send_names({"x"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_FALSE(fs::exists(port()));
}

TEST_F(ListFlows, MonitorMonthList) {
  start_with("march.dat", 0, 72, 6);
  send_names({"V"});
  answer({{"Monitorliste", {"m"}},
          {"3. Liste", {"Down", "Down", "Return"}},
          {"Ziffer(n) :", {"3", "Return"}},
          {" Bitte Taste !  Dateiende !! ", {}}});
  EXPECT_EQ(text_at(1, 1, 80),
            pad_right(cp437(" Nr.  Tag Monat  Einträge(1)     Monatsliste :  3. Monat "), 80));
  EXPECT_EQ(text_at(1, 3, 80), "   1. 05  3  , Zahnarzt" + std::string(23, ' ') + ", " +
                                   cp437("Dr. Müller") + std::string(22, ' '));
  EXPECT_EQ(text_at(1, 4, 25), "   3. 07  10 , Monat 103 ");
  EXPECT_EQ(text_at(1, 5, 25), "   5. 09  03 , Friseur   ");
  send_names({"x"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  // A month without records: the one-second notice, then the main menu.
  send_names({"V"});
  answer({{"Monitorliste", {"m"}},
          {"3. Liste", {"Down", "Down", "Return"}},
          {"Ziffer(n) :", {"8", "Return"}}});
  EXPECT_TRUE(wait_shows("Bitte Achtung !     Monat nicht vorhanden !")) << dump();
  ASSERT_TRUE(wait_main_menu()) << dump();
}

TEST_F(ListFlows, PrinterFaultsEndTheListAtTheErrorHandler) {
  struct Case {
    std::string destination;
    std::string number;
    std::string text;
  } cases[] = {
      {"/nonexistent/lpt1.out", "57", " Angegebene Datei wurde nicht gefunden bzw. Drucker"},
      {"|exit 3", "25", " Schnittstellenfehler ! Drucker oder Maus"},
      {"/dev/full", "61", " Ihr Datenträger ist voll ! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    TearDown();
    SetUp();
    start_with("marked.dat", 0, 60, 6, {"VUREDE_LPT1=" + c.destination});
    send_names({"D"});
    answer({{"Druckerliste", {"d"}},
            {"1.Typ Drucker", {"Return"}},
            {"Markierte Datensätze", {"Down", "Return"}},
            {" Fehlernummer :  " + c.number, {}}});
    EXPECT_TRUE(shows(c.text)) << dump();
    send_names({"x"});
    ASSERT_TRUE(wait_main_menu()) << dump();
  }
}

}  // namespace
