// Printer control: the print channel (file number 1 opened on a printer port) and every control
// sequence the program sends to needle printers (ESC/P) and laser or ink printers (PCL).
// State: none of its own; the channel is file number 1 of platform/dosfs.h, open from the first
// operation of a printout to finish_printout (or the next operation that opens a file).
// `settings` is printer_settings, counted from 1 (element 0 is not used).
#pragma once

#include <string>

// Closes all files and opens `port` ("LPT1:" ...) for output as the print channel; the channel
// never wraps lines. A channel already open on `port` stays open, so that one printout reaches a
// print command as one job.
void open_printer(const std::string& port);

// open_printer, then the full initialisation of a needle / laser printer.
void needle_setup(const std::string& port, const int* settings);
void laser_setup(const std::string& port, const int* settings);

// open_printer, then page length and the left margin of calendars or of lists.
void needle_calendar_margin(const std::string& port, const int* settings);
void laser_calendar_margin(const std::string& port, const int* settings);
void needle_list_margin(const std::string& port, const int* settings);
void laser_list_margin(const std::string& port, const int* settings);

// What a printout is, for its margin and page length.
enum class PrintJob { calendar, list };
// open_printer, then the set-up and the margin for `job` of the printer type; another type gets
// no control bytes at all, only the open channel.
void printer_setup(const std::string& port, const int* settings, PrintJob job);

// On the open channel: `text` and a CR LF line end.
void print_line(const std::string& text);

// open_printer, then 10 characters per inch for the printer type.
void normal_pitch(const std::string& port, const int* settings);
// On the open channel: condensed print for one list line.
void condensed_pitch(const int* settings);

// Asks whether to eject the paper: 1 yes, 0 no; ESC leaves `result` as the caller set it.
void ask_eject(int& result);
// On the open channel: form feed (needle) or page eject (laser).
void eject_page(const int* settings);

// After the last line of a printout: flushes and closes the print channel and raises the
// run-time error of a fault, so that it is reported at the printout that caused it.
void finish_printout();

// Closes all files, opens the port and sends the reset of the printer type with a line end:
// ESC "@" for a needle printer, ESC "E" for a laser printer, nothing for another type.
void printer_reset(const std::string& port, const int* settings);

// Text of one byte with value `value`; outside 0 to 255 run-time error 5, as the old program's
// character conversion failed.
std::string printer_byte(int value);
