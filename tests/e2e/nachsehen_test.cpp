// The help viewer end to end on the delivered help file: the start-up screen and its colours
// from "term.prt", links followed with RETURN and with the mouse, TAB back and forth, the search
// by the beginning of a name, scrolling with the bar, the end with the terminal given back, and
// vurede starting the viewer from its own program directory with F1.
#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>

#include "tests/e2e/vurede_support.h"

namespace {

namespace fs = std::filesystem;
using vurede_e2e::VuredeTest;

// The delivered file has the page width 70: the window spans columns 3 to 77, the text columns
// 5 to 74 on rows 8 to 18, the scroll bar column 76 on rows 8 to 21.
constexpr int text_left = 5;
constexpr int bar_column = 76;
const char index_title[] = "Inhalt der Hilfe zur Zeitplanordnerei";

class Nachsehen : public VuredeTest {
 protected:
  void open(std::vector<std::string> env = {}) {
    PtyOptions options;
    options.program = pty_built_program("programs/nachsehen");
    options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.directory = directory.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(wait_shows(index_title)) << dump();
  }

  // The title on row 6, without the blanks after it.
  std::string title() {
    const std::string row = text_at(6, 6, 70);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  bool wait_title(const std::string& utf8) {
    return pty_wait_for(*screen, [&] { return title() == cp437(utf8); }) &&
           pty_wait_quiet(*screen) && title() == cp437(utf8);
  }

  int attribute(int column, int row) { return pty_cell(*screen, column, row).attribute(); }

  void click(int column, int row) {
    pty_send(*screen, pty_mouse_button(0, column, row, true));
    pty_send(*screen, pty_mouse_button(0, column, row, false));
    pty_wait_quiet(*screen);
  }

  int thumb_row() {
    for (int row = 9; row <= 20; ++row) {
      if (text_at(bar_column, row, 1) == cp437("■")) return row;
    }
    return 0;
  }
};

TEST_F(Nachsehen, StartScreenAndIndexInTheColoursOfTheSettings) {
  open();
  // The delivered settings: palette 1, background 7F, status line 1F.
  EXPECT_EQ(text_at(1, 3, 80), std::string(80, cp437("░")[0]));
  EXPECT_EQ(attribute(1, 3), 0x7F);
  EXPECT_NE(pty_row_text(*screen, 1).find("Vallek Software"), std::string::npos);
  EXPECT_EQ(attribute(1, 1), 0x1F);
  std::string title_line =
      cp437("      {            Hilfesystem für die Zeitplanordnerei              }     ");
  title_line.resize(80, ' ');
  EXPECT_EQ(text_at(1, 2, 80), title_line);
  // The default outfit: frame 31, title 3F, text 30, highlight 34, link 31, selected link 17.
  EXPECT_EQ(text_at(3, 5, 2), cp437("╒═"));
  EXPECT_EQ(attribute(3, 5), 0x31);
  EXPECT_EQ(attribute(6, 6), 0x3F);
  EXPECT_EQ(attribute(text_left, 8), 0x30);
  EXPECT_EQ(text_at(text_left + 17, 8, 7), " Hilfe ") << "the switches are the word's blanks";
  EXPECT_EQ(attribute(text_left + 18, 8), 0x34);
  EXPECT_EQ(text_at(text_left + 3, 13, 7), "Vuredee");
  EXPECT_EQ(attribute(text_left + 3, 13), 0x17) << "the first link is selected";
  EXPECT_EQ(attribute(text_left + 3, 14), 0x31);
  EXPECT_EQ(text_at(1, 25, 80),
            cp437(" F1-Index   ↑↓ ◄--►-Wählen   ◄─╜-Weiter   TAB-Zurück   LEER-Suche   "
                  "ESC-Beenden "));
  EXPECT_EQ(attribute(2, 25), 0x34);
  EXPECT_EQ(attribute(1, 25), 0x31);
  EXPECT_EQ(text_at(52, 20, 5), "Index");
  EXPECT_EQ(text_at(bar_column, 8, 1), cp437("↑"));
  EXPECT_EQ(thumb_row(), 9);
}

TEST_F(Nachsehen, LinksByReturnAndByMouseTabBackAndForth) {
  open();
  keys({"Return"});
  ASSERT_TRUE(wait_title("Menü Vuredee")) << dump();
  keys({"Tab"});
  ASSERT_TRUE(wait_title(index_title)) << dump();
  keys({"Tab"});
  ASSERT_TRUE(wait_title("Menü Vuredee")) << dump();
  // Alt+F1 as xterm sends it: back like TAB.
  pty_send(*screen, "\x1b[1;3P");
  ASSERT_TRUE(wait_title(index_title)) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_title("Menü Vuredee")) << dump();
  keys({"F1"});
  ASSERT_TRUE(wait_title(index_title)) << dump();
  // A click on "File".
  click(text_left + 4, 14);
  ASSERT_TRUE(wait_title("Menü File")) << dump();
  keys({"Tab"});
  ASSERT_TRUE(wait_title(index_title)) << dump();
  EXPECT_EQ(attribute(text_left + 3, 14), 0x17) << "back with the link that was followed";
  // Down moves by the most links of one row: to the next row.
  keys({"Down", "Return"});
  ASSERT_TRUE(wait_title("Menü Drucken/Zeit")) << dump();
}

TEST_F(Nachsehen, SearchByTheBeginningOfAName) {
  open();
  type("o");
  ASSERT_TRUE(wait_shows("  Finde: o")) << dump();
  EXPECT_EQ(attribute(14, 22), 0x17);
  type("rd");
  keys({"Return"});
  ASSERT_TRUE(wait_title("Ordnen")) << dump();
  EXPECT_EQ(text_at(3, 22, 40), std::string(1, cp437("╘")[0]) + std::string(39, cp437("═")[0]))
      << "the frame is whole again";
  // Space: the exact name, "ü" found as the stored "Ü".
  type(" ");
  ASSERT_TRUE(wait_shows("  Suche: ")) << dump();
  type(cp437("menü ende"));
  keys({"Return"});
  ASSERT_TRUE(wait_title("Menü Ende")) << dump();
}

TEST_F(Nachsehen, ScrollALongTopicWithKeysAndTheBar) {
  open();
  // The index has 28 lines: M = 17.
  keys({"PgDn"});
  EXPECT_EQ(text_at(text_left, 8, 11), " Bedienung ");
  EXPECT_EQ(thumb_row(), 16) << dump();  // 11 * 100 / 17 = 64
  keys({"PgDn"});
  EXPECT_EQ(thumb_row(), 20);
  type("-");
  EXPECT_EQ(thumb_row(), 19);  // 16 * 100 / 17 = 94
  click(bar_column, 9);
  EXPECT_EQ(thumb_row(), 9);
  EXPECT_EQ(text_at(text_left, 8, 10), "Willkommen");
  click(bar_column, 21);  // the arrow down
  EXPECT_EQ(text_at(text_left, 8, 3), "mit");
  type("+");
  EXPECT_EQ(text_at(text_left, 8, 3), "der");
}

TEST_F(Nachsehen, EscEndsWithTheTerminalGivenBack) {
  open();
  EXPECT_EQ(pty_mouse_mode(*screen), 3);
  keys({"Esc"});
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(pty_mouse_mode(*screen), 0);
  EXPECT_FALSE(pty_altscreen(*screen));
  EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
}

TEST_F(Nachsehen, ColoursFromTheSettingsFileOrPalette1) {
  struct Case {
    const char* what;
    std::string settings;  // empty: no file
    int background;
    int status_line;
  };
  std::string own;
  for (int role = 1; role <= 12; ++role) own += std::to_string(role == 1 ? 0x4E : 0x2F) + "\r\n";
  const Case cases[] = {
      {"no settings file", "", 0x7F, 0x1F},
      {"an empty file", "\r\n", 0x7F, 0x1F},
      {"fewer than twelve numbers", "0\r\n0\r\n0\r\n", 0x7F, 0x1F},
      {"no settings file at all", "\"kein\",\"Text\"\r\n", 0x7F, 0x1F},
      {"own colours", own, 0x4E, 0x2F},
  };
  for (const auto& c : cases) {
    fs::remove(directory / "term.prt");
    if (!c.settings.empty()) vurede_e2e::write_file(directory / "term.prt", c.settings);
    open();
    EXPECT_EQ(attribute(1, 3), c.background) << c.what;
    EXPECT_EQ(attribute(1, 1), c.status_line) << c.what;
    EXPECT_EQ(attribute(3, 5), 0x31) << c.what << ": the help window keeps its outfit";
    screen.reset();
  }
}

TEST_F(Nachsehen, MonochromeOutfitWithoutColour) {
  open({"NO_COLOR=1"});
  EXPECT_EQ(text_at(3, 5, 1), cp437("╒"));
  const PtyCell selected = pty_cell(*screen, text_left + 3, 13);
  const PtyCell link = pty_cell(*screen, text_left + 3, 14);
  EXPECT_NE(selected.reverse, link.reverse) << "the selected link stands out:\n" << dump();
}

// A help file that cannot be shown: the viewer ends at once, gives the terminal back, names the
// file and the fault on the standard error and says so by its exit status; vurede, which starts
// it, shows what it found instead of nothing.
TEST_F(Nachsehen, AHelpFileThatCannotBeShownIsReported) {
  const fs::path prog = directory / "prog";
  fs::create_directory(prog);
  for (const char* file : {"vurede", "nachsehen"}) {
    fs::copy_file(pty_built_program(std::string("programs/") + file), prog / file);
  }
  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no file
    const char* fault;
  };
  const Case cases[] = {
      {"missing", nullptr, "fehlt"},
      {"damaged", "Hilfetexte fuer den Hilfebetrachter Ver 1.0\r\n",
       "ist beschädigt oder keine Hilfedatei"},
  };
  for (const Case& c : cases) {
    fs::remove(prog / "ter.hlp");
    if (c.bytes != nullptr) vurede_e2e::write_file(prog / "ter.hlp", c.bytes);
    PtyOptions options;
    options.program = (prog / "nachsehen").string();
    options.directory = directory.string();
    options.columns = 132;  // the line holds the whole path
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << c.what << ": " << status;
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen)) << c.what;
    EXPECT_TRUE(
        wait_shows("nachsehen: Die Hilfedatei " + (prog / "ter.hlp").string() + " " + c.fault))
        << c.what << "\n"
        << dump();

    start_copy(prog / "vurede");
    remember_main_screen();
    keys({"F1"});
    EXPECT_TRUE(wait_shows(std::string(" Die Hilfedatei ter.hlp ") + c.fault + " ! "))
        << c.what << "\n"
        << dump();
    keys({"Return"});
    EXPECT_TRUE(wait_main_menu()) << c.what << "\n" << dump();
    screen.reset();
  }
}

TEST_F(Nachsehen, VuredeStartsTheViewerFromItsProgramDirectory) {
  const fs::path prog = directory / "prog";
  fs::create_directory(prog);
  for (const char* file : {"vurede", "nachsehen", "ter.hlp"}) {
    fs::copy_file(pty_built_program(std::string("programs/") + file), prog / file);
  }
  start_copy(prog / "vurede");
  keys({"F1"});
  ASSERT_TRUE(wait_shows(index_title)) << dump();
  ASSERT_TRUE(wait_shows("Hilfesystem für die Zeitplanordnerei")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_EQ(pty_mouse_mode(*screen), 3) << "the mouse settings come back";
}

}  // namespace
