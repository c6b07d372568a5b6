// Shared set-up of the printout benchmarks: the laser printer of 60 lines with the distributed
// settings, and the record that fills each day of a full book.
#pragma once

#include <string>

#include "book/book.h"
#include "settings/settings.h"

// printer_settings (counted from 1) of a laser printer: letter quality, German character set,
// four-line calendars of 60 lines, margin 5, typeface 3.
inline void laser_calendar_settings(int* settings) {
  settings[printer_type] = 1;
  settings[print_quality] = 1;
  settings[charset_country] = 2;
  settings[calendar_lines] = 1;
  settings[page_length] = 60;
  settings[calendar_margin] = 5;
  settings[laser_typeface] = 3;
}

// The record of a full book for one day: four entry lines.
inline AppointmentRecord full_book_record(int day, int month) {
  return AppointmentRecord{std::to_string(day),
                           std::to_string(month),
                           "Besprechung im Haus",
                           "Unterlagen mitbringen",
                           "Raum 12",
                           "Tel. 0711 / 44 55 66",
                           ""};
}
