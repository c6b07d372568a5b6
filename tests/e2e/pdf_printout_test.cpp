// Printouts of vurede through the PDF destinations, end to end: a note calendar on a needle
// printer to "pdf:FILE" arrives as one PDF page with the calendar's lines; a destination that
// cannot be written and a command that fails are reported by the error handler with their
// numbers, and the program goes on with its book.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

class PdfPrintout : public vurede_e2e::VuredeTest {
 protected:
  // One note month of April 1993, declined further months and series: the page is ejected.
  void print_note_month(const std::string& destination) {
    vurede_e2e::write_file(directory / "term.prt", vurede_e2e::settings_with_printer(0, 72));
    start({}, {"VUREDE_LPT1=" + destination}, "1993-04-03 10:00:00");
    enter_record("5", "12", "Zahnarzt");
    remember_main_screen();
    type("D");
    type("n");
    ASSERT_TRUE(wait_shows("Notizkalender in Kurzform")) << dump();
    keys({"Ctrl+Return"});
    ASSERT_TRUE(wait_shows(" Ja, Folgemonat drucken ")) << dump();
    type("n");
    ASSERT_TRUE(wait_shows(" Ja, weitere Ausgabe drucken ")) << dump();
    type("n");
  }
  std::string command_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
  }
};

TEST_F(PdfPrintout, NoteCalendarToAPdfFile) {
  print_note_month("pdf:notizen.pdf");
  ASSERT_TRUE(wait_main_menu()) << dump();
  const fs::path pdf = directory / "notizen.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string info = command_output("pdfinfo '" + pdf.string() + "'");
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
  const std::string text = command_output("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(text.find("N o t i z k a l e n d e r"), std::string::npos) << text;
  EXPECT_NE(text.find("Donnerstag"), std::string::npos) << text;
}

TEST_F(PdfPrintout, FaultsGoThroughTheErrorHandler) {
  struct Case {
    std::string destination;
    const char* shown;
  } cases[] = {
      {"pdf:/no-such-directory/notizen.pdf", " Fehlernummer :  57"},
      {"pdf|cat >/dev/null; exit 3", " Fehlernummer :  25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    print_note_month(c.destination);
    ASSERT_TRUE(wait_shows(c.shown)) << dump();
    type("x");
    ASSERT_TRUE(wait_main_menu()) << dump();
    // The book is as it was: its record is still there to be saved.
    EXPECT_TRUE(shows("Anzahl   :  366 - 1")) << dump();
    screen.reset();
  }
}

}  // namespace
