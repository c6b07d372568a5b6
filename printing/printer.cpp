// Printer control sequences for needle (ESC/P) and laser or ink (PCL) printers, sent through the
// print channel, file number 1.
#include "printing/printer.h"

#include <vector>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/run_error.h"
#include "settings/settings.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

const std::string esc = "\x1b";
const std::string line_end = "\r\n";

void send(const std::string& bytes) { file_write_bytes(bytes); }

}  // namespace

std::string printer_byte(int value) {
  if (value < 0 || value > 255) raise_run_error(error_invalid_argument);
  return std::string(1, static_cast<char>(value));
}

void open_printer(const std::string& port) {
  // Every operation of a printout opens the port again. A print command would take each opening
  // as a job of its own, and a printer that resets between jobs would lose the set-up; the bytes
  // at the printer are the same when the open channel goes on.
  if (file_printer_open(port)) return;
  file_close_all();
  // The channel writes bytes unchanged and never wraps: nothing to switch off here.
  file_open_printer(port);
}

void needle_setup(const std::string& port, const int* settings) {
  open_printer(port);
  send(esc + "@");
  send(esc + "R" + printer_byte(settings[charset_country]));
  send(esc + "x" + printer_byte(settings[print_quality]));
  send(esc + "k" + printer_byte(settings[nlq_typeface]));
  send(esc + "t" + printer_byte(1));
  send(esc + "6");
}

void laser_setup(const std::string& port, const int* settings) {
  open_printer(port);
  send(esc + "E");
  send(esc + "&l0O");
  switch (settings[charset_country]) {
    case 0:
      send(esc + "(1E");
      break;
    case 1:
      send(esc + "(1F");
      break;
    case 2:
      send(esc + "(1G");
      break;
    case 6:
      send(esc + "(0I");
      break;
    case 7:
      send(esc + "(2S");
      break;
    default:
      break;
  }
  // PC-8 always follows the national set, so the printer ends up with code page 437.
  send(esc + "(10U");
  send(esc + "(3@");
  send(esc + "(s10H");
  send(esc + "(s0P");
  send(esc + "(s12V");
  send(esc + "(s0S");
  send(esc + "(s3B");
  send(esc + "(s" + plain_number(settings[laser_typeface]) + "T");
  if (settings[print_quality] == 1) send(esc + "(s2Q");
  if (settings[print_quality] == 0) send(esc + "(s1Q");
}

void needle_calendar_margin(const std::string& port, const int* settings) {
  open_printer(port);
  send(esc + "C" + printer_byte(settings[page_length]));
  send(esc + "l" + printer_byte(settings[calendar_margin]));
}

void needle_list_margin(const std::string& port, const int* settings) {
  open_printer(port);
  send(esc + "C" + printer_byte(settings[page_length]));
  send(esc + "l" + printer_byte(settings[list_margin]));
}

// The laser page length is not sent: the printer's own length for A4 applies.
void laser_calendar_margin(const std::string& port, const int* settings) {
  open_printer(port);
  send(esc + "&l26A");
  send(esc + "&a" + plain_number(settings[calendar_margin]) + "L");
}

void laser_list_margin(const std::string& port, const int* settings) {
  open_printer(port);
  send(esc + "&l26A");
  send(esc + "&a" + plain_number(settings[list_margin]) + "L");
}

void printer_setup(const std::string& port, const int* settings, PrintJob job) {
  if (settings[printer_type] == printer_needle) {
    needle_setup(port, settings);
    if (job == PrintJob::calendar) needle_calendar_margin(port, settings);
    if (job == PrintJob::list) needle_list_margin(port, settings);
  } else if (settings[printer_type] == printer_laser) {
    laser_setup(port, settings);
    if (job == PrintJob::calendar) laser_calendar_margin(port, settings);
    if (job == PrintJob::list) laser_list_margin(port, settings);
  } else {
    open_printer(port);
  }
}

void print_line(const std::string& text) { send(text + line_end); }

void normal_pitch(const std::string& port, const int* settings) {
  open_printer(port);
  if (settings[printer_type] == printer_needle) send(printer_byte(18));
  if (settings[printer_type] == printer_laser) send(esc + "(s10H");
}

void condensed_pitch(const int* settings) {
  if (settings[printer_type] == printer_needle) send(printer_byte(15));
  if (settings[printer_type] == printer_laser) send(esc + "(s0P" + esc + "(s20H" + esc + "(s0B");
}

void ask_eject(int& result) {
  static const std::string notice =
      cp437("  Wählen Sie, ob das Papier ausgestoßen werden soll !  ");
  static const std::string title = cp437("{ Ausstoßen ? }");
  static const std::vector<std::string> items = {cp437(" Nein, Liste nicht ausstoßen "),
                                                 cp437(" Ja,   Liste ausstoßen       ")};
  show_status_line(25, notice);
  int choice = 0;
  choice_box(26, 11, choice, title, items, 2, colors[role_menu_frame], colors[role_input_window],
             1);
  if (choice == 1) result = 0;
  if (choice == 2) result = 1;
}

void eject_page(const int* settings) {
  if (settings[printer_type] == printer_needle) send(printer_byte(12));
  if (settings[printer_type] == printer_laser) send(esc + "&l0H");
}

void finish_printout() { file_finish_printer(); }

void printer_reset(const std::string& port, const int* settings) {
  open_printer(port);
  if (settings[printer_type] == printer_needle) send(esc + "@" + line_end);
  if (settings[printer_type] == printer_laser) send(esc + "E" + line_end);
}
