// The installer end to end, from a distribution laid out by tools/make-dist (what `make dist`
// runs) into a temporary home that is drive C:: the hardware window, the form, the directory,
// the copy, the start hint, the unpacking and vurede on its title screen; the old version in an
// existing directory; a program directory name that would reach elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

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

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

class InstallerTest : public ::testing::Test {
 protected:
  fs::path base, home, dist;
  PtyHandle screen;

  void SetUp() override {
    char pattern[] = "/tmp/installer-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = fs::canonical(pattern);
    home = base / "home";
    dist = base / "disk";
    fs::create_directories(home);
    const std::string command = std::string(VUREDE_SOURCE_DIR) + "/tools/make-dist '" +
                                VUREDE_BINARY_DIR + "' '" + dist.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void TearDown() override {
    screen.reset();
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  // Starts the installer in the distribution directory, with C: the temporary home.
  void launch(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
    PtyOptions options;
    options.program = (dist / "install").string();
    options.args = std::move(args);
    options.env = {"HOME=" + home.string(), "VUREDE_DRIVE_C=" + home.string(),
                   "VUREDE_LPT1=" + (base / "lpt1.out").string()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.directory = dist.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
  }

  bool wait_shows(const std::string& utf8, int timeout_ms = 5000) {
    return pty_wait_text(*screen, cp437(utf8), timeout_ms);
  }
  bool shows(const std::string& utf8) { return pty_screen_contains(*screen, cp437(utf8)); }
  std::string dump() { return pty_screen_dump(*screen); }
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      pty_send(*screen, pty_key(name));
      pty_wait_quiet(*screen, 100);
    }
  }
  std::string text_at(int column, int row, int count) {
    return pty_row_text(*screen, row)
        .substr(static_cast<size_t>(column - 1), static_cast<size_t>(count));
  }

  // Past the hardware window to the installation form.
  void to_form() {
    ASSERT_TRUE(wait_shows(" Hardwareinformationen ")) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(wait_shows(" Quellaufwerk   : ")) << dump();
  }

  // ESC at the closing confirmations, then the two closing keys; the installer ends.
  void close_installer() {
    ASSERT_TRUE(wait_shows(" {  Installation beendet  } ")) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(wait_shows("Vallek Software")) << dump();
    pty_send(*screen, " ");
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
  }
};

TEST_F(InstallerTest, FromTheDistributionToVuredeOnItsTitleScreen) {
  const std::vector<std::string> delivered = {"install", "info", "termpack", "LIESMICH"};
  for (const std::string& name : delivered) ASSERT_TRUE(fs::exists(dist / name)) << name;
  launch();
  to_form();
  PtyScreen& s = *screen;
  // Palette 1: background 7F, the fields in role 2 (1F), the window in 1F and 70.
  // The distribution lies in /tmp, on drive D: (the root of the file system).
  EXPECT_EQ(text_at(25, 10, 20), cp437(" Quellaufwerk   : d:"));
  EXPECT_EQ(text_at(25, 11, 20), cp437(" Ziellaufwerk   : c:"));
  EXPECT_EQ(text_at(25, 12, 26), cp437(" Pfad           : vurede  "));
  EXPECT_EQ(pty_cell(s, 43, 12).attribute(), 0x1F);
  EXPECT_EQ(pty_cell(s, 1, 3).attribute(), 0x7F);
  EXPECT_NE(pty_row_text(s, 5).find(cp437("≡    Installation    ≡")), std::string::npos);
  EXPECT_TRUE(
      shows(" Bestätigen Sie die Eingaben { Return bzw. Enter }     Verlassen mit { ESC } !"));
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Zielpfad anlegen ")) << dump();
  EXPECT_TRUE(shows(" Laufwerk/Pfad : c:\\vurede "));
  EXPECT_TRUE(shows(" Zielverzeichnis wird auf Laufwerk { c: } angelegt."));
  EXPECT_TRUE(shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede "));
  EXPECT_TRUE(fs::is_directory(home / "vurede"));
  EXPECT_TRUE(fs::is_empty(home / "vurede"));
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  // The copy showed its count and each name as it went.
  const std::string log = pty_output_log(s);
  EXPECT_NE(log.find("Dateienzahl auf der Lieferdiskette :  4 "), std::string::npos);
  for (const char* name : {"INSTALL", "INFO", "TERMPACK", "LIESMICH"}) {
    EXPECT_NE(log.find(name), std::string::npos) << name;
  }
  for (const std::string& name : delivered) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(read_file(home / "vurede" / lower), read_file(dist / name)) << name;
  }
  EXPECT_TRUE(shows(" Sie finden das Programm in Zukunft in : "));
  EXPECT_TRUE(shows(" c:\\vurede "));
  EXPECT_TRUE(shows(" Starten Sie das Programm mit der Eingabe von : "));
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  Z E I T P L A N O R D N E R E I  ", 10000)) << dump();
  for (const char* name : {"vurede", "term.prt"}) {
    EXPECT_TRUE(fs::exists(home / "vurede" / name)) << name;
  }
  EXPECT_EQ(read_file(home / "vurede" / "term.prt"),
            read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt"));
  // vurede runs in the program directory; its end leads to the installer's closing.
  ASSERT_TRUE(wait_shows("Zur Weitergabe", 6000)) << dump();
  pty_send(s, " ");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Programmende ")) << dump();
  keys({"Down", "Return"});
  ASSERT_TRUE(wait_shows(" Bis zum nächsten Mal !! ")) << dump();
  pty_send(s, " ");
  close_installer();
}

TEST_F(InstallerTest, AnOldVersionLosesOnlyThePlainFilesInside) {
  const fs::path old_dir = home / "vurede";
  fs::create_directories(old_dir / "daten");
  write_file(old_dir / "vurede", "old program");
  write_file(old_dir / "alt.dat", "old data");
  write_file(old_dir / "daten" / "termine.dat", "kept");
  write_file(base / "outside.txt", "outside");
  fs::create_symlink(base / "outside.txt", old_dir / "extern");
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Verzeichnis vorhanden - eventuell alte Version vorhanden   ! "))
      << dump();
  EXPECT_TRUE(shows(" Installation wird unterbrochen, um alte Version zu löschen.  "));
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Alte Programm - Files löschen  ")) << dump();
  EXPECT_TRUE(shows(" Installation abbrechen         "));
  EXPECT_EQ(read_file(old_dir / "vurede"), "old program") << "nothing goes before the choice";
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  Weiter mit { return }  Abbruch mit { ESC }  ")) << dump();
  EXPECT_FALSE(fs::exists(old_dir / "vurede"));
  EXPECT_FALSE(fs::exists(old_dir / "alt.dat"));
  EXPECT_TRUE(fs::is_symlink(old_dir / "extern"));
  EXPECT_EQ(read_file(base / "outside.txt"), "outside");
  EXPECT_EQ(read_file(old_dir / "daten" / "termine.dat"), "kept");
  keys({"Esc"});
  close_installer();
}

TEST_F(InstallerTest, AnEmptyOldDirectoryIsReportedAndTheCopyGoesOn) {
  fs::create_directories(home / "vurede");
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Verzeichnis vorhanden")) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Alte Programm - Files löschen  ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Verzeichnis leer - keine Dateien vorhanden   ! ")) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  EXPECT_TRUE(fs::exists(home / "vurede" / "termpack"));
  keys({"Esc"});
  close_installer();
}

// "Pfad" names a directory under the root that may be emptied later: anything but one plain
// directory name is error 64 in the installer's error window, and the form comes again.
TEST_F(InstallerTest, APathThatWouldReachElsewhereIsError64AndTheFormAgain) {
  write_file(home / "brief.txt", "the user's own file");
  fs::create_directories(base / "b");
  launch({"b:", "d:", "c:"}, {"VUREDE_DRIVE_B=" + (base / "b").string()});
  to_form();
  EXPECT_EQ(text_at(25, 10, 20), cp437(" Quellaufwerk   : b:"));
  EXPECT_EQ(text_at(25, 11, 20), cp437(" Ziellaufwerk   : d:"));
  keys({"Down", "Down", "End"});
  for (int i = 0; i < 8; ++i) keys({"Backspace"});
  pty_send(*screen, "..");
  pty_wait_quiet(*screen);
  EXPECT_EQ(text_at(43, 12, 8), "..      ");
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Fehlernummer :  64")) << dump();
  EXPECT_TRUE(shows(" Ihr Dateiname ist nicht zulässig ! "));
  EXPECT_NE(pty_row_text(*screen, 1).find("   Vallek Software   Installationsprogramm    "),
            std::string::npos)
      << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Pfad           : ..")) << dump();
  EXPECT_TRUE(shows(" Quellaufwerk   : b:"));
  EXPECT_EQ(read_file(home / "brief.txt"), "the user's own file");
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

// A "termpack" that is there but does not unpack (here the bare unpacking program, with no
// archive attached) is a failure of the installation: the error window, the form again, and no
// vurede started or "Installation beendet" shown.
TEST_F(InstallerTest, AnArchiveThatDoesNotUnpackGoesToTheErrorWindow) {
  fs::copy_file(fs::path(VUREDE_BINARY_DIR) / "programs" / "termpack_stub", dist / "termpack",
                fs::copy_options::overwrite_existing);
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Fehlernummer :  72", 10000)) << dump();
  EXPECT_TRUE(shows(" Datenträger wahrscheinlich beschädigt !"));
  EXPECT_FALSE(fs::exists(home / "vurede" / "vurede"));
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Pfad           : vurede")) << dump();
  EXPECT_FALSE(shows(" {  Installation beendet  } "));
}

}  // namespace
