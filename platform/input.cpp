// Input events: the test script, or the terminal once it is taken.
// (The terminal side is filled in by the terminal layer; until then only the script answers.)
#include "platform/input.h"

#include <deque>

#include "platform/terminal.h"

namespace {

std::deque<InputEvent> script;

}  // namespace

bool input_wait(InputEvent& event, int /*timeout_ms*/) {
  term_flush();
  if (script.empty()) throw InputExhausted{};
  event = script.front();
  script.pop_front();
  return true;
}

bool input_mouse_available() { return false; }

void input_mouse_reporting(bool /*on*/) {}

void input_pause(int /*milliseconds*/) { term_flush(); }

void input_script_keys(const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    InputEvent event;
    event.key = key;
    script.push_back(event);
  }
}

void input_script_event(const InputEvent& event) { script.push_back(event); }

void input_script_clear() { script.clear(); }

size_t input_script_remaining() { return script.size(); }
