// Input events: the test script, or the terminal once it is taken. State: the script, the bytes
// the decoder has not finished, and the decoded events not yet handed out.
#include "platform/input.h"

#include <algorithm>
#include <deque>

#include "platform/internal/key_decoder.h"
#include "platform/internal/term_io.h"
#include "platform/terminal.h"

namespace {

std::deque<InputEvent> script;
// Set by input_script_*: from then on the script answers, and running dry ends the test.
bool script_in_use = false;

std::string pending;              // bytes of a sequence not complete yet
long long incomplete_since = -1;  // when the decoder first asked to wait for the rest
std::deque<InputEvent> queue;     // decoded, not yet returned

// How long the rest of an incomplete sequence may take: a lone ESC is the Esc key after a short
// wait; a string while the terminal's answers are awaited is one of them, whose rest must not
// come out as typed keys.
int fragment_wait_ms() {
  const bool string =
      pending.size() >= 2 && pending[0] == '\x1b' && (pending[1] == ']' || pending[1] == 'P');
  return string && term_answers_awaited() ? term_answer_wait_ms : term_escape_wait_ms;
}

// One wait on the terminal; decodes what came. The terminal's answers go to the terminal layer;
// keys that come while the window is too small are dropped (the user cannot see what they
// would do), but for ESC and Ctrl+C, which end the program from the notice.
void wait_and_decode(int wait_ms) {
  std::string bytes;
  term_wait_input(wait_ms, true, bytes);
  pending += bytes;
  if (pending.empty()) {
    incomplete_since = -1;
    return;
  }
  long long now = term_now_ms();
  bool force = incomplete_since >= 0 && now - incomplete_since >= fragment_wait_ms();
  std::vector<InputEvent> events;
  bool incomplete = term_decode_input(pending, force, events, term_input_charset());
  if (!incomplete) {
    incomplete_since = -1;
  } else if (incomplete_since < 0) {
    incomplete_since = now;
  }
  for (auto& event : events) {
    if (event.is_reply) {
      term_take_reply(event.reply);
    } else if (term_size_fits()) {
      queue.push_back(std::move(event));
    } else if (!event.is_mouse && (event.key == "\x1b" || event.key == "\x03")) {
      // The notice of the small window names its way out: ESC or Ctrl+C.
      term_quit_from_notice();
    }
  }
}

// The wait up to `wait` (negative: without limit) shortened to what the rest of an incomplete
// sequence may still take.
int bounded_wait(int wait) {
  if (incomplete_since < 0) return wait;
  const long long now = term_now_ms();
  int left = static_cast<int>(std::max(0LL, incomplete_since + fragment_wait_ms() - now));
  return wait < 0 ? left : std::min(wait, left);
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
    // The rest of a sequence is worth its short wait even when the caller's time is up.
    if (incomplete_since >= 0) wait = wait == 0 ? bounded_wait(-1) : bounded_wait(wait);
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
    if (term_answers_awaited() || incomplete_since >= 0) {
      // The answers to the queries of the start are taken as they come (the title is paused on
      // at once); keys among them wait in the queue for the next input_wait.
      wait_and_decode(bounded_wait(static_cast<int>(left)));
      term_flush();
      continue;
    }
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
