// The hardware-information module `info`: one window of what the system learns about the
// machine, shown until a key or a click. State: the facts read once when the window is drawn.
#pragma once

#include <string>

// What the window shows, each value as its line shows it (already padded).
struct HardwareFacts {
  std::string drive;
  std::string free_space;
  std::string path;
  std::string adapter;
  std::string printer_ports;
  std::string serial_ports;
  std::string country;
  std::string version;
  std::string weekday;
  std::string date;
  std::string time;
  std::string memory;
  std::string mouse;
};

// The weekday name for 0 (Sunday) to 6: German for DOS country 49, else English.
std::string weekday_name(int weekday, int country_code);

// The country line's text for a DOS country code: 49, 44 and 1 have theirs, any other is empty.
std::string country_text(int country_code);

// The facts of this machine now; `mouse_present` is the answer of the mouse test at start.
HardwareFacts read_hardware_facts(int mouse_present);

// Draws the hardware window with `facts`, waits for a key or a click and closes it again.
void show_hardware_window(const HardwareFacts& facts);

// The whole program: takes the terminal, reads the colour roles with `load_colours` (the reader
// of "term.prt" in the working directory; read_program_colours), shows the window, clears the
// screen and gives the terminal back.
int info_main(void (*load_colours)());
