// The file selector end to end: the selector driver runs on a pty over a fixture drive C:; the
// user walks into a directory, picks a file and gets its lower-case path, and the program stands
// in its own directory again afterwards.
#include "tests/harness/pty_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "platform/cp437.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary tree whose "c" directory plays drive C:, so the selector's walk
// and the path it returns can be checked against known files. SetUp must finish before start(),
// which builds the drive settings from base and c_root.
class SelectorEndToEnd : public ::testing::Test {
 protected:
  fs::path base, c_root;

  void SetUp() override {
    // A writable array, because mkdtemp puts the generated name in place of the X's.
    char name[] = "/tmp/selector-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    // Resolves symbolic links, so the drive roots match the directory the system reports after a
    // change into them.
    base = fs::canonical(name);
    c_root = base / "c";
    fs::create_directories(c_root / "Daten" / "Archiv");
    std::ofstream(c_root / "Daten" / "vurede.dat") << "\"01\"";
    std::ofstream(c_root / "Daten" / "Archiv" / "Alt1995.DAT") << "\"02\"";
    // The counterexample for the mask: it lies beside Alt1995.DAT but must not be listed.
    std::ofstream(c_root / "Daten" / "Archiv" / "notiz.txt") << "x";
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  PtyHandle start(const std::string& mask) {
    PtyOptions options;
    options.program = pty_built_program("tests/selector_driver");
    options.args = {mask};
    // D: is the parent of C:, so both drives stay inside the temporary tree.
    options.env = {"VUREDE_DRIVE_C=" + c_root.string(), "VUREDE_DRIVE_D=" + base.string(),
                   "VUREDE_DRIVE_A", "VUREDE_DRIVE_B", "VUREDE_DRIVE_E"};
    options.directory = c_root.string();
    return PtyHandle{pty_start(options)};
  }
};

TEST_F(SelectorEndToEnd, WalkIntoDirectoryAndPickFile) {
  PtyHandle program = start("C:\\DATEN\\*.dat");
  ASSERT_TRUE(program);
  PtyScreen& s = *program;
  const std::string tty_before = pty_initial_tty_settings(s);
  ASSERT_TRUE(pty_wait_text(s, " C:\\DATEN ")) << pty_screen_dump(s);
  // "..", "ARCHIV", "vurede.dat" in the first column, the selection on "..".
  EXPECT_EQ(pty_row_text(s, 5).substr(8, 12), "..          ");
  // On disk this is "Archiv": directories are listed in upper case, files in lower case. Twelve
  // cells hold an 8.3 name.
  EXPECT_EQ(pty_row_text(s, 6).substr(8, 12), "ARCHIV      ");
  EXPECT_EQ(pty_row_text(s, 7).substr(8, 12), "vurede.dat  ");

  // One step from ".." reaches ARCHIV, which Return then enters.
  pty_send(s, pty_key("Down"));
  pty_send(s, pty_key("Return"));
  ASSERT_TRUE(pty_wait_text(s, " C:\\DATEN\\ARCHIV ")) << pty_screen_dump(s);
  EXPECT_EQ(pty_row_text(s, 6).substr(8, 12), "alt1995.dat ");
  EXPECT_FALSE(pty_screen_contains(s, "notiz.txt")) << "the mask shows .dat files only";

  pty_send(s, "a");  // first-letter jump
  pty_send(s, pty_key("Return"));
  ASSERT_TRUE(pty_wait_text(s, "Ergebnis: c:\\daten\\archiv\\alt1995.dat")) << pty_screen_dump(s);
  // Walking into ARCHIV changed neither the driver's current directory nor its mask.
  EXPECT_TRUE(pty_screen_contains(s, "Laufwerk: C:\\ Maske: C:\\DATEN\\*.dat"))
      << pty_screen_dump(s);
  // The selector's window is gone: row 10 shows the background again.
  EXPECT_EQ(pty_row_text(s, 10).substr(5, 48), std::string(48, static_cast<char>(0xB2)))
      << pty_screen_dump(s);

  pty_send(s, "x");
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
  // The exit code is meaningful only after a normal exit, hence the order of the two tests.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(pty_output_log(s).find("c:\\daten\\archiv\\alt1995.dat"), std::string::npos);
  EXPECT_EQ(pty_tty_settings(s), tty_before);
}

TEST_F(SelectorEndToEnd, EscapeReturnsNothing) {
  PtyHandle program = start("C:\\DATEN\\*.dat");
  ASSERT_TRUE(program);
  PtyScreen& s = *program;
  ASSERT_TRUE(pty_wait_text(s, " C:\\DATEN ")) << pty_screen_dump(s);
  pty_send(s, pty_key("Tab"));
  ASSERT_TRUE(pty_wait_text(s, " Selektion ")) << pty_screen_dump(s);
  pty_send(s, pty_key("Esc"));
  // The dialog's absence can be checked only once its redrawing has settled; the first Esc closes
  // just the dialog, the second the selector.
  pty_wait_quiet(s);
  EXPECT_FALSE(pty_screen_contains(s, " Selektion "));
  pty_send(s, pty_key("Esc"));
  ASSERT_TRUE(pty_wait_text(s, "Ergebnis: ")) << pty_screen_dump(s);
  EXPECT_TRUE(pty_screen_contains(s, "Laufwerk: C:\\ ")) << pty_screen_dump(s);
  pty_send(s, "x");
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
}

}  // namespace
