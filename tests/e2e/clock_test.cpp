// The clock in the real program on a pty, under a fake clock started just before a quarter, with
// the speaker writing to a WAV file: the time dialog, the large digits going on second by second,
// the weekday line, the quarter's chime in the file while the seconds keep changing, ESC back to
// the main menu, and a text that is no time reported by the error handler.
#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/e2e/vurede_support.h"
#include "tests/support/clock_glyphs.h"

namespace vurede_e2e {
namespace {

using clock_glyphs::digit_columns;

class ClockTest : public VuredeTest {
 protected:
  fs::path wav() { return directory / "chime.wav"; }

  // vurede with its clock starting at `when`, at the main menu.
  void start_at(const std::string& when) {
    launch({}, {"VUREDE_SPEAKER=" + wav().string()}, when);
    ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
    remember_main_screen();
  }

  // "Drucken/Zeit", "Uhr F10": the time dialog.
  void open_clock() {
    send_names({"D"});
    send_names({"u"});
    ASSERT_TRUE(wait_shows(" Uhrzeit : ")) << dump();
  }

  // The time the large digits show, "hh:mm:ss", with "?" for a position that shows no digit.
  std::string shown_time() {
    std::string time;
    for (int position = 0; position < 6; ++position) {
      char digit = '?';
      for (int d = 0; d < 10 && digit == '?'; ++d) {
        bool same = true;
        for (int row = 0; row < 7 && same; ++row) {
          for (int i = 0; i < 8 && same; ++i) {
            unsigned char wanted = clock_glyphs::expected[d][row][i] == '#' ? 219 : ' ';
            same = pty_cell(*screen, digit_columns[position] + i, 10 + row).cp437 == wanted;
          }
        }
        if (same) digit = static_cast<char>('0' + d);
      }
      time += digit;
      if (position == 1 || position == 3) time += ':';
    }
    return time;
  }

  bool wait_time(const std::string& time, int timeout_ms) {
    return pty_wait_for(
        *screen, [&] { return shown_time() == time; }, timeout_ms);
  }
};

TEST_F(ClockTest, RunsOnTheSecondAndChimesTheQuarterInTheBackground) {
  start_at("2026-12-20 10:14:50");
  open_clock();
  // The dialog over the background and the main screen's status line, preset with the time.
  EXPECT_TRUE(shows(" Bitte die Uhrzeit stellen ! ")) << dump();
  EXPECT_TRUE(shows(" Beachten  Sie  die Vorgabe  ")) << dump();
  EXPECT_TRUE(shows(" Eingabe : ")) << dump();
  EXPECT_TRUE(shows("10:14:5")) << dump();
  EXPECT_NE(pty_row_text(*screen, 25).find("Steuerung mit der Maus"), std::string::npos);
  keys({"Return"});
  ASSERT_TRUE(wait_shows("Abschalten der Uhr")) << dump();
  EXPECT_EQ(
      pty_row_text(*screen, 25),
      cp437("            Abschalten der Uhr durch Betätigung der  [ ESC ] - Taste            "));
  EXPECT_NE(pty_row_text(*screen, 5).find(" Uhrzeit "), std::string::npos) << dump();
  EXPECT_EQ(text_at(26, 23, 30), "  Sonntag, 20 Dezember, 2026  ") << dump();
  // The digits and colons in the window's inside colour.
  const int inside = pty_cell(*screen, 2, 6).attribute();
  EXPECT_EQ(pty_cell(*screen, 5, 10).attribute(), inside);
  EXPECT_EQ(pty_cell(*screen, 26, 12).cp437, 219);
  EXPECT_EQ(pty_cell(*screen, 54, 14).cp437, 219);
  EXPECT_EQ(shown_time().substr(0, 7), "10:14:5") << dump();
  EXPECT_FALSE(fs::exists(wav())) << "no chime in the quarter before";

  // The quarter: phrase A, a fourteenth's rest and four quarter notes at 44100 samples a second.
  ASSERT_TRUE(wait_time("10:15:00", 10000)) << dump();
  ASSERT_TRUE(pty_wait_for(
      *screen, [&] { return fs::exists(wav()) && fs::file_size(wav()) == 44 + 2 * 94500; }, 3000))
      << (fs::exists(wav()) ? fs::file_size(wav()) : 0);
  // The seconds go on, one at a time, while the melody sounds.
  for (const char* time : {"10:15:01", "10:15:02", "10:15:03"}) {
    EXPECT_TRUE(wait_time(time, 1500)) << time << "\n" << dump();
  }
  EXPECT_EQ(fs::file_size(wav()), 44u + 2 * 94500) << "one chime only";

  // F1 gives the screen to the help viewer (or to the notice that it cannot be started) and
  // takes it back; the clock goes on.
  keys({"F1"});
  pty_wait_quiet(*screen, 500);
  keys({"Esc"});
  EXPECT_TRUE(pty_wait_for(
      *screen, [&] { return shown_time().find('?') == std::string::npos; }, 2000))
      << dump();
  const std::string after_help = shown_time();
  EXPECT_EQ(after_help.substr(0, 6), "10:15:") << dump();
  EXPECT_TRUE(pty_wait_for(
      *screen, [&] { return shown_time() > after_help; }, 1500))
      << dump();
  EXPECT_EQ(text_at(26, 23, 30), "  Sonntag, 20 Dezember, 2026  ") << dump();

  keys({"Esc"});
  EXPECT_TRUE(wait_main_menu()) << dump();
}

// Without VUREDE_SPEAKER the chime goes to ALSA's default device, here a file behind ALSA's
// own configuration in the home directory.
TEST_F(ClockTest, TheChimeReachesAlsasDefaultDevice) {
  const fs::path raw = directory / "alsa.raw";
  write_file(directory / ".asoundrc",
             "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + raw.string() +
                 "\"\n  format \"raw\"\n}\n");
  launch({}, {}, "2026-12-20 10:14:50");
  ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
  open_clock();
  keys({"Return"});
  ASSERT_TRUE(wait_time("10:15:00", 10000)) << dump();
  EXPECT_TRUE(pty_wait_for(
      *screen, [&] { return fs::exists(raw) && fs::file_size(raw) >= 2 * 94500; }, 5000))
      << (fs::exists(raw) ? fs::file_size(raw) : 0);
  const std::string after_chime = shown_time();
  EXPECT_TRUE(pty_wait_for(
      *screen, [&] { return shown_time() > after_chime; }, 1500))
      << dump();
}

// A default device that cannot be opened: the chime rings the terminal's bell, once for its one
// phrase, and the clock goes on without a word.
TEST_F(ClockTest, WithoutADeviceTheChimeRingsTheBell) {
  write_file(directory / ".asoundrc", "pcm.!default {\n  type hw\n  card 31\n}\n");
  launch({}, {}, "2026-12-20 10:14:50");
  ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
  open_clock();
  keys({"Return"});
  ASSERT_TRUE(wait_time("10:14:59", 10000)) << dump();
  const size_t before = pty_output_log(*screen).size();
  ASSERT_TRUE(wait_time("10:15:01", 3000)) << dump();
  const std::string output = pty_output_log(*screen).substr(before);
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 1);
  EXPECT_TRUE(wait_time("10:15:02", 1500)) << dump();
  EXPECT_TRUE(shows("Abschalten der Uhr")) << dump();
}

TEST_F(ClockTest, TheProgramsClockFollowsTheTimeSetWhileTheSystemClockStays) {
  start_at("2026-12-20 10:14:50");
  open_clock();
  for (int i = 0; i < 8; ++i) send_names({"Delete"});
  type("9:05");
  keys({"Return"});
  ASSERT_TRUE(pty_wait_for(
      *screen, [&] { return shown_time().substr(0, 7) == "09:05:0"; }, 2500))
      << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
  // The information window's two time lines follow the program's clock.
  EXPECT_EQ(text_at(31, 15, 17), " Uhrzeit  : 09:05") << dump();
  EXPECT_EQ(text_at(31, 19, 17), " Uhrzeit  : 09:05") << dump();
}

// RETURN on the unchanged preset (the time at which the dialog opened) leaves the program's
// clock as it is, however long the dialog stood open.
TEST_F(ClockTest, TheUnchangedPresetDoesNotSetTheClockBack) {
  start_at("2026-12-20 10:00:00");
  open_clock();
  auto seconds_in = [](const std::string& row) {
    const size_t at = row.find("10:00:");
    return at == std::string::npos ? -1 : std::stoi(row.substr(at + 6, 2));
  };
  int preset = -1;
  for (int row = 1; row <= 25 && preset < 0; ++row) {
    if (pty_row_text(*screen, row).find(" Eingabe : ") != std::string::npos)
      preset = seconds_in(pty_row_text(*screen, row));
  }
  ASSERT_GE(preset, 0) << dump();
  usleep(3500 * 1000);
  keys({"Return"});
  ASSERT_TRUE(wait_shows("Abschalten der Uhr")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
  EXPECT_GE(seconds_in(text_at(31, 15, 20)), preset + 3) << dump();
}

TEST_F(ClockTest, ATextThatIsNoTimeIsError5AndEscLeavesWithoutTheClock) {
  start_at("2026-12-20 10:14:50");
  open_clock();
  for (int i = 0; i < 8; ++i) send_names({"Delete"});
  type("25:00:00");
  keys({"Return"});
  ASSERT_TRUE(wait_shows("Fehlernummer :  5")) << dump();
  EXPECT_EQ(text_at(31, 9, 18), " Fehlernummer :  5");
  send_names({"x"});
  ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
  EXPECT_EQ(text_at(43, 15, 2), "10") << "the clock was not set";
  open_clock();
  keys({"Esc"});
  EXPECT_TRUE(wait_main_menu()) << dump();
  EXPECT_FALSE(shows("Abschalten der Uhr"));
}

}  // namespace
}  // namespace vurede_e2e
