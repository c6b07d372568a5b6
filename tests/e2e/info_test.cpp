// The hardware window end to end: every row, label and value, the values checked against what
// this test reads from the system itself (statvfs, the working directory, the locale, the
// memory), the colour roles of "term.prt", the wait for a key or a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "tests/harness/pty_screen.h"

namespace {

namespace fs = std::filesystem;

std::string pad(const std::string& text, size_t n) {
  return text.size() >= n ? text : text + std::string(n - text.size(), ' ');
}

class InfoTest : public ::testing::Test {
 protected:
  fs::path base;
  PtyHandle screen;

  void SetUp() override {
    char pattern[] = "/tmp/info-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = fs::canonical(pattern);
  }

  void TearDown() override {
    screen.reset();
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  // Starts info in `directory` below drive C: (the temporary directory), clock at Sunday
  // 20.12.2026 10:00.
  void launch(const fs::path& directory, std::vector<std::string> env = {}) {
    PtyOptions options;
    options.program = pty_built_program("programs/info");
    options.env = {"VUREDE_DRIVE_C=" + base.string(), "HOME=" + base.string()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    pty_fake_time(options, "2026-12-20 10:00:00");
    options.directory = directory.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pty_wait_text(*screen, " Hardwareinformationen ")) << pty_screen_dump(*screen);
  }

  // The value cells of a row (columns 40 to 68).
  std::string value(int row) { return pty_row_text(*screen, row).substr(39, 29); }
  std::string label(int row) { return pty_row_text(*screen, row).substr(5, 34); }

  void expect_ends_on_key(const std::string& bytes) {
    pty_send(*screen, bytes);
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << pty_screen_dump(*screen);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
  }
};

TEST_F(InfoTest, EveryRowFromTheSystem) {
  const fs::path here = base / "Termine" / "neu";
  fs::create_directories(here);
  std::ofstream(here / "term.prt") << "30\r\n31\r\n32\r\n79\r\n31\r\n31\r\n31\r\n31\r\n31\r\n"
                                      "42\r\n31\r\n31\r\n";
  launch(here, {"LANG=de_DE.UTF-8", "VUREDE_LPT1=/dev/null", "VUREDE_LPT2=|lp"});
  PtyScreen& s = *screen;
  const std::string shade = cp437("░");
  EXPECT_EQ(pty_row_text(s, 1), std::string(80, shade[0]));
  // 81 characters: the full-width line ends at column 80.
  EXPECT_EQ(pty_row_text(s, 25),
            " Das Fenster zeigt Ihnen wesentliche Informationen der Hardware Ihres Rechners !");
  EXPECT_EQ(pty_cell(s, 10, 25).attribute(), 79) << "row 25 in colour role 4";
  EXPECT_EQ(pty_cell(s, 1, 1).attribute(), 30) << "the fill in colour role 1";
  EXPECT_EQ(pty_row_text(s, 4).substr(3, 67),
            cp437("╔═════════════════════ Hardwareinformationen ═════════════════════╗"));
  std::string bottom = cp437("╚");
  for (int i = 0; i < 65; ++i) bottom += cp437("═");
  EXPECT_EQ(pty_row_text(s, 18).substr(3, 67), bottom + cp437("╝"));
  EXPECT_EQ(pty_cell(s, 4, 4).attribute(), 42) << "the frame in colour role 10";
  EXPECT_EQ(pty_cell(s, 30, 4).attribute(), 30) << "the title in colour role 1";

  const char* const labels[] = {
      " Laufwerk zur Zeit              : ", " Freier Speicher des Laufwerks  : ",
      " Eingestellter Pfad             : ", " Bildschirmkarte                : ",
      " Schnittstellen für den Drucker : ", " Serielle Schnittstellen        : ",
      " Eingestellter Tastaturtreiber  : ", " Ihre DOS - Version             : ",
      " Gemäß Ihrer Hardware ist heute : ", " Systemdatum                    : ",
      " Systemzeit                     : ", " RAM - Speicher ohne EMS etc.   : ",
      " Maustreiber speicherresident   : ",
  };
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(label(5 + i), cp437(labels[i])) << "row " << 5 + i;
    EXPECT_EQ(pty_cell(s, 6, 5 + i).attribute(), 30) << "row " << 5 + i;
    EXPECT_EQ(pty_cell(s, 41, 5 + i).attribute(), 30) << "row " << 5 + i;
  }

  EXPECT_EQ(value(5), pad(" C:", 29));
  // Free space as statvfs reports it now, give or take what other programs write meanwhile.
  struct statvfs fs_info {};
  ASSERT_EQ(statvfs(here.c_str(), &fs_info), 0);
  const long long free_bytes =
      static_cast<long long>(fs_info.f_bavail) * static_cast<long long>(fs_info.f_frsize);
  const std::string free_text = value(6);
  ASSERT_EQ(free_text[0], ' ');
  const long long shown = std::stoll(free_text.substr(1));
  EXPECT_LT(std::llabs(shown - free_bytes), 256LL << 20) << free_text;
  EXPECT_EQ(value(7), pad(" \\TERMINE\\NEU", 29));
  EXPECT_EQ(value(8), pad(" VGA - Karte installiert", 29));
  EXPECT_EQ(value(9), pad(" 2", 29));
  EXPECT_EQ(value(11), pad(" Bundesrepublik Deutschland", 29));
  struct utsname names {};
  ASSERT_EQ(uname(&names), 0);
  int major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(names.release, "%d.%d", &major, &minor), 2);
  char version[16];
  std::snprintf(version, sizeof version, " %d.%02d", major, minor);
  EXPECT_EQ(value(12), pad(version, 29));
  EXPECT_EQ(value(13), pad(" Sonntag", 29));
  EXPECT_EQ(value(14), pad(" 20.12.2026", 29));
  EXPECT_TRUE(value(15) == pad(" 10:00:00", 29) || value(15) == pad(" 10:00:01", 29)) << value(15);
  const long long kilobytes =
      static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 1024;
  EXPECT_EQ(value(16), pad(" " + std::to_string(kilobytes), 29));
  EXPECT_EQ(value(17), pad(" ja", 29));
  expect_ends_on_key("x");
}

// The country of the locale decides the weekday's language and the country line.
TEST_F(InfoTest, TheLocaleGivesCountryAndWeekdayNames) {
  struct Case {
    const char* lang;
    const char* country;
    const char* weekday;
  } cases[] = {
      {"LANG=de_DE.UTF-8", " Bundesrepublik Deutschland", " Sonntag"},
      {"LANG=en_GB.UTF-8", " Großbritannien", " Sunday"},
      {"LANG=en_US.UTF-8", " USA", " Sunday"},
      {"LANG=de_CH.UTF-8", "", " Sunday"},
      {"LANG=de_AT.UTF-8", "", " Sunday"},
      {"LANG=C.UTF-8", "", " Sunday"},
  };
  for (const Case& c : cases) {
    launch(base, {c.lang});
    EXPECT_EQ(value(11), pad(cp437(c.country), 29)) << c.lang;
    EXPECT_EQ(value(13), pad(c.weekday, 29)) << c.lang;
    // In the root directory of the drive the path is "\" alone.
    EXPECT_EQ(value(7), pad(" \\", 29)) << c.lang;
    expect_ends_on_key(" ");
  }
}

// Without mouse reporting (the Linux console) " nein " stands alone; without the settings file
// the standard colours of palette 1 hold; a click ends the window as a key does.
TEST_F(InfoTest, NoMouseNoSettingsAndAClick) {
  launch(base, {"TERM=linux"});
  EXPECT_EQ(value(17), pad(" nein ", 29));
  pty_send(*screen, "q");
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(*screen, status));

  launch(base);
  EXPECT_EQ(pty_cell(*screen, 1, 1).attribute(), 0x7F);
  EXPECT_EQ(pty_cell(*screen, 4, 4).attribute(), 0x1F);
  EXPECT_GT(pty_mouse_mode(*screen), 0);
  pty_send(*screen, pty_mouse_button(0, 20, 10, true));
  pty_send(*screen, pty_mouse_button(0, 20, 10, false));
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << pty_screen_dump(*screen);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// An empty settings file, one that ends before its twelfth number, or one whose twelve colours are
// all 0, gives palette 1 as a missing one does, never black on black.
TEST_F(InfoTest, AnEmptyOrShortSettingsFileGivesTheStandardColours) {
  std::string zeros;
  for (int role = 1; role <= 12; ++role) zeros += "0\r\n";
  for (const std::string& contents : {std::string(), std::string("30\r\n31\r\n"), zeros}) {
    SCOPED_TRACE(::testing::PrintToString(contents));
    std::ofstream(base / "term.prt", std::ios::binary | std::ios::trunc) << contents;
    launch(base);
    EXPECT_EQ(pty_cell(*screen, 4, 4).attribute(), 0x1F);
    expect_ends_on_key(" ");
  }
}

// A monochrome display reads as the Hercules card.
TEST_F(InfoTest, MonochromeIsTheHerculesCard) {
  launch(base, {"NO_COLOR=1"});
  EXPECT_EQ(value(8), pad(" Herkuleskarte installiert", 29));
  expect_ends_on_key(" ");
}

}  // namespace
