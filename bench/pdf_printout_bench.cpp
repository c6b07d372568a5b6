// A month calendar as PDF, the whole process: a four-line December calendar of a full book (one
// record on every day of a leap year, four entry lines each) on a laser printer of 60 lines,
// printed to "pdf:FILE" with its page breaks, footnotes and small calendars, and its end (the
// pages drawn with cairo, the font subset embedded, the file written). hyperfine measures it
// beside remind's rem2pdf and pcal (bench/pdf_peers.sh).
// Usage: pdf_printout_bench FILE.pdf    (without FILE: one printout into a temporary directory,
//                                        and its size)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "book/book.h"
#include "calendar/month_printout.h"
#include "platform/dosfs.h"
#include "printing/printer.h"
#include "bench/printout_bench.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  std::filesystem::path dir;
  std::filesystem::path pdf;
  if (argc > 1) {
    pdf = std::filesystem::absolute(argv[1]);
    dir = pdf.parent_path();
  } else {
    char name[] = "/tmp/pdf-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) return 1;
    dir = name;
    pdf = dir / "dezember.pdf";
  }
  setenv("VUREDE_LPT1", ("pdf:" + pdf.string()).c_str(), 1);
  setenv("VUREDE_DRIVE_C", dir.c_str(), 1);
  dosfs_init();

  int settings[printer_setting_count + 1] = {};
  laser_calendar_settings(settings);
  AppointmentBook records;
  const int lengths[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= lengths[month]; ++day) {
      records.records[static_cast<size_t>(++records.record_count)] = full_book_record(day, month);
    }
  }
  fill_entry_tables(records);
  print_month_calendar(12, 2024, 1, 31, layout_four_lines, settings, 1, "LPT1:", "termine",
                       "20.12.2024");
  finish_printout();
  if (argc <= 1) {
    std::printf("month calendar as PDF, laser, four lines, 31 days: %ju bytes (%s)\n",
                static_cast<uintmax_t>(std::filesystem::file_size(pdf)), pdf.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return 0;
}
