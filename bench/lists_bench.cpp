// The monitor list, run by hand: a book of 366 records listed on the monitor and paged through
// to the end with RETURN, many times over; the bytes written to the terminal and the CPU of the
// program for each page (one RETURN to the next full screen of 21 lines).
// Usage: lists_bench [path of vurede]; by default the vurede of this build tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp437.h"
#include "bench/bench_support.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const std::string program =
      argc > 1
          ? argv[1]
          : (fs::absolute(argv[0]).parent_path().parent_path() / "programs" / "vurede").string();
  char pattern[] = "/tmp/vurede-lists-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path directory = pattern;
  {
    std::ofstream settings(directory / "term.prt", std::ios::binary);
    for (int role : {127, 31, 31, 31, 31, 63, 49, 31, 49, 31, 112, 156}) settings << role << "\r\n";
    settings << "\"LPT1:\",\"vurede\",1,30,20,\"C:\"\r\n1,1\r\n";
    for (int value : {0, 0, 1, 2, 5, 1, 72, 5, 3, 0, 0, 219, 0, 0, 0}) settings << value << "\r\n";
    // Two entry lines in every record, of texts that differ from line to line and from page to
    // page (21 lines a page, 8 and 5 texts), so that a new page changes most of its cells.
    static const char* const first[] = {"Zahnarzt, 10 Uhr",
                                        "Geburtstag Jörg: Geschenk besorgen",
                                        "Ölwechsel am Auto",
                                        "Martinsgans bestellen",
                                        "Elternabend in der Grundschule",
                                        "Steuererklärung abgeben",
                                        "Friseur",
                                        "Valentinstag: Blumen für Jutta"};
    static const char* const second[] = {"Dr. Müller, Hauptstraße 5", "Werkstatt Häberle", "",
                                         "Raum 12, bitte pünktlich", "Finanzamt Süd"};
    std::ofstream data(directory / "voll.dat", std::ios::binary);
    for (int n = 1; n <= 366; ++n) {
      data << "\"" << (n % 28 + 1) << "\",\"" << (n % 12 + 1) << "\",\"" << cp437(first[n % 8])
           << "\",\"" << cp437(second[n % 5]) << "\",\"\",\"\"\r\n\"\"\r\n";
    }
  }
  PtyOptions options;
  options.program = program;
  options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string()};
  options.directory = directory.string();
  PtyScreen* s = pty_start(options);
  if (s == nullptr) return 1;
  pty_wait_text(*s, cp437("Zur Weitergabe"), 10000);
  pty_send(*s, " ");
  pty_wait_text(*s, "Programm - Info", 5000);
  pty_send(*s, pty_key("F5"));
  pty_wait_text(*s, cp437("Dateiselektionsmaske"), 5000);
  pty_send(*s, pty_key("Tab"));
  pty_send(*s, "C:\\VOLL.DAT");
  pty_send(*s, pty_key("Return"));
  if (!pty_wait_text(*s, " 366 - 366 ", 5000)) {
    std::printf("data file not loaded\n");
    return 1;
  }
  pty_wait_quiet(*s, 200, 2000);
  const pid_t pid = pty_pid(*s);

  const int lists = 10;
  int pages = 0;
  size_t bytes = 0;
  double cpu = 0;
  for (int list = 0; list < lists; ++list) {
    for (const std::string& key : {std::string("V"), std::string("m"), pty_key("Return"),
                                   pty_key("Return"), pty_key("Return")}) {
      key_and_wait(*s, key);
    }
    // The last key of the range window draws the first page; each RETURN the next one, until the
    // end message stands.
    key_and_wait(*s, pty_key("Return"));
    while (!pty_screen_contains(*s, " Bitte Taste !  Dateiende !! ")) {
      const size_t bytes_before = pty_output_log(*s).size();
      const double cpu_before = pty_cpu_seconds(pid);
      key_and_wait(*s, pty_key("Return"));
      cpu += pty_cpu_seconds(pid) - cpu_before;
      bytes += pty_output_log(*s).size() - bytes_before;
      ++pages;
      if (pages > lists * 20) {
        std::printf("the list does not end\n");
        return 1;
      }
    }
    key_and_wait(*s, "x");
    pty_wait_text(*s, "Programm - Info", 5000);
  }
  std::printf(
      "monitor list of 366 records, paged to the end %d times: %d pages, "
      "%.0f bytes and %.3f ms CPU per page\n",
      lists, pages, static_cast<double>(bytes) / pages, cpu * 1e3 / pages);
  pty_close(s);
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return 0;
}
