// The main program end to end: the title screen, the main screen cell by cell, the function keys
// and the whole dispatch table, the error handler and the start-up switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <sys/wait.h>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::VuredeTest;
namespace fs = std::filesystem;

// Attribute text of a row as pty_row_attributes gives it, from runs of (count, attribute).
std::string attribute_runs(std::initializer_list<std::pair<int, int>> runs) {
  std::string out;
  char cell[3];
  for (const auto& [count, attribute] : runs) {
    std::snprintf(cell, sizeof cell, "%02X", attribute);
    for (int i = 0; i < count; ++i) out += cell;
  }
  return out;
}

std::string repeat(const std::string& utf8, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += cp437(utf8);
  return out;
}

const std::string shade = cp437("▓");

TEST_F(VuredeTest, TitleScreenThenTheKeyPrompt) {
  launch();
  ASSERT_TRUE(wait_shows("  Z E I T P L A N O R D N E R E I  ")) << dump();
  const auto shown = std::chrono::steady_clock::now();
  PtyScreen& s = *screen;
  // Palette 1 of the delivered settings: background 7F, status 1F, window frame 1F, inside 70.
  EXPECT_EQ(pty_row_attributes(s, 1), attribute_runs({{80, 0x1F}}));
  EXPECT_NE(pty_row_text(s, 1).find("     Version  5.0      "), std::string::npos);
  EXPECT_EQ(pty_row_text(s, 4),
            repeat("▓", 3) + cp437("╓") + repeat("─", 72) + cp437("╖") + repeat("▓", 3));
  EXPECT_EQ(pty_row_attributes(s, 4), attribute_runs({{3, 0x7F}, {74, 0x1F}, {3, 0x7F}}));
  EXPECT_EQ(pty_row_text(s, 10).substr(3, 1), cp437("╙"));
  for (int row : {6, 8}) {
    const std::string text = pty_row_text(s, row);
    const size_t at = text.find("  Z E I T P L A N O R D N E R E I  ");
    ASSERT_NE(at, std::string::npos) << "row " << row;
    EXPECT_EQ(text.substr(3, 1), cp437("║"));
    EXPECT_EQ(text.substr(76, 1), cp437("║"));
    EXPECT_EQ(pty_cell(s, static_cast<int>(at) + 3, row).attribute(), 0x1F)
        << "the product name in role 4";
    EXPECT_EQ(pty_cell(s, 6, row).attribute(), 0x70) << "the window inside in role 11";
  }
  EXPECT_EQ(pty_cell(s, 40, 12).cp437, static_cast<unsigned char>(shade[0]));
  EXPECT_EQ(pty_cell(s, 40, 12).attribute(), 0x7F);
  EXPECT_FALSE(shows("Zur Weitergabe"));

  ASSERT_TRUE(wait_shows(" Zur Weitergabe an das Hauptmenü bitte eine Taste drücken ! ", 6000))
      << dump();
  const double paused =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
  EXPECT_GT(paused, 2.5) << "the title stands three seconds before the prompt";
  EXPECT_EQ(pty_row_attributes(s, 25), attribute_runs({{80, 0x1F}}));
  pty_send(s, "x");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
}

TEST_F(VuredeTest, MainScreenCellByCell) {
  start();
  PtyScreen& s = *screen;
  EXPECT_EQ(pty_row_text(s, 1),
            cp437("┌") + repeat("─", 30) + " Vallek Software " + repeat("─", 31) + cp437("┐"));
  EXPECT_EQ(pty_row_attributes(s, 1), attribute_runs({{80, 0x3F}}));
  const std::string bar =
      "     Vuredee        File      Drucken/Zeit          Parameter        Ende   ";
  EXPECT_EQ(pty_row_text(s, 2), cp437("│") + bar + std::string(78 - bar.size(), ' ') + cp437("│"));
  // Bar in role 5, the open title with a blank either side in role 9.
  EXPECT_EQ(pty_row_attributes(s, 2),
            attribute_runs({{1, 0x3F}, {4, 0x1F}, {9, 0x31}, {65, 0x1F}, {1, 0x3F}}));
  // The pull-down of "Vuredee": column 3, 19 wide, style 3, item 1 selected.
  EXPECT_EQ(pty_row_text(s, 3),
            cp437("└─┌") + repeat("─", 17) + cp437("┐") + repeat("─", 58) + cp437("┘"));
  struct Item {
    int row;
    std::string text;
  } items[] = {
      {4, "  Eintragen  F2  "}, {5, cp437("  Verändern  F3  ")}, {6, "  Tag/Monat F10  "},
      {7, "  Suchen         "}, {9, "  Monitorliste   "},        {10, "  Ordnen         "},
  };
  for (const Item& item : items) {
    EXPECT_EQ(pty_row_text(s, item.row).substr(2, 19), cp437("│") + item.text + cp437("│"))
        << "row " << item.row;
    const std::string attributes = pty_row_attributes(s, item.row).substr(4, 38);
    if (item.row == 4) {
      EXPECT_EQ(attributes, attribute_runs({{1, 0x3F}, {17, 0x1F}, {1, 0x3F}}));
    } else {
      // Items in role 7, the hotkey letter in role 8.
      EXPECT_EQ(attributes,
                attribute_runs({{1, 0x3F}, {2, 0x31}, {1, 0x1F}, {14, 0x31}, {1, 0x3F}}))
          << "row " << item.row;
    }
  }
  EXPECT_EQ(pty_row_text(s, 8).substr(2, 19), cp437("├") + repeat("─", 17) + cp437("┤"));
  EXPECT_EQ(pty_row_text(s, 11).substr(2, 19), cp437("└") + repeat("─", 17) + cp437("┘"));

  // The information window: 30 x 10 at (28, 14), style 4, frame role 10, inside role 11.
  EXPECT_EQ(pty_row_text(s, 14), repeat("▓", 27) + cp437("╔") + repeat("═", 5) +
                                     " Programm - Info " + repeat("═", 6) + cp437("╗") +
                                     repeat("▓", 23));
  EXPECT_EQ(pty_row_attributes(s, 14), attribute_runs({{27, 0x7F}, {30, 0x1F}, {23, 0x7F}}));
  struct Line {
    int row;
    std::string text;
  } lines[] = {
      {15, " Uhrzeit  : 10:00:0"},      {16, " Datum    : 20.12.2026  "},
      {17, " Anzahl   :  366 - 0    "}, {18, " Restzahl :  366        "},
      {19, " Uhrzeit  : 10:00:0"},      {20, " Suchen-Nr:  0          "},
      {21, " Drucker  : LPT1:       "}, {22, " Dateiname: vurede      "},
  };
  for (const Line& line : lines) {
    const std::string row = pty_row_text(s, line.row);
    EXPECT_EQ(row.substr(0, 30), repeat("▓", 27) + cp437("║") + "  ") << "row " << line.row;
    EXPECT_EQ(row.substr(30, line.text.size()), line.text) << "row " << line.row;
    EXPECT_EQ(row.substr(54, 3), "  " + cp437("║")) << "row " << line.row;
    EXPECT_EQ(pty_row_attributes(s, line.row).substr(0, 114),
              attribute_runs({{27, 0x7F}, {1, 0x1F}, {28, 0x70}, {1, 0x1F}}))
        << "row " << line.row;
  }
  EXPECT_EQ(pty_row_text(s, 15).substr(43, 8), pty_row_text(s, 19).substr(43, 8));
  EXPECT_EQ(pty_row_text(s, 23).substr(27, 30), cp437("╚") + repeat("═", 28) + cp437("╝"));

  EXPECT_EQ(pty_row_text(s, 25),
            " Steuerung mit der Maus, l.Taste = return  r.Taste = esc  oder den Cursortasten ");
  EXPECT_EQ(pty_row_attributes(s, 25), attribute_runs({{80, 0x1F}}));
  EXPECT_EQ(pty_row_text(s, 13), repeat("▓", 80));
  EXPECT_EQ(pty_row_attributes(s, 13).substr(0, 40), attribute_runs({{20, 0x7F}}));
}

// What a key or menu item leads to, and the keys that lead back to the main menu.
struct Reach {
  std::vector<const char*> go;  // key names; single characters are typed as they are
  std::string shown;            // UTF-8, "" for a command that returns at once
  std::vector<const char*> back;
};

TEST_F(VuredeTest, FunctionKeysReachTheirCommands) {
  start();
  const Reach cases[] = {
      {{"F2"}, " Vuredeeingabe ", {"Esc"}},
      {{"F3"}, " Keine Daten vorhanden ! ", {"x"}},   // Verändern, empty book
      {{"F10"}, " Keine Daten vorhanden ! ", {"x"}},  // Tag/Monat, not the clock
      {{"F4"}, " Keine Daten vorhanden ! ", {"x"}},   // Speichern Datei
      {{"F5"}, "Sie erreichen die Dateiselektionsmaske", {"Esc"}},
      {{"F6"}, "Pfad oder Laufwerk bestimmen", {"Esc"}},
      {{"F9"}, " Keine Daten vorhanden ! ", {"x"}},  // Speicher löschen
      {{"Esc"}, " Programmende ", {"z"}},
      {{"Alt+X"}, " Ende des Programmes mit Druckerreset ", {"Esc"}},
      {{"F8"}, " Vuredekalender drucken ! ", {"Esc"}},
  };
  for (const Reach& c : cases) {
    SCOPED_TRACE(c.go.front());
    send_names(c.go);
    if (!c.shown.empty()) {
      ASSERT_TRUE(wait_shows(c.shown)) << dump();
      EXPECT_FALSE(at_main_menu());
      leave(c.back);
    }
    ASSERT_TRUE(wait_main_menu()) << dump();
  }
  // With a record in the book the same keys open their dialogs.
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  const Reach with_records[] = {
      {{"F10"}, " Suchen Tag / Monat ", {"Esc", "Esc"}},
      {{"F3"}, "[F4 Alle Datensätze anzeigen]", {"Esc", "Esc"}},
      {{"F4"}, " Daten speichern : ", {"Esc"}},
      {{"F9"}, " Speicher ", {"n"}},
  };
  for (const Reach& c : with_records) {
    SCOPED_TRACE(std::string("with a record: ") + c.go.front());
    send_names(c.go);
    ASSERT_TRUE(wait_shows(c.shown)) << dump();
    leave(c.back);
    ASSERT_TRUE(wait_main_menu()) << dump();
  }
  // F7 writes the settings file anew.
  fs::remove(directory / "term.prt");
  keys({"F7"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "term.prt"),
            vurede_e2e::read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt"));
}

TEST_F(VuredeTest, EveryItemOfTheMenusReachesItsCommand) {
  // The interpreter of "Ins Dos gehen" ends at once here; its screen has a test of its own.
  start({}, {"COMSPEC=/bin/true"});
  const Reach cases[] = {
      {{"V", "Return"}, " Vuredeeingabe ", {"Esc"}},
      {{"V", "Down", "Return"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"V", "Down", "Down", "Return"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"V", "Down", "Down", "Down", "Return"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"V", "m"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"V", "o"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"F", "Return"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"F", "l"}, "Sie erreichen die Dateiselektionsmaske", {"Esc"}},
      {{"F", "d"}, " Direktory einlesen : ", {"Esc"}},
      {{"F", "p"}, "Pfad oder Laufwerk bestimmen", {"Esc"}},
      {{"F", "Down", "Down", "Down", "Down", "Return"}, " Aktuell : C ", {"Esc"}},
      {{"F", "s"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"D", "Return"}, " Vuredekalender drucken ! ", {"Esc"}},
      {{"D", "n"}, "Notizkalender in Kurzform", {"Esc"}},
      {{"D", "w"}, "Wochentag ermitteln", {"Esc", "Esc"}},
      {{"D", "e"}, "Ewiger Kalender", {"Esc", "Esc"}},
      {{"D", "u"}, " Uhrzeit : ", {"Esc"}},
      {{"D", "d"}, " Keine Daten vorhanden ! ", {"x"}},
      {{"P", "Return"}, "", {}},  // Speichern Parameter: writes term.prt
      {{"P", "l"}, "", {}},       // Laden Parameter: reads it back
      {{"P", "p"}, " Vurede Programmdaten ", {"x"}},
      {{"P", "i"}, "", {}},  // Ins Dos gehen with an interpreter that ends at once
      {{"E", "Return"}, " Programmende ", {"z"}},
      // Install: there is no "inst.chn" beside the program in the build tree.
      {{"E", "i"}, "Fehlernummer :  53", {"x"}},
  };
  for (const Reach& c : cases) {
    SCOPED_TRACE(std::string(c.go[0]) + " " + c.go[1] + " " + std::to_string(c.go.size()));
    send_names(c.go);
    if (!c.shown.empty()) {
      ASSERT_TRUE(wait_shows(c.shown)) << dump();
      leave(c.back);
    }
    ASSERT_TRUE(wait_main_menu()) << dump();
  }
}

TEST_F(VuredeTest, AbsentDriveGivesError71AndTheMainMenu) {
  start();
  // The path dialog, changed to the empty drive A:.
  keys({"F6"});
  type("A:\\");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Diskette einlegen oder Klappe geöffnet ! ")) << dump();
  PtyScreen& s = *screen;
  EXPECT_EQ(text_at(31, 9, 19), " Fehlernummer :  71");
  EXPECT_EQ(pty_cell(s, 31, 9).attribute(), 0x9C) << "role 12";
  EXPECT_EQ(pty_cell(s, 20, 7).attribute(), 0x9C);
  EXPECT_EQ(text_at(20, 7, 41), " Achtung -->   F E H L E R   <-- Achtung ");
  EXPECT_TRUE(shows(" { Mögliche Beschreibung des Fehlers } "));
  EXPECT_TRUE(shows("Bitte mit einer Taste zurück ins Hauptmenü !!"));
  EXPECT_TRUE(shows("Plane & Stunde"));
  pty_send(s, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();
}

TEST_F(VuredeTest, LoadingFromTheAbsentDriveA) {
  // Settings whose data path is the floppy drive.
  std::string settings = vurede_e2e::read_file(directory / "term.prt");
  const std::string from = "\"vurede\",1,30,20,\"C:\"";
  settings.replace(settings.find(from), from.size(), "\"vurede\",1,30,20,\"A:\"");
  vurede_e2e::write_file(directory / "term.prt", settings);
  start();
  keys({"F5"});
  ASSERT_TRUE(wait_shows(" Diskette einlegen oder Klappe geöffnet ! ")) << dump();
  EXPECT_EQ(text_at(31, 9, 19), " Fehlernummer :  71");
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();
}

TEST_F(VuredeTest, MissingSettingsFileIsError53InThePaletteOfThePlainStart) {
  fs::remove(directory / "term.prt");
  launch();
  ASSERT_TRUE(
      wait_shows(" Angegebene Datei wurde nicht gefunden bzw. Drucker nicht eingeschaltet ! "))
      << dump();
  PtyScreen& s = *screen;
  EXPECT_EQ(text_at(31, 9, 19), " Fehlernummer :  53");
  EXPECT_EQ(pty_cell(s, 31, 9).attribute(), 0x9C);
  EXPECT_EQ(pty_cell(s, 40, 12).attribute(), 0x7F);
  pty_send(s, "x");
  // No title screen: the main menu follows at once, in palette 1.
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_FALSE(shows("Z E I T P L A N"));
  EXPECT_EQ(pty_cell(s, 40, 12).attribute(), 0x7F);
  EXPECT_EQ(pty_cell(s, 31, 17).attribute(), 0x70);
  EXPECT_EQ(text_at(31, 21, 24), " Drucker  :             ");
}

TEST_F(VuredeTest, BrokenSettingsFileShowsTheErrorOfTheRead) {
  vurede_e2e::write_file(directory / "term.prt", "127\r\n31\r\n");
  launch();
  ASSERT_TRUE(wait_shows("Fehlernummer :  62")) << dump();
  EXPECT_EQ(pty_cell(*screen, 40, 12).attribute(), 0x7F);
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
}

// An empty settings file changes nothing, but nothing has set the colours yet either: the start
// is in palette 1, as with a missing file, not black on black.
TEST_F(VuredeTest, EmptySettingsFileStartsInPalette1) {
  for (const char* bytes : {"", "\r\n  \r\n"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    vurede_e2e::write_file(directory / "term.prt", bytes);
    start();
    EXPECT_EQ(pty_cell(*screen, 40, 12).attribute(), 0x7F) << dump();
    EXPECT_EQ(pty_cell(*screen, 31, 17).attribute(), 0x70);
    screen.reset();
  }
}

TEST_F(VuredeTest, SwitchesChooseThePaletteAndTheMouse) {
  struct Case {
    std::vector<std::string> args;
    int background;  // role 1 of the palette in effect
    int mouse_mode;  // the delivered settings have the mouse on
  } cases[] = {
      {{}, 0x7F, 3},     {{"/m"}, 0x09, 3},  {{"/m", "/f"}, 0x7F, 3},
      {{"/M"}, 0x7F, 3}, {{"/nm"}, 0x7F, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE("command line: " + line);
    start(c.args);
    EXPECT_EQ(pty_cell(*screen, 40, 12).attribute(), c.background);
    EXPECT_EQ(pty_mouse_mode(*screen), c.mouse_mode);
    screen.reset();
  }
}

// With the mouse off by the setting or by "/nm", the terminal is never asked to report it, not
// even for a moment at start or in the load dialog of "/a": its own selection keeps working.
TEST_F(VuredeTest, MouseOffIsNeverSwitchedOn) {
  const std::string mouse_on = "\x1b[?1003h";
  const std::string delivered = vurede_e2e::read_file(directory / "term.prt");
  std::string without_mouse = delivered;
  const std::string from = "\"vurede\",1,30,20,";
  without_mouse.replace(without_mouse.find(from), from.size(), "\"vurede\",0,30,20,");
  struct Case {
    std::vector<std::string> args;
    bool setting_on;
    bool reported;
  } cases[] = {
      {{"/nm"}, true, false}, {{}, false, false}, {{"/a", "/nm"}, true, false},
      {{"/a"}, false, false}, {{}, true, true},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE("command line: " + line + (c.setting_on ? "mouse setting 1" : "mouse setting 0"));
    vurede_e2e::write_file(directory / "term.prt", c.setting_on ? delivered : without_mouse);
    launch(c.args);
    if (std::find(c.args.begin(), c.args.end(), "/a") != c.args.end()) {
      ASSERT_TRUE(wait_shows("Sie erreichen die Dateiselektionsmaske")) << dump();
      EXPECT_TRUE(pty_output_log(*screen).find(mouse_on) == std::string::npos)
          << "mouse reporting asked for in the dialog";
      keys({"Esc"});
    }
    ASSERT_TRUE(wait_shows("Zur Weitergabe", 10000)) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
    EXPECT_EQ(pty_output_log(*screen).find(mouse_on) != std::string::npos, c.reported);
    EXPECT_EQ(pty_mouse_mode(*screen), c.reported ? 3 : 0);
    screen.reset();
  }
}

TEST_F(VuredeTest, SwitchAOpensTheLoadDialogBeforeTheTitle) {
  vurede_e2e::write_file(directory / "plan.dat",
                         "\"05\",\"12\",\"Zahnarzt\",\"\",\"\",\"\"\r\n\"\"\r\n");
  launch({"/a"});
  ASSERT_TRUE(wait_shows("Sie erreichen die Dateiselektionsmaske")) << dump();
  EXPECT_FALSE(shows("Z E I T P L A N"));
  type("p");  // the first entry beginning with p
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  Z E I T P L A N O R D N E R E I  ")) << dump();
  ASSERT_TRUE(wait_shows("Zur Weitergabe", 6000)) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_TRUE(shows(" Anzahl   :  366 - 1 "));
  EXPECT_TRUE(shows(" Dateiname: plan "));
}

TEST_F(VuredeTest, SwitchACancelledGoesOnWithTheTitle) {
  launch({"/a"});
  ASSERT_TRUE(wait_shows("Sie erreichen die Dateiselektionsmaske")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows("  Z E I T P L A N O R D N E R E I  ")) << dump();
}

TEST_F(VuredeTest, UnusableTerminalIsRefusedWithItsMessage) {
  launch({}, {"TERM=dumb"});
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(pty_output_log(*screen).find("TERM=dumb"), std::string::npos)
      << pty_output_log(*screen);
  EXPECT_FALSE(pty_altscreen(*screen));
}

}  // namespace
