// A calendar printout through the text destination "text:FILE", end to end: the three note months
// of the calendar printout tests, whose printer bytes are written out by hand in
// tests/e2e/data/notes1993_needle60.prn, arrive as that printout's text: without the needle
// set-up, lines ended by LF, form feeds kept, code page 437 as UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp437.h"
#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

using TextPrintout = vurede_e2e::VuredeTest;

TEST_F(TextPrintout, NoteCalendarThroughTheTextDestination) {
  const std::string raw = vurede_e2e::read_file(fs::path(VUREDE_SOURCE_DIR) / "tests" / "e2e" /
                                                "data" / "notes1993_needle60.prn");
  // The needle set-up and calendar margin of the distributed settings with page length 60.
  const std::string setup = std::string("\x1b@\x1bR\x02\x1bx\x01\x1bk", 10) + std::string(1, '\0') +
                            "\x1bt\x01\x1b"
                            "6\x1b"
                            "C\x3c\x1bl\x05";
  ASSERT_EQ(raw.substr(0, setup.size()), setup);
  std::string text;
  const std::string rest = raw.substr(setup.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    const auto c = static_cast<unsigned char>(rest[i]);
    if (c == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') continue;
    if (c == '\n' || c == '\f') {
      text += static_cast<char>(c);
    } else {
      append_utf8(text, cp437_to_unicode(c));
    }
  }

  vurede_e2e::write_file(directory / "term.prt", vurede_e2e::settings_with_printer(0, 60));
  const fs::path out = directory / "notizen.txt";
  launch({}, {"VUREDE_LPT1=text:" + out.string()}, "1993-04-03 10:00:00");
  ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows("Programm - Info")) << dump();
  type("D");
  type("n");
  ASSERT_TRUE(wait_shows("Notizkalender in Kurzform")) << dump();
  keys({"Ctrl+Return"});
  ASSERT_TRUE(wait_shows(" Ja, Folgemonat drucken ")) << dump();
  type("j");
  ASSERT_TRUE(wait_shows(" Bitte eine neue Seite einlegen ! ")) << dump();
  type(" ");
  ASSERT_TRUE(wait_shows("  2. Monat ")) << dump();
  ASSERT_TRUE(wait_shows(" Ja, Folgemonat drucken ")) << dump();
  type("j");
  ASSERT_TRUE(wait_shows("  3. Monat ")) << dump();
  ASSERT_TRUE(wait_shows(" Ja, Folgemonat drucken ")) << dump();
  type("n");
  ASSERT_TRUE(wait_shows(" Ja, weitere Ausgabe drucken ")) << dump();
  type("n");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(vurede_e2e::read_file(out), text);
}

}  // namespace
