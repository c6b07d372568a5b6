// The clock on the in-memory screen: the eleven glyphs at the six positions and the two colons,
// the rule that redraws only the positions that changed, the chime schedule over minutes and
// start times with the hour strokes, the time texts the dialog takes, and the dialog's ways out.
#include "calendar/clock.h"

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "tests/support/clock_glyphs.h"
#include "tests/support/run_error_of.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"
#include "tests/support/typed_keys.h"

namespace {

using clock_glyphs::digit_columns;
// Leftmost columns of the two colon glyphs, counted from 1 like the other screen coordinates here.
// The first stands between positions 2 and 3, the second between positions 4 and 5.
const int colon_columns[2] = {26, 54};
constexpr int inside = 0x3E;

// The loop gives the roles attributes that end in hex F, so role 1 gets 0x1F. The window inside is
// overwritten afterwards with 0x3E, which no other role can have, so a glyph drawn in the wrong
// role fails shows_glyph. The override has to follow the loop.
void set_colours() {
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = (role << 4) | 0x0F;
  colors[role_window_inside] = inside;
}

// Whether the cells at `column`, rows 10-16, show `glyph` in `character` and colour role 11.
::testing::AssertionResult shows_glyph(int column, int glyph, unsigned char character) {
  // The blank cells of the pattern are compared as well as the '#' cells, and both must carry the
  // inside attribute. A glyph that left old characters standing in its gaps would therefore fail.
  for (int row = 0; row < 7; ++row) {
    const std::string pattern = clock_glyphs::expected[glyph][row];
    for (size_t i = 0; i < pattern.size(); ++i) {
      ScreenCell cell = screen_cell(column + static_cast<int>(i), 10 + row);
      unsigned char wanted = pattern[i] == '#' ? character : ' ';
      if (cell.character != wanted || cell.attribute != inside) {
        return ::testing::AssertionFailure()
               << "glyph " << glyph << " at column " << column << ": row " << row + 1 << " cell "
               << i + 1 << " is " << int{cell.character} << "/" << int{cell.attribute};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ClockDigits, EveryGlyphAtEveryPositionInTheDigitCharacter) {
  set_colours();
  // 219 the full block gives solid digits, 32 leaves them invisible, 42 is "*".
  for (int character : {219, 32, 42}) {
    // Between them the four sets use every digit from 0 to 9, and each set puts six different
    // digits on the screen, so a digit landing in the wrong position is noticed.
    for (const ClockDigits& digits :
         {ClockDigits{0, 1, 2, 3, 4, 5}, ClockDigits{6, 7, 8, 9, 0, 1},
          ClockDigits{2, 3, 4, 5, 6, 7}, ClockDigits{8, 9, 0, 1, 2, 3}}) {
      screen_clear();
      ClockDigits shown;
      // `shown` is both input and output: it says which digit each position displays at the
      // moment. As -1 equals no digit, every position counts as changed and the whole clock is
      // drawn; afterwards `shown` must equal `digits`.
      shown.fill(-1);
      draw_clock_digits(digits, shown, character);
      EXPECT_EQ(shown, digits);
      for (int position = 0; position < 6; ++position) {
        EXPECT_TRUE(shows_glyph(digit_columns[position], digits[static_cast<size_t>(position)],
                                static_cast<unsigned char>(character)))
            << "character " << character;
      }
      // Glyph 10 is the colon, stored after the ten digits. Both colons must appear on a first
      // draw, although `digits` holds nothing for them.
      for (int column : colon_columns) {
        EXPECT_TRUE(shows_glyph(column, 10, static_cast<unsigned char>(character)));
      }
      // Nothing outside rows 10 to 16.
      for (int column = 1; column <= 80; ++column) {
        // Rows 9 and 17 border the glyph rows directly, so a glyph drawn one row too high or too
        // low shows up here as a cell that is no longer in its cleared state.
        EXPECT_EQ(screen_cell(column, 9), ScreenCell{});
        EXPECT_EQ(screen_cell(column, 17), ScreenCell{});
      }
    }
  }
}

// Expects exactly the form "hh:mm:ss" and steps over the colons at indexes 2 and 5: "10:15:29"
// becomes {1, 0, 1, 5, 2, 9}. The length is not checked, so a shorter text must not be passed.
ClockDigits digits_of(const char* time) {
  return {time[0] - '0', time[1] - '0', time[3] - '0', time[4] - '0', time[6] - '0', time[7] - '0'};
}

// The glyph areas that still hold the marker cell, i.e. were not drawn again.
std::set<std::string> untouched_areas() {
  std::set<std::string> areas;
  for (int position = 0; position < 6; ++position) {
    // One probe per area is enough, because drawing a glyph writes its blank cells too. The draws
    // in this test produce only character 219 and blanks, so a '?' can only be the marker.
    if (screen_cell(digit_columns[position] + 3, 12).character == '?') {
      areas.insert(std::to_string(position + 1));
    }
  }
  if (screen_cell(colon_columns[0], 12).character == '?') areas.insert("colon 1");
  if (screen_cell(colon_columns[1], 12).character == '?') areas.insert("colon 2");
  return areas;
}

TEST(ClockDigits, OnlyThePositionsThatChangedAreDrawnAgain) {
  struct Case {
    const char* from;
    const char* to;
    // The colons follow their neighbouring digits. From 10:15:59 to 10:16:00 the minute digit
    // changes and colon 2 is drawn again while colon 1 stays; a new hour digit, as in 10:59:59 to
    // 11:00:00, brings colon 1 along; a change in the seconds alone leaves both.
    std::set<std::string> untouched;
  } cases[] = {
      {"10:15:29", "10:15:30", {"1", "2", "3", "4", "colon 1", "colon 2"}},
      {"10:15:30", "10:15:31", {"1", "2", "3", "4", "5", "colon 1", "colon 2"}},
      {"10:15:59", "10:16:00", {"1", "2", "3", "colon 1"}},
      {"10:59:59", "11:00:00", {"1"}},
      {"23:59:59", "00:00:00", {}},
      {"12:34:56", "12:34:56", {"1", "2", "3", "4", "5", "6", "colon 1", "colon 2"}},
  };
  set_colours();
  for (const Case& c : cases) {
    screen_clear();
    ClockDigits shown;
    shown.fill(-1);
    draw_clock_digits(digits_of(c.from), shown, 219);
    // The glyph rows are overwritten behind the back of draw_clock_digits, while `shown` still
    // holds the digits of `from`. The second draw decides by `shown` and not by the screen, so
    // unchanged positions keep their markers.
    for (int column = 1; column <= 80; ++column) {
      for (int row = 10; row <= 16; ++row) screen_set_cell(column, row, ScreenCell{'?', 0x07});
    }
    draw_clock_digits(digits_of(c.to), shown, 219);
    EXPECT_EQ(untouched_areas(), c.untouched) << c.from << " -> " << c.to;
    EXPECT_EQ(shown, digits_of(c.to));
  }
}

// The chimes that a clock started at `start` sounds while it runs `seconds` long, reading the
// minutes once a second, as "hh:mm:ss phrases".
std::vector<std::string> chimes_from(int hour, int minute, int second, int seconds) {
  std::vector<std::string> chimes;
  // The flag lives across all readings of one run and is updated by chime_phrases through its
  // reference. It starts out false, which is why a clock started in a quarter minute stays silent
  // during it.
  bool armed = false;
  int t = (hour * 60 + minute) * 60 + second;
  // Both ends are read, so a run makes `seconds` + 1 readings: 10:14:50 with 60 seconds goes up to
  // and including 10:15:50.
  for (int i = 0; i <= seconds; ++i, ++t) {
    // Wraps at midnight: 23:59:59 is second 86399, and the next reading, 86400, becomes 0 and is
    // reported as 00:00:00.
    const int now = t % 86400;
    const int phrases = chime_phrases(now / 60 % 60, armed);
    if (phrases == 0) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %d", now / 3600, now / 60 % 60, now % 60,
                  phrases);
    chimes.push_back(text);
  }
  return chimes;
}

TEST(ClockChimes, QuartersThatBeginWhileTheClockRuns) {
  struct Case {
    int hour, minute, second, seconds;
    std::vector<std::string> chimes;
  } cases[] = {
      // The quarter in which the clock starts is not chimed; the next one is.
      {10, 15, 30, 16 * 60, {"10:30:00 2"}},
      {10, 14, 50, 60, {"10:15:00 1"}},
      {10, 0, 0, 61 * 60, {"10:15:00 1", "10:30:00 2", "10:45:00 3", "11:00:00 4"}},
      {10, 44, 59, 2, {"10:45:00 3"}},
      {23, 59, 59, 2, {"00:00:00 4"}},
      // Started in minute 2 to 13: nothing is armed until minute 14.
      {10, 2, 0, 12 * 60, {}},
      {10, 2, 0, 13 * 60, {"10:15:00 1"}},
      // Each quarter once, however many readings fall into its minute.
      {10, 29, 0, 5 * 60, {"10:30:00 2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chimes_from(c.hour, c.minute, c.second, c.seconds), c.chimes)
        << "started " << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST(ClockChimes, TheFlagOverTheMinutesOfAnHour) {
  for (int minute = 0; minute < 60; ++minute) {
    bool armed = false;
    EXPECT_EQ(chime_phrases(minute, armed), 0) << minute;
    // These are the minutes on either side of each quarter, with 59 and 1 around the full hour. A
    // single reading in one of them is enough to arm the next chime.
    const bool arms = minute == 1 || minute == 14 || minute == 16 || minute == 29 || minute == 31 ||
                      minute == 44 || minute == 46 || minute == 59;
    EXPECT_EQ(armed, arms) << minute;
    armed = true;
    const int phrases = minute == 15   ? 1
                        : minute == 30 ? 2
                        : minute == 45 ? 3
                        : minute == 0  ? 4
                                       : 0;
    EXPECT_EQ(chime_phrases(minute, armed), phrases) << minute;
    // Sounding a chime clears the flag, so further readings in the same minute return 0. In every
    // other minute an armed flag stays set until a quarter comes.
    EXPECT_EQ(armed, phrases == 0) << minute;
  }
}

TEST(ClockChimes, MelodiesAndTheHourStrokesOfATwelveHourDial) {
  // The two phrases alternate, starting with `a`: three quarters give a, b, a and the full hour a,
  // b, a, b. The strokes are added only for the full hour, so the calls with 1 to 3 phrases return
  // nothing but phrases.
  const std::string a = "MbMLP14O4EO4CDO3G";
  const std::string b = "MbMLP14O3GO4DEC";
  EXPECT_EQ(chime_music(0, 10), std::vector<std::string>{});
  EXPECT_EQ(chime_music(1, 10), (std::vector<std::string>{a}));
  EXPECT_EQ(chime_music(2, 10), (std::vector<std::string>{a, b}));
  EXPECT_EQ(chime_music(3, 10), (std::vector<std::string>{a, b, a}));
  const struct {
    int hour;
    int strokes;
  } hours[] = {{0, 12}, {1, 1}, {11, 11}, {12, 12}, {13, 1}, {23, 11}};
  // Hours are struck as on a dial: 0 and 12 give twelve strokes, 13 gives one and 23 gives eleven.
  // Each stroke is an entry of its own after the "mbP2" entry, so hour 13 yields 4 + 1 + 1 = 6
  // strings.
  for (const auto& h : hours) {
    std::vector<std::string> expected = {a, b, a, b, "mbP2"};
    expected.insert(expected.end(), static_cast<size_t>(h.strokes), "MBO3CN0");
    EXPECT_EQ(chime_music(4, h.hour), expected) << "hour " << h.hour;
  }
}

TEST(ClockTime, TextsTheDialogTakesAndRefuses) {
  // Missing minutes or seconds count as 0, one digit per part is enough, and blanks around the
  // whole text are ignored.
  const struct {
    const char* text;
    int hour, minute, second;
  } accepted[] = {
      {"10:15:30", 10, 15, 30}, {"00:00:00", 0, 0, 0}, {"23:59:59", 23, 59, 59},
      {"9:05", 9, 5, 0},        {"9", 9, 0, 0},        {" 9:5:7  ", 9, 5, 7},
  };
  for (const auto& c : accepted) {
    int hour = -1, minute = -1, second = -1;
    EXPECT_TRUE(clock_time_value(c.text, hour, minute, second)) << c.text;
    EXPECT_EQ(hour, c.hour) << c.text;
    EXPECT_EQ(minute, c.minute) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
  for (const char* text :
       {"25:00:00", "24:00:00", "12:61:00", "12:00:60", "ab:cd", "", "        ", "1:2:3:4",
        "12::00", ":30", "123:00", "12.30", "12-30", "-1:00", "12 30", "1 2:00", "09:05:"}) {
    // The -1 shows whether a refused text leaked into the outputs. In "12:61:00" the hour by
    // itself is valid, yet it must not be stored, so the hour may be written only once the later
    // parts have passed.
    int hour = -1, minute = -1, second = -1;
    EXPECT_FALSE(clock_time_value(text, hour, minute, second)) << "'" << text << "'";
    EXPECT_EQ(hour, -1) << text;
  }
}

std::string text_at(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(screen_cell(column + i, row).character);
  }
  return text;
}

// Runs the clock command on scripted keys; true when it returned.
bool run_clock_keys(const std::vector<std::string>& keys) {
  set_colours();
  screen_clear();
  input_script_clear();
  input_script_keys(keys);
  bool returned = true;
  try {
    // When the script runs dry, InputExhausted ends the command in the middle of its dialog; it is
    // caught here and reported as false. Any other error passes through to the caller and skips
    // the clean-up below.
    clock_screen(219, [] { show_status_line(25, "main status line"); });
  } catch (const InputExhausted&) {
    returned = false;
  }
  // Unused keys and windows left open by the exception would otherwise reach the next run. The
  // screen itself is not cleared, so the tests can still inspect what was last shown.
  input_script_clear();
  clear_region_stack();
  return returned;
}

// Puts the program's clock back on the system's.
void reset_program_clock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  dos_set_time(local.tm_hour, local.tm_min, local.tm_sec);
}

TEST(ClockDialog, TheTimeDialogPresetWithTheProgramsClock) {
  EXPECT_FALSE(run_clock_keys({}));
  // Only the hour and its colon are compared, because the seconds move on between the dialog's
  // reading of the clock and this one.
  EXPECT_NE(text_at(1, 15, 80).find(dos_time_text().substr(0, 3)), std::string::npos);
  EXPECT_NE(text_at(1, 13, 80).find(" Uhrzeit : "), std::string::npos);
  EXPECT_NE(text_at(1, 25, 80).find("main status line"), std::string::npos);
  EXPECT_TRUE(run_clock_keys({key_esc}));
  EXPECT_EQ(text_at(2, 5, 10), std::string(10, '\xb2')) << "no clock after ESC";
}

TEST(ClockDialog, ReturnSetsTheProgramsClockAndShowsTheClock) {
  std::vector<std::string> keys = typed("9:05");
  keys.push_back(key_return);
  keys.push_back(key_esc);
  EXPECT_TRUE(run_clock_keys(keys));
  EXPECT_EQ(dos_time_text().substr(0, 5), "09:05");
  EXPECT_NE(text_at(1, 5, 80).find(" Uhrzeit "), std::string::npos);
  // The position found counts from 0 while the row text starts at column 1, so 12 means that the
  // message begins in column 13.
  EXPECT_EQ(
      text_at(1, 25, 80).find(cp437("Abschalten der Uhr durch Betätigung der  [ ESC ] - Taste")),
      12u);
  // Columns 5, 14, 32 and 42 are the first four positions and spell 09:05. The seconds are left
  // out because the clock is running.
  EXPECT_TRUE(shows_glyph(5, 0, 219));
  EXPECT_TRUE(shows_glyph(14, 9, 219));
  EXPECT_TRUE(shows_glyph(32, 0, 219));
  EXPECT_TRUE(shows_glyph(42, 5, 219));
  EXPECT_NE(text_at(1, 23, 80).find(", "), std::string::npos) << "the weekday line";
  // The command changed the program's clock to 09:05, which would otherwise carry over into tests
  // that run later.
  reset_program_clock();
}

TEST(ClockDialog, ATextThatIsNoTimeIsError5) {
  for (const char* text : {"25:00:00", "12:61:00", "", "1:2:3:4"}) {
    // Eight deletions remove the whole preset "hh:mm:ss", so that the empty text really is
    // submitted as an empty field.
    std::vector<std::string> keys = {key_delete, key_delete, key_delete, key_delete,
                                     key_delete, key_delete, key_delete, key_delete};
    for (const std::string& key : typed(text)) keys.push_back(key);
    keys.push_back(key_return);
    const std::string before = dos_time_text();
    EXPECT_EQ(error_of([&] { run_clock_keys(keys); }), error_invalid_argument) << text;
    EXPECT_EQ(dos_time_text().substr(0, 2), before.substr(0, 2)) << "clock kept for " << text;
    // The error leaves run_clock_keys before its own clean-up, so keys and window regions have to
    // be dropped here before the next text is tried.
    input_script_clear();
    clear_region_stack();
  }
}

}  // namespace
