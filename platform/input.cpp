// Input events: the test script, or the terminal once it is taken. State: the script, the bytes
// the decoder has not finished, and the decoded events not yet handed out.
#include "platform/input.h"

#include <algorithm>
#include <deque>

#include "platform/key_decoder.h"
#include "platform/term_io.h"
#include "platform/terminal.h"

namespace {

std::deque<InputEvent> script;
// Set by input_script_*: from then on the script answers, and running dry ends the test.
bool script_in_use = false;

std::string pending;              // bytes of a sequence not complete yet
long long incomplete_since = -1;  // when the decoder first asked to wait for the rest
std::deque<InputEvent> queue;     // decoded, not yet returned

// One wait on the terminal; decodes what came. Keys that come while the window is too small are
// dropped: the user cannot see what they would do.
void wait_and_decode(int wait_ms) {
  std::string bytes;
  term_wait_input(wait_ms, true, bytes);
  pending += bytes;
  if (pending.empty()) {
    incomplete_since = -1;
    return;
  }
  long long now = term_now_ms();
  bool force = incomplete_since >= 0 && now - incomplete_since >= term_escape_wait_ms;
  std::vector<InputEvent> events;
  bool incomplete = term_decode_input(pending, force, events, term_input_charset());
  if (!incomplete) {
    incomplete_since = -1;
  } else if (incomplete_since < 0) {
    incomplete_since = now;
  }
  if (!term_size_fits()) return;
  for (auto& event : events) queue.push_back(std::move(event));
}

}  // namespace

bool input_wait(InputEvent& event, int timeout_ms) {
  if (script_in_use || !term_active()) {
    term_flush();
    if (script.empty()) throw InputExhausted{};
    event = script.front();
    script.pop_front();
    return true;
  }
  long long deadline = timeout_ms >= 0 ? term_now_ms() + timeout_ms : -1;
  for (;;) {
    term_flush();
    if (!queue.empty() && term_size_fits()) {
      event = std::move(queue.front());
      queue.pop_front();
      return true;
    }
    long long now = term_now_ms();
    int wait = -1;
    if (deadline >= 0) wait = static_cast<int>(std::max(0LL, deadline - now));
    if (incomplete_since >= 0) {
      // The rest of a sequence is worth its short wait even when the caller's time is up.
      int escape_left =
          static_cast<int>(std::max(0LL, incomplete_since + term_escape_wait_ms - now));
      wait = wait <= 0 ? escape_left : std::min(wait, escape_left);
    }
    wait_and_decode(wait);
    if (deadline >= 0 && term_now_ms() >= deadline && queue.empty() && incomplete_since < 0) {
      return false;
    }
  }
}

bool input_mouse_available() { return term_mouse_capable(); }

void input_mouse_reporting(bool on) { term_set_mouse_reporting(on); }

void input_pause(int milliseconds) {
  term_flush();
  if (!term_active()) return;
  long long deadline = term_now_ms() + std::max(0, milliseconds);
  std::string ignored;
  for (;;) {
    long long left = deadline - term_now_ms();
    if (left <= 0) return;
    // Only the signal pipe: keys stay in the terminal until the next input_wait.
    if (term_wait_input(static_cast<int>(left), false, ignored) == TermWake::signal) term_flush();
  }
}

void input_script_keys(const std::vector<std::string>& keys) {
  script_in_use = true;
  for (const auto& key : keys) {
    InputEvent event;
    event.key = key;
    script.push_back(event);
  }
}

void input_script_event(const InputEvent& event) {
  script_in_use = true;
  script.push_back(event);
}

void input_script_clear() {
  script.clear();
  script_in_use = false;
}

size_t input_script_remaining() { return script.size(); }
