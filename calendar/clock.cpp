// The clock: the time dialog, the screen of large digits and the loop that keeps it to the
// second and chimes the quarters. State: none between calls; one run of the clock keeps the
// shown digits, the shown date and the chime flag on its stack.
#include "calendar/clock.h"

#include "calendar/date_arithmetic.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/run_error.h"
#include "platform/speaker.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

namespace {

// The glyphs row for row: digits 0 to 9 (8 columns), then the colon (2 columns); "#" is a lit
// cell, "." a blank.
const char* const glyph_rows[7][11] = {
    {"########", "..###...", "########", "########", "##....##", "########", "########", "########",
     "########", "########", ".."},
    {"##....##", "...##...", "##....##", "##....##", "##....##", "##......", "##....##", "##....##",
     "##....##", "##....##", ".."},
    {"##....##", "...##...", "......##", "......##", "##....##", "##......", "##......", "......##",
     "##....##", "##....##", "##"},
    {"##....##", "...##...", "########", "########", "########", "########", "########", "......##",
     "########", "########", ".."},
    {"##....##", "...##...", "##......", "......##", "......##", "......##", "##....##", "......##",
     "##....##", "......##", "##"},
    {"##....##", "...##...", "##....##", "##....##", "......##", "##....##", "##....##", "......##",
     "##....##", "##....##", ".."},
    {"########", ".######.", "########", "########", "......##", "########", "########", "......##",
     "########", "########", ".."},
};

constexpr int colon_glyph = 10;
constexpr int glyph_top_row = 10;

// The leftmost screen column of each digit position, hour tens to second units, and of the two
// colons.
const int position_columns[6] = {5, 14, 32, 42, 60, 70};
const int colon_columns[2] = {26, 54};

// Phrase A and phrase B of the chime, the pause before the hour and one stroke.
const std::string phrase_a = "MbMLP14O4EO4CDO3G";
const std::string phrase_b = "MbMLP14O3GO4DEC";
const std::string hour_pause = "mbP2";
const std::string hour_stroke = "MBO3CN0";

// Phrases by quarter: the quarter past sounds one, the full hour all four.
const int phrases_at_quarter[4] = {4, 1, 2, 3};

void draw_glyph(int glyph, int column, int digit_character) {
  for (int row = 0; row < 7; ++row) {
    std::string cells = glyph_rows[row][glyph];
    for (char& cell : cells) cell = cell == '#' ? static_cast<char>(digit_character) : ' ';
    put_text(column, glyph_top_row + row, cells, colors[role_window_inside]);
  }
}

// The weekday line under the window. The line is as long as the names in it, so the row goes
// back to the background first: a shorter line must not keep the ends of the day before.
void show_weekday_line(const std::string& system_date) {
  fill_background(23, 23, colors[role_background]);
  weekday_of_date(system_date);
}

// A number of one or two digits; -1 for anything else.
int time_part(const std::string& part) {
  if (part.empty() || part.size() > 2) return -1;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

void draw_clock_screen() {
  fill_background(1, 25, colors[role_background]);
  draw_window(1, 5, 80, 18, " Uhrzeit ", colors[role_window_frame], colors[role_window_inside], 1,
              0);
  show_status_line(25, cp437(" Abschalten der Uhr durch Betätigung der  [ ESC ] - Taste "));
}

// The running clock until ESC. Each pass reads the program's clock once, sounds a chime that is
// due, draws what changed, and waits for a key until the next full second.
void run_clock(int digit_character) {
  draw_clock_screen();
  ClockDigits shown;
  shown.fill(-1);
  std::string shown_date;
  bool armed = false;
  for (;;) {
    int hour = 0, minute = 0, second = 0, hundredths = 0;
    dos_get_time(hour, minute, second, hundredths);
    for (const std::string& music : chime_music(chime_phrases(minute, armed), hour)) {
      speaker_play(music);
    }
    const ClockDigits now = {hour / 10,   hour % 10,   minute / 10,
                             minute % 10, second / 10, second % 10};
    if (now[5] != shown[5]) {
      const std::string date = dos_date_text();
      if (date != shown_date) {
        show_weekday_line(date);
        shown_date = date;
      }
      draw_clock_digits(now, shown, digit_character);
    }
    std::string key;
    if (!read_key_within(dos_milliseconds_to_next_second(), key)) continue;
    if (key == key_esc) return;
    if (key == key_f1) help_from_dialog();
  }
}

}  // namespace

bool clock_time_value(const std::string& text, int& hour, int& minute, int& second) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string time = text.substr(first, text.find_last_not_of(' ') - first + 1);
  int parts[3] = {0, 0, 0};
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t colon = time.find(':', start);
    const std::string part = time.substr(start, colon == std::string::npos ? colon : colon - start);
    parts[i] = time_part(part);
    if (parts[i] < 0) return false;
    if (colon == std::string::npos) break;
    if (i == 2) return false;  // a fourth part
    start = colon + 1;
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  hour = parts[0];
  minute = parts[1];
  second = parts[2];
  return true;
}

void draw_clock_digits(const ClockDigits& now, ClockDigits& shown, int digit_character) {
  for (int position = 0; position < 6; ++position) {
    const int digit = now[static_cast<size_t>(position)];
    int& shown_digit = shown[static_cast<size_t>(position)];
    if (digit == shown_digit || digit < 0 || digit > 9) continue;
    draw_glyph(digit, position_columns[position], digit_character);
    if (position == 1) draw_glyph(colon_glyph, colon_columns[0], digit_character);
    if (position == 3) draw_glyph(colon_glyph, colon_columns[1], digit_character);
    shown_digit = digit;
  }
}

int chime_phrases(int minute, bool& armed) {
  if (armed && minute % 15 == 0) {
    armed = false;
    return phrases_at_quarter[minute / 15 % 4];
  }
  switch (minute) {
    case 1:
    case 14:
    case 16:
    case 29:
    case 31:
    case 44:
    case 46:
    case 59:
      armed = true;
      break;
    default:
      break;
  }
  return 0;
}

std::vector<std::string> chime_music(int phrases, int hour) {
  std::vector<std::string> music;
  for (int i = 0; i < phrases; ++i) music.push_back(i % 2 == 0 ? phrase_a : phrase_b);
  if (phrases == 4) {
    music.push_back(hour_pause);
    const int strokes = hour % 12 == 0 ? 12 : hour % 12;
    for (int i = 0; i < strokes; ++i) music.push_back(hour_stroke);
  }
  return music;
}

void clock_screen(int digit_character, void (*show_main_status)()) {
  static const std::vector<std::string> hints = {
      " Bitte die Uhrzeit stellen ! ",
      " Beachten  Sie  die Vorgabe  ",
  };
  const std::string exit_keys = key_esc + key_return + key_f1;
  const std::string preset = dos_time_text();
  std::string text = preset;
  std::string last_key;
  fill_background(1, 25, colors[role_background]);
  if (show_main_status != nullptr) show_main_status();
  for (;;) {
    input_box(" Uhrzeit : ", hints, 2, " Eingabe : ", text, 8, 8, number_chars + ":", exit_keys,
              last_key, 20);
    if (last_key == key_esc) return;
    if (last_key == key_f1) {
      help_from_dialog();
      continue;
    }
    if (last_key == key_return) break;
  }
  // The preset is the time at which the dialog opened: taken unchanged it would set the clock
  // back by the seconds the dialog stood open.
  if (text != preset) {
    int hour = 0, minute = 0, second = 0;
    if (!clock_time_value(text, hour, minute, second)) raise_run_error(error_invalid_argument);
    dos_set_time(hour, minute, second);
  }
  run_clock(digit_character);
}
