// The appointment lists: the dialogs that choose type, criterion, month and range, the list
// lines and headings, the paging of the monitor and the page breaks of the printer.
// State: the list month between commands.
#include "printing/lists.h"

#include <vector>

#include "book/book.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/input.h"
#include "printing/printer.h"
#include "settings/settings.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

const std::string line_end = "\r\n";

// Starts at 0 and is set by ask_list_month before a month list is made. For types 1 and 2 it is
// handed on all the same, but the headings and listed() look at the month for type 3 alone.
int list_month = 0;

const std::string& monitor_title() {
  static const std::string title = " Monitorliste ";
  return title;
}
const std::string& printer_title() {
  static const std::string title = " Druckerliste ";
  return title;
}

// The record number right-aligned in four characters.
std::string record_number_text(int n) {
  // Pads on the left and never cuts: 7 becomes "   7", while a number of five digits keeps them
  // all and pushes the rest of its line one cell to the right.
  std::string digits = plain_number(n);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), ' ');
  return digits;
}

// A field cut to its first n characters or padded with blanks to n.
std::string field_text(const std::string& field, size_t n) {
  std::string text = field.substr(0, n);
  text.resize(n, ' ');
  return text;
}

// Strips blanks at both ends, no other white space. A field of nothing but blanks has to leave
// early, since there is then no first character to count from.
std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The entry lines a list type shows: 1 and 2 for types 1 and 3, 3 and 4 for type 2.
const std::string& first_entry(const AppointmentRecord& record, int list_type) {
  return list_type == 2 ? record.entry3 : record.entry1;
}
const std::string& second_entry(const AppointmentRecord& record, int list_type) {
  return list_type == 2 ? record.entry4 : record.entry2;
}

// Records are numbered from 1, and n is used as the index without a check, so callers must keep it
// within 1 to book.record_count.
const AppointmentRecord& record_at(int n) { return book.records[static_cast<size_t>(n)]; }

// The month rule of month lists; other list types take every record.
bool listed(int n, int list_type, int month) {
  return list_type != 3 || in_list_month(record_at(n).month, month);
}

// Names no channel: the bytes go wherever the file channel stands at that moment. print_list
// therefore calls printer_setup before the first heading and finish_printout after the last line.
void send(const std::string& bytes) { file_write_bytes(bytes); }

// The callback is optional; a context without one just gets no main status.
void show_main_status(const ListContext& context) {
  if (context.show_main_status != nullptr) context.show_main_status();
}

// The heading of a list, on the screen or on the printer; the screen is cleared first.
void list_header(int list_type, int output_device, int month, const ListContext& context) {
  fill_background(1, 25, colors[role_background]);
  if (output_device == 0) {
    put_text(1, 1, monitor_list_heading(list_type, month), colors[role_input_zones]);
  } else {
    // The heading brings its own line ends, so it goes out as plain bytes and not through
    // print_line.
    send(printer_list_heading(list_type, month, context.today));
  }
}

// One monitor line with paging. False when the user ended the list at the paging prompt.
bool show_list_line(int n, int list_type, int month, int& line_counter) {
  // A record the month rule leaves out returns true, so the caller's loop goes on, and it uses up
  // no row.
  if (!listed(n, list_type, month)) return true;
  // line_counter starts at 1, so the first record lands on row 3 and the last of a page, with the
  // counter at 21, on row 23. Row 1 keeps the heading and row 25 is left for the prompt.
  put_text(1, line_counter + 2, pad_right(monitor_list_line(n, list_type), 80),
           colors[role_background]);
  ++line_counter;
  if (line_counter < 22) return true;
  show_status_line(25, "     Weiter mit > RETURN <    Abbruch mit > ESC <    ");
  // The prompt comes as soon as the 21st line is shown, even if no record follows. Any key but
  // RETURN ends the list, not ESC alone.
  if (read_key() != key_return) return false;
  line_counter = 1;
  fill_background(2, 25, colors[role_background]);
  return true;
}

// One printer line with the page break of the printer type and page length.
void print_list_line(int n, int list_type, int month, int& line_counter,
                     const ListContext& context) {
  // Leaving before the counter moves keeps skipped records out of the page length.
  if (!listed(n, list_type, month)) return;
  print_line(printer_list_line(n, list_type));
  ++line_counter;
  const int* settings = context.settings;
  const bool needle = settings[printer_type] == printer_needle;
  const bool laser = settings[printer_type] == printer_laser;
  // The counter starts at 1 and is raised after the line is sent, so 60 is reached after 59
  // records and 53 after 52. The 72-line needle page is ended with a form feed; the 60-line needle
  // page and the laser ask for a new sheet instead. With other settings there is no break and the
  // list runs on.
  if (needle && settings[page_length] == 72 && line_counter == 60) {
    print_line(printer_byte(12));
  } else if (((needle && settings[page_length] == 60) || laser) && line_counter == 53) {
    show_main_status(context);
    show_insert_new_page();
  } else {
    return;
  }
  // The heading of the new page is sent in normal pitch. print_list switches back to condensed
  // before the next record of a range or month list; marked lists stay in normal pitch.
  normal_pitch(context.printer_port, settings);
  list_header(list_type, 1, month, context);
  line_counter = 1;
  fill_background(2, 25, colors[role_background]);
}

void end_message() { message_box_bottom(" Achtung ", {" Bitte Taste !  Dateiende !! "}, 1); }

}  // namespace

// Compares text, not numbers. A single digit gets a leading zero because the search is for two
// digits: "3" becomes "03" and matches March, where "3" alone would match no month. An empty field
// belongs to no month.
bool in_list_month(const std::string& field, int month) {
  std::string text = trim(field);
  if (text.empty()) return false;
  if (text.size() == 1) text.insert(0, "0");
  // Built digit by digit, which holds for 0 to 99: 3 gives "03" and 12 gives "12".
  const std::string digits = {static_cast<char>('0' + month / 10),
                              static_cast<char>('0' + month % 10)};
  // A test for the two digits anywhere in the field, as the old program made it: "103" is in
  // the list of March too.
  return text.find(digits) != std::string::npos;
}

// With a number of up to four digits the line is 79 characters long: 15 up to the first entry, 31
// for it, 2 for the comma and blank, 31 for the second. Widening a field would push it past the 80
// columns.
std::string monitor_list_line(int n, int list_type) {
  const AppointmentRecord& record = record_at(n);
  return record_number_text(n) + ". " + field_text(record.day, 2) + "  " +
         field_text(record.month, 2) + " , " + field_text(first_entry(record, list_type), 31) +
         ", " + field_text(second_entry(record, list_type), 31);
}

// Entries get 40 characters here against 31 on the monitor, which makes a line of 96 characters.
std::string printer_list_line(int n, int list_type) {
  const AppointmentRecord& record = record_at(n);
  return record_number_text(n) + ". " + field_text(record.day, 2) + "  " +
         field_text(record.month, 2) + ", " + field_text(first_entry(record, list_type), 40) +
         ", " + field_text(second_entry(record, list_type), 40);
}

std::string monitor_list_heading(int list_type, int month) {
  static const std::string headings[] = {
      "",
      cp437(" Nr.  Tag Monat  Einträge(1)"),
      cp437(" Nr.  Tag Monat  Einträge(2)"),
      cp437(" Nr.  Tag Monat  Einträge(1)     Monatsliste : "),
  };
  std::string heading = list_type >= 1 && list_type <= 3 ? headings[list_type] : "";
  if (list_type == 3) heading += number_text(month) + ". Monat ";
  return pad_right(heading, 80);
}

std::string printer_list_heading(int list_type, int month, const std::string& today) {
  static const std::string columns[] = {
      "",
      cp437(" Nr.  Tag  Monat Einträge (1) / (2) "),
      cp437(" Nr.  Tag  Monat Einträge (3) / (4) "),
      cp437(" Nr.  Tag  Monat Einträge (1) / (2)      "),
  };
  std::string column = list_type >= 1 && list_type <= 3 ? columns[list_type] : "";
  if (list_type == 3) column += number_text(month) + ".Monat ";
  // Five lines in all: title with date, blank, column names, rule, blank. print_list_line does not
  // count them, so a longer heading means lowering its limits of 60 and 53.
  return " T E R M I N L I S T E               " + today + line_end + line_end + column + line_end +
         std::string(70, '\xc4') + line_end + line_end;
}

void choose_list_type(int& list_type, std::string& key, int output_device) {
  static const std::vector<std::string> items[] = {
      {" 1. Liste {   Tag Monat 1.Typ Monitor   } ", " 2. Liste {   Tag Monat 2.Typ Monitor   } ",
       " 3. Liste {   Liste eines Monats        } "},
      {" 1. Liste {   Tag Monat 1.Typ Drucker   } ", " 2. Liste {   Tag Monat 2.Typ Drucker   } ",
       " 3. Liste {   Liste eines Monats        } "},
  };
  fill_background(4, 25, colors[role_background]);
  choice_box(14, 10, list_type, cp437(" Typ wählen "), items[output_device == 0 ? 0 : 1], 3,
             colors[role_menu_frame], colors[role_input_window], 0);
  // The key is derived from the choice, not from what was pressed: 0 means that nothing was chosen
  // and is passed on as ESC.
  key = list_type == 0 ? key_esc : key_return;
}

// Yields 1 for a range and 2 for the marked records. The third criterion of print_list, all
// records, is not offered here; list_command sets it for month lists.
void choose_list_criterion(int& list_criterion, std::string& key) {
  static const std::vector<std::string> items = {" Listen  Kriterium   {von .. bis} ",
                                                 cp437(" Markierte Datensätze als Liste   ")};
  choice_box(24, 18, list_criterion, cp437(" Typ wählen "), items, 2, colors[role_menu_frame],
             colors[role_input_window], 0);
  key = list_criterion == 0 ? key_esc : key_return;
}

void ask_list_month(int& month, std::string& key) {
  static const std::vector<std::string> hints = {"Bitte geben Sie die Ziffern    ",
                                                 "des entsprechenden Monats ein !"};
  for (;;) {
    // The date is read on each pass, so after help or a rejected entry the field shows the current
    // month again, "08" in August, and not what was typed.
    int day = 0, current_month = 0, year = 0;
    dos_get_date(day, current_month, year);
    std::string text = {static_cast<char>('0' + current_month / 10),
                        static_cast<char>('0' + current_month % 10)};
    input_box(" Monat ", hints, 2, "Ziffer(n) :", text, 2, 2, number_chars,
              key_return + key_esc + key_f1, key, 23);
    if (key == key_f1) {
      help_from_dialog();
      continue;
    }
    text = trim(text);
    if (text.size() == 1) text.insert(0, "0");
    const long value = round_half_even(text_value(text));
    // Whatever key ended the box, a month outside 1 to 12 brings it back.
    if (value < 1 || value > 12) continue;
    month = static_cast<int>(value);
    // ESC also gets here with a valid month in the field, and month is then already overwritten;
    // the caller has to look at the key.
    return;
  }
}

// Uses the same test as listed(), so a count above 0 means that the month list will have at least
// one line.
void check_month_present(int month, int& count) {
  count = 0;
  for (int n = 1; n <= book.record_count; ++n) {
    if (in_list_month(record_at(n).month, month)) ++count;
  }
  if (count > 0) return;
  fill_background(1, 3, colors[role_background]);
  show_status_line(1, " Vallek Software             Zeitplanordnerei ");
  show_status_line(25, "    Bitte Achtung !     Monat nicht vorhanden !    ");
  input_pause(1000);
}

void ask_output_range(int& from, int& to, const std::string& title, std::string& key,
                      int search_number) {
  draw_window(62, 3, 16, 3, " Gesamtzahl :", colors[role_window_frame], colors[role_window_inside],
              2, 1);
  put_text(68, 4, number_text(book.record_count), colors[role_menu_title_selection]);
  draw_window(3, 2, 54, 3, " { Ausgabe } " + title, colors[role_window_frame],
              colors[role_window_inside], 4, 1);
  put_text(7, 3, " von Nr.: ", colors[role_background]);
  put_text(35, 3, " bis Nr.: ", colors[role_background]);
  const std::string exit_keys = key_esc + key_return + key_up + key_down;
  // One field of four characters; the value as the old program read it.
  auto edit_number = [&](int column, int preset) {
    std::string text = number_text(preset);
    int position = 1, started = 0, mode = 0, modified = 0;
    edit_line(text, column, 3, 4, 4, position, started, mode, number_chars, exit_keys,
              colors[role_input_zones], key, modified);
    return static_cast<int>(round_half_even(text_value(text)));
  };
  for (;;) {
    // The preset is the record last searched for, if there is one, otherwise record 1. It is the
    // same on each pass, so going back with cursor up does not bring back the number typed before.
    const int start = edit_number(17, search_number > 0 ? search_number : 1);
    if (key == key_esc) return;
    // Cursor up keeps the start of an earlier pass (0 before the first).
    if (key != key_up) from = start;
    const int end = edit_number(45, book.record_count);
    // ESC here leaves the new start in from with to untouched, so the caller must test the key
    // before using either.
    if (key == key_esc) return;
    if (key == key_up) continue;
    // Of the two numbers, the end alone is checked against the record count. An end below the
    // start is accepted, and the loop in print_list then runs over no record.
    to = end;
    if (to > book.record_count) {
      show_number_too_large();
      continue;
    }
    return;
  }
}

void print_list(int list_type, int list_criterion, std::string& key, int output_device, int month,
                const ListContext& context) {
  int line_counter = 1;
  fill_background(1, 4, colors[role_background]);
  const std::string& title = output_device == 0 ? monitor_title() : printer_title();
  const bool printer = output_device != 0;
  int from = 0;
  int to = 0;
  if (list_criterion == 1) {
    ask_output_range(from, to, title, key, context.search_number);
  } else if (list_criterion == 3) {
    // Takes all records; for a month list, listed() then picks those of the month.
    from = 1;
    to = book.record_count;
  } else if (list_criterion != 2) {
    key = key_esc;
    return;
  }
  if (list_criterion == 2) {
    // Nothing in this branch has set the key, so this tests the one the caller passed in.
    if (key == key_esc || list_type == 0) return;
    int count = 0;
    count_marked(count);
    // count_marked has already shown its notice. Leaving here comes before printer_setup, so no
    // printout is begun for an empty list.
    if (count == 0) return;
    if (printer) printer_setup(context.printer_port, context.settings, PrintJob::list);
    list_header(list_type, output_device, month, context);
    // Marked lists go out in normal pitch, without the printing notice and the eject question.
    for (int n = 1; n <= book.record_count; ++n) {
      if (record_at(n).mark != "#") continue;
      if (!printer) {
        if (!show_list_line(n, list_type, month, line_counter)) break;
      } else {
        print_list_line(n, list_type, month, line_counter, context);
      }
    }
    if (printer) finish_printout();
    end_message();
    return;
  }
  if (key == key_esc) return;
  if (printer) printer_setup(context.printer_port, context.settings, PrintJob::list);
  list_header(list_type, output_device, month, context);
  // A start below 1 lists from record 1.
  for (int n = from < 1 ? 1 : from; n <= to; ++n) {
    if (!printer) {
      if (!show_list_line(n, list_type, month, line_counter)) break;
      continue;
    }
    // Condensed print before every record, also before one the month rule then leaves out.
    condensed_pitch(context.settings);
    // A page break inside print_list_line clears all 25 rows through list_header, so the status
    // and the printing notice are drawn anew for each record.
    show_main_status(context);
    show_printing();
    print_list_line(n, list_type, month, line_counter, context);
  }
  if (printer) {
    fill_background(1, 25, colors[role_background]);
    show_main_status(context);
    int eject = 0;
    ask_eject(eject);
    // The eject must come before finish_printout, while the printout is still open; any answer but
    // 1 leaves the page in the printer.
    if (eject == 1) eject_page(context.settings);
    finish_printout();
  }
  end_message();
}

void list_command(int output_device, const ListContext& context) {
  if (book.record_count == 0) {
    show_no_data();
    return;
  }
  int list_type = 0;
  std::string key;
  choose_list_type(list_type, key, output_device);
  if (key == key_esc) return;
  // The value for month lists, which skip the criterion dialog; for types 1 and 2 the dialog
  // replaces it.
  int list_criterion = 3;
  if (list_type != 3) {
    choose_list_criterion(list_criterion, key);
    if (key == key_esc) return;
  }
  if (list_type == 3) {
    ask_list_month(list_month, key);
    if (key == key_esc) return;
    int count = 0;
    check_month_present(list_month, count);
    // A month without records ends the command here, before the printer is set up or a heading
    // drawn.
    if (count == 0) return;
  }
  print_list(list_type, list_criterion, key, output_device, list_month, context);
}
