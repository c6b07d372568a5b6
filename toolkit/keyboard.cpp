// Keyboard and mouse: the character sets, key sets and the key reader that turns pointer moves
// and buttons into cursor keys, RETURN and ESC.
// State: mouse_enabled, the cells per cursor key from the mouse speed, the last pointer report.
#include "toolkit/keyboard.h"

#include <algorithm>
#include <chrono>

#include "platform/cp437.h"
#include "platform/input.h"

// The letters, umlauts and ß, digits, blank, " ` \ and the punctuation of a German keyboard;
// @ { } | ~ are left out, as the old program had them (98 characters).
const std::string text_chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" +
                               cp437("äöüÄÖÜß") + "0123456789 \"`\\" +
                               cp437(",.-+#'<;:_*^!§$%&/()[]=?>");

const std::string number_chars = "1234567890.- ";

// 28 characters; the grave accent is not among them.
const std::string word_separators = " \"\\" + cp437(",;.:!§$%&/()[]=?<>#^+-*_'");

int mouse_enabled = 0;

namespace {

// The ratio that start-up gives the driver: at this ratio one cell of pointer movement is one
// cursor key. A larger ratio took more hand movement per pointer step, so it takes more cells.
constexpr int default_ratio_horizontal = 30;
constexpr int default_ratio_vertical = 20;

int cells_per_key_x = 1;
int cells_per_key_y = 1;

// The last pointer position reported; each call of read_key measures from where it starts,
// as the driver's pointer was put back to the same place at every call.
bool have_position = false;
int last_column = 0;
int last_row = 0;

// Buttons held now and buttons involved since the first press (1 left, 2 right).
int buttons_held = 0;
int buttons_involved = 0;

constexpr int left_button = 1;
constexpr int right_button = 2;

int button_bit(int button) {
  if (button == 0) return left_button;
  if (button == 2) return right_button;
  return 0;  // middle button and wheel: the old reader masked them away
}

int cells_for_ratio(int ratio, int default_ratio) { return std::max(1, ratio / default_ratio); }

void forget_mouse_state() {
  have_position = false;
  buttons_held = 0;
  buttons_involved = 0;
}

// One mouse report seen from the reference position of this call; true with `key` set when it
// gives a key.
bool mouse_key(const MouseEvent& mouse, int reference_column, int reference_row, std::string& key) {
  last_column = mouse.column;
  last_row = mouse.row;
  if (mouse.press) {
    int bit = button_bit(mouse.button);
    buttons_held |= bit;
    buttons_involved |= bit;
  }
  if (mouse.release) {
    // A release that names no button (the old X10 encoding) lets go of all of them.
    int bit = mouse.button == 3 ? buttons_held : button_bit(mouse.button);
    buttons_held &= ~bit;
    if (buttons_held == 0 && buttons_involved != 0) {
      key = buttons_involved == left_button ? key_return : key_esc;
      buttons_involved = 0;
      return true;
    }
  }
  // While a button is held the old reader waited for its release and saw no movement.
  if (buttons_involved != 0) return false;
  int dx = mouse.column - reference_column;
  int dy = mouse.row - reference_row;
  // Tried in this order, a later one replacing an earlier one: a diagonal gives the vertical key.
  key.clear();
  if (dx >= cells_per_key_x) key = key_right;
  if (dx <= -cells_per_key_x) key = key_left;
  if (dy >= cells_per_key_y) key = key_down;
  if (dy <= -cells_per_key_y) key = key_up;
  return !key.empty();
}

}  // namespace

bool key_in_set(const std::string& key, const std::string& set) {
  // Plain text search, so the second character of an extended key in the set matches too.
  return !key.empty() && set.find(key) != std::string::npos;
}

bool is_typeable(const std::string& key, const std::string& allowed) {
  return key.size() == 1 && allowed.find(key[0]) != std::string::npos;
}

bool read_key_within(int timeout_ms, std::string& key) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  int reference_column = last_column;
  int reference_row = last_row;
  bool have_reference = have_position;
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
      wait = static_cast<int>(std::max<long long>(0, left.count()));
    }
    InputEvent event;
    if (!input_wait(event, wait)) {
      if (timeout_ms >= 0) return false;
      continue;
    }
    if (!event.is_mouse) {
      if (event.key.empty()) continue;
      key = event.key;
      return true;
    }
    if (mouse_enabled == 0) continue;
    if (!have_reference) {
      // The first report after the mouse came on only fixes where the pointer is.
      reference_column = event.mouse.column;
      reference_row = event.mouse.row;
      have_reference = true;
      have_position = true;
    }
    std::string produced;
    if (mouse_key(event.mouse, reference_column, reference_row, produced)) {
      key = produced;
      return true;
    }
  }
}

std::string read_key() {
  std::string key;
  read_key_within(-1, key);
  return key;
}

int detect_mouse() { return input_mouse_available() ? 1 : 0; }

void set_mouse_enabled(int flag) {
  mouse_enabled = flag;
  forget_mouse_state();
  // Asked for again every time: a child program may have switched the terminal's mode.
  if (input_mouse_available()) input_mouse_reporting(flag != 0);
}

void set_mouse_speed(int horizontal, int vertical) {
  cells_per_key_x = cells_for_ratio(horizontal, default_ratio_horizontal);
  cells_per_key_y = cells_for_ratio(vertical, default_ratio_vertical);
}
