// Month calendar printout cost: CPU time from the last key of the dialog (the range choice) to
// the last byte of a whole four-line month calendar on a laser printer of 60 lines (set-up,
// margin, holidays, 31 days with their page breaks, footnotes, small calendars), with the
// channel flushed and checked at the end. The port goes to a file in a temporary directory.
// Usage: calendar_printout_bench [repetitions]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "book/book.h"
#include "calendar/month_printout.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "printing/printer.h"
#include "bench/printout_bench.h"
#include "settings/settings.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 2000;
  char name[] = "/tmp/calendar-bench-XXXXXX";
  if (mkdtemp(name) == nullptr) return 1;
  const std::filesystem::path dir = name;
  const std::filesystem::path port_file = dir / "lpt1.out";
  setenv("VUREDE_LPT1", port_file.c_str(), 1);
  setenv("VUREDE_DRIVE_C", dir.c_str(), 1);
  dosfs_init();

  int settings[printer_setting_count + 1] = {};
  laser_calendar_settings(settings);
  // A full book: one record for every day of the year, four entry lines each.
  AppointmentBook records;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= 31 && records.record_count < max_records; ++day) {
      records.records[static_cast<size_t>(++records.record_count)] = full_book_record(day, month);
    }
  }
  fill_entry_tables(records);

  double total = 0;
  double finishing = 0;
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    // Each calendar goes onto an empty file, as a fresh printout would append to its own.
    file_close_all();
    std::filesystem::remove(port_file);
    const double start = cpu_seconds();
    // December: 31 days, the footnote-free month with the most holidays of the table.
    print_month_calendar(12, 1993, 1, 31, layout_four_lines, settings, 1, "LPT1:", "termine",
                         "20.12.1993");
    const double printed = cpu_seconds();
    finish_printout();
    const double used = cpu_seconds() - start;
    finishing += cpu_seconds() - printed;
    total += used;
    times.push_back(used);
  }
  file_close_all();
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double longest = times.back();
  const auto bytes = std::filesystem::file_size(port_file);
  std::printf(
      "month calendar, laser, four lines, 31 days: %ju bytes, %.3f ms CPU on average, %.3f ms "
      "median, %.3f ms longest, over %d printouts (target under 2 ms); of it %.3f ms for the flush "
      "and check of "
      "the channel at the end\n",
      static_cast<uintmax_t>(bytes), 1000.0 * total / repetitions, 1000.0 * median,
      1000.0 * longest, repetitions, 1000.0 * finishing / repetitions);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
