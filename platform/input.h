// Input events from the terminal: key texts and raw mouse reports, waited for without polling.
// Unit tests replace the terminal by a script of events (input_script_*): a program that asks
// for more input than the script holds gets InputExhausted thrown, so a test never hangs.
#pragma once

#include <string>
#include <vector>

// A mouse report in screen cells (column 1..80, row 1..25).
struct MouseEvent {
  int column = 1;
  int row = 1;
  int button = 3;        // 0 left, 1 middle, 2 right, 3 none (a movement without a button)
  bool press = false;    // the button went down
  bool release = false;  // the button came up
  bool motion = false;   // the pointer moved to (column, row)
};

struct InputEvent {
  bool is_mouse = false;
  std::string key;  // the key text when !is_mouse: one character, or 0 and the scan code
  MouseEvent mouse;
  // The terminal's answer to a query (device attributes, an OSC or DCS string), whole: it goes
  // to the terminal layer and never reaches a dialog.
  bool is_reply = false;
  std::string reply;
};

struct InputExhausted {};

// Flushes the screen, then waits up to timeout_ms (negative: without limit) for the next event.
// Returns false when the time ran out.
bool input_wait(InputEvent& event, int timeout_ms);

// Whether the terminal can report the mouse at all.
bool input_mouse_available();

// Switches the terminal's mouse reporting (motion and buttons) on or off.
void input_mouse_reporting(bool on);

// Flushes the screen and waits the given time; a key pressed meanwhile stays queued.
void input_pause(int milliseconds);

// Test script: the events that input_wait returns, in order, instead of the terminal's.
void input_script_keys(const std::vector<std::string>& keys);
void input_script_event(const InputEvent& event);
void input_script_clear();
// Events of the script not yet consumed.
size_t input_script_remaining();
