// Frame encoder cost: bytes and CPU time for a first full frame (a main screen in 16 colours with
// its box characters), for opening and closing a window with a shadow, for one changed cell and
// for a flush without changes, in every colour mode.
// Usage: terminal_bench [iterations]
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/internal/frame_encoder.h"
#include "platform/screen.h"
#include "toolkit/window.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The main program's screen: menu bar, background pattern, an information window, status line.
void draw_main_screen() {
  screen_clear();
  put_text(1, 1, std::string(80, ' '), 0x70);
  put_text(3, 1, cp437("Datei  Termine  Drucken/Zeit  Einstellungen  Ende"), 0x70);
  fill_background(2, 24, 0x17);
  draw_window(20, 6, 42, 10, cp437(" Zeitplanordnerei "), 0x1E, 0x1F, 4, 1);
  put_text(24, 9, cp437("Einträge im Speicher:  12"), 0x1F);
  put_text(24, 11, cp437("Datei: TERMINE.DAT"), 0x1F);
  put_text(1, 25, std::string(80, ' '), 0x30);
  put_text(3, 25, cp437("F1 Hilfe  F2 Eingabe  F4 Speichern  ESC Ende"), 0x30);
}

struct Figure {
  size_t bytes = 0;
  double microseconds = 0;
};

// Runs `step` (which changes the screen) and encodes the frame after it, `iterations` times
// from the same starting state; reports the bytes of one frame and the mean CPU time.
template <typename Prepare, typename Step>
Figure measure(const TermFrameOptions& options, int iterations, Prepare prepare, Step step) {
  Figure figure;
  double total = 0;
  for (int i = 0; i < iterations; ++i) {
    TermFrameState sent;
    prepare(sent);
    step();
    std::string out;
    double start = cpu_seconds();
    term_encode_frame(sent, screen_cells(), screen_cursor(), options, out);
    total += cpu_seconds() - start;
    figure.bytes = out.size();
  }
  figure.microseconds = total / iterations * 1e6;
  return figure;
}

void settle(TermFrameState& sent, const TermFrameOptions& options) {
  std::string ignored;
  term_encode_frame(sent, screen_cells(), screen_cursor(), options, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (iterations < 1) iterations = 1;
  struct Mode {
    const char* name;
    ColourMode mode;
  } modes[] = {{"16 colours", ColourMode::colours16},
               {"256 colours", ColourMode::palette256},
               {"24-bit", ColourMode::truecolor},
               {"8 colours", ColourMode::colours8},
               {"monochrome", ColourMode::monochrome}};
  std::printf("%-12s %22s %22s %22s %22s %14s\n", "mode", "first frame", "window open",
              "window close", "one cell", "no change");
  bool targets_met = true;
  for (const auto& m : modes) {
    TermFrameOptions options;
    options.mode = m.mode;
    Figure first = measure(
        options, iterations, [](TermFrameState&) { draw_main_screen(); }, [] {});
    Figure open = measure(
        options, iterations,
        [&](TermFrameState& sent) {
          clear_region_stack();
          draw_main_screen();
          settle(sent, options);
        },
        [] {
          save_region(15, 8, 52, 11);
          draw_window(15, 8, 51, 10, cp437(" Termin eingeben "), 0x4F, 0x4E, 2, 1);
        });
    Figure close = measure(
        options, iterations,
        [&](TermFrameState& sent) {
          clear_region_stack();
          draw_main_screen();
          save_region(15, 8, 52, 11);
          draw_window(15, 8, 51, 10, cp437(" Termin eingeben "), 0x4F, 0x4E, 2, 1);
          settle(sent, options);
        },
        [] { restore_region(15, 8, 52, 11); });
    Figure cell = measure(
        options, iterations,
        [&](TermFrameState& sent) {
          draw_main_screen();
          settle(sent, options);
        },
        [] {
          screen_set_cell(40, 12, ScreenCell{'7', 0x1F});
        });
    Figure none = measure(
        options, iterations,
        [&](TermFrameState& sent) {
          draw_main_screen();
          settle(sent, options);
        },
        [] {});
    auto show = [](const Figure& f) {
      char text[40];
      std::snprintf(text, sizeof text, "%6zu B %8.1f us", f.bytes, f.microseconds);
      return std::string(text);
    };
    std::printf("%-12s %22s %22s %22s %22s %14s\n", m.name, show(first).c_str(), show(open).c_str(),
                show(close).c_str(), show(cell).c_str(),
                (std::to_string(none.bytes) + " B").c_str());
    if (m.mode == ColourMode::colours16) {
      targets_met = first.bytes < 7000 && open.bytes < 2000 && cell.bytes < 30 && none.bytes == 0;
    }
  }
  std::printf(
      "targets in 16 colours (first frame < 7000 B, window open < 2000 B, one cell < 30 B, "
      "no change 0 B): %s\n",
      targets_met ? "met" : "MISSED");
  return targets_met ? 0 : 1;
}
