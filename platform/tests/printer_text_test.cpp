// The text form of printouts: the filter from ESC/P and PCL bytes to UTF-8 text, the "text:"
// and "text|" destinations, one job per printout and the faults the end of a printout shows.
#include "platform/internal/printer_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "tests/support/run_error_of.h"

namespace fs = std::filesystem;

namespace {

// Kept as its own string and joined with +, because a hex escape takes every hex digit after it:
// written in one literal, "\x1b" followed by "E" would read as the single escape \x1bE.
const std::string E = "\x1b";

// Starts from a fresh state on each call, so a sequence left open by one printout cannot swallow
// the start of the next.
std::string filtered(const std::string& bytes) {
  PrinterTextState state;
  return printer_text_filter(state, bytes);
}

TEST(PrinterText, ControlSequencesGoAndTextBecomesUtf8) {
  struct Case {
    const char* what;
    // A std::string and not a character pointer, since a raw printout may hold a NUL:
    // std::string("k\0", 2) gives its length, where a plain literal would end after the k.
    std::string raw;
    // How many bytes go depends on the command. ESC C takes one parameter byte, as in C\x48, but
    // two when the first is NUL, as in C\0\x0b; both rows must leave just "a".
    std::string text;
  } cases[] = {
      {"needle set-up",
       E + "@" + E + "R\x02" + E + "x\x01" + E + std::string("k\0", 2) + E + "t\x01" + E + "6", ""},
      {"needle parameters that look like text", E + "R" + "A" + E + "l" + "\x0d" + "x", "x"},
      {"needle page length and margin", E + "C\x48" + E + "l\x0a" + "a", "a"},
      {"page length in inches", E + "C" + std::string(1, '\0') + "\x0b" + "a", "a"},
      {"laser set-up",
       E + "E" + E + "&l0O" + E + "(1G" + E + "(10U" + E + "(3@" + E + "(s10H" + E + "(s0P" + E +
           "(s12V" + E + "(s0S" + E + "(s3B" + E + "(s4148T" + E + "(s2Q",
       ""},
      {"laser margin and pitch",
       E + "&l26A" + E + "&a10L" + "a" + E + "(s0P" + E + "(s20H" + E + "(s0B" + "b", "ab"},
      {"pitch bytes",
       "\x0f"
       "a\x12"
       "b",
       "ab"},
      {"line ends", "a\r\nb\r\n", "a\nb\n"},
      {"a lone CR stays", "a\rb", "a\rb"},
      {"form feed and the laser eject", "a\x0c\r\nb" + E + "&l0H", "a\x0c\nb\x0c"},
      {"CP437",
       "f\x81r Gr\x81\xe1"
       "e \xc4\xcd\xb2 \x15",
       "für Grüße ─═▓ §"},
      {"a combined PCL sequence", E + "(s0p20h0B" + "a", "a"},
      {"a broken sequence", E + "&l" + "\x0d\x0a" + "a", "\na"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filtered(c.raw), c.text) << c.what;
    // A sequence may be split over two writes: the state carries it over.
    for (size_t cut = 1; cut < c.raw.size(); ++cut) {
      PrinterTextState state;
      std::string joined = printer_text_filter(state, c.raw.substr(0, cut));
      // A cut between CR and LF makes the first call hold the CR back: "a\r" and "\nb" must join
      // to "a\nb", and text already returned cannot be withdrawn. A lone CR has to come out once
      // the next byte is known.
      joined += printer_text_filter(state, c.raw.substr(cut));
      if (joined != c.text) {
        ADD_FAILURE() << c.what << " cut at " << cut;
        break;
      }
    }
  }
}

// A month calendar as a needle printer and as a laser printer receive it, heading, rule, a day
// line and the end of the page, and its text form.
TEST(PrinterText, CalendarPrintout) {
  // Both printouts wrap these same lines, so their texts may differ only in how the page ends. Ten
  // \xcd bytes become the ten ═ of the expected rule.
  const std::string lines =
      "  April     1993       Land : Deutschland\r\n" + std::string(10, '\xcd') +
      "\r\n Do 01.  Gr\x81ndonnerstag ....\r\n\r\nKalender erstellt am : 20.12.2026\r\n";
  const std::string text = "  April     1993       Land : Deutschland\n" +
                           std::string("══════════") +
                           "\n Do 01.  Gründonnerstag ....\n\nKalender erstellt am : 20.12.2026\n";
  const std::string needle = E + "@" + E + "R\x02" + E + "x\x01" + E + std::string("k\0", 2) + E +
                             "t\x01" + E + "6" + E + "C\x3c" + E + "l\x05" + lines + "\x0c\r\n";
  // The needle page ends in form feed, CR, LF and so keeps a line end after the feed; the laser
  // page ends in its eject sequence, which gives the form feed alone.
  EXPECT_EQ(filtered(needle), text + "\f\n");
  const std::string laser = E + "E" + E + "&l0O" + E + "(1G" + E + "(10U" + E + "(3@" + E +
                            "(s10H" + E + "(s0P" + E + "(s12V" + E + "(s0S" + E + "(s3B" + E +
                            "(s3T" + E + "(s2Q" + E + "&l26A" + E + "&a5L" + lines + E + "&l0H";
  EXPECT_EQ(filtered(laser), text + "\f");
}

class PrinterDestination : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char name[] = "/tmp/printer-text-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    // Closes a port that a failed test left open, before its directory is removed and the next
    // test begins.
    file_close_all();
    unsetenv("VUREDE_LPT3");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // A file that does not exist reads as an empty string, so a missing printout shows up as a
  // failed comparison.
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The destination must be in the environment before the port is opened. If a write throws,
  // file_finish_printer is not reached and the caller has to close the port.
  void print(const std::string& destination, const std::vector<std::string>& writes) {
    setenv("VUREDE_LPT3", destination.c_str(), 1);
    file_open_printer("LPT3:");
    for (const std::string& bytes : writes) file_write_bytes(bytes);
    file_finish_printer();
  }
};

TEST_F(PrinterDestination, TextFormsAndRawFormsSideBySide) {
  // ESC l and its parameter \x05 are separate writes, so the text forms pass only if the filter
  // state lives as long as the open printout.
  const std::vector<std::string> writes = {E + "@", E + "l", "\x05",
                                           "Gr\x81\xe1"
                                           "e\r\n\x0c"};
  const fs::path out = dir / "out";
  struct Case {
    std::string destination;
    std::string expected;
  } cases[] = {
      {"text:" + out.string(), "Grüße\n\f"},
      {"text|cat >" + out.string(), "Grüße\n\f"},
      {out.string(), E + "@" + E + "l\x05" + "Gr\x81\xe1" + "e\r\n\x0c"},
      {"|cat >" + out.string(), E + "@" + E + "l\x05" + "Gr\x81\xe1" + "e\r\n\x0c"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // The file forms append, so without this a case would also read the output of the one before.
    fs::remove(out, ignored);
    print(c.destination, writes);
    EXPECT_EQ(read(out), c.expected) << c.destination;
  }
  // "text:" appends, as the raw file form does.
  print("text:" + out.string(), {"noch\r\n"});
  // The last case's file was not removed, so the raw bytes written through cat still stand before
  // the new line.
  EXPECT_EQ(read(out), E + "@" + E + "l\x05" + "Gr\x81\xe1" + "e\r\n\x0c" + "noch\n");
}

TEST_F(PrinterDestination, TheOpenPortIsKnownSoThatAPrintoutStaysOneJob) {
  // The shell echoes "job" after cat has seen the end of its input. One job for both writes gives
  // "abjob"; a job for each write would give "ajob" and "bjob" on two lines.
  setenv("VUREDE_LPT3",
         ("|cat >>" + (dir / "jobs").string() + "; echo job >>" + (dir / "jobs").string()).c_str(),
         1);
  file_open_printer("lpt3");
  EXPECT_TRUE(file_printer_open("LPT3:"));
  EXPECT_FALSE(file_printer_open("LPT1:"));
  file_write_bytes("a");
  file_write_bytes("b");
  file_finish_printer();
  EXPECT_FALSE(file_printer_open("LPT3"));
  EXPECT_EQ(read(dir / "jobs"), "abjob\n");
}

TEST_F(PrinterDestination, FaultsShowAtTheEndOfThePrintout) {
  struct Case {
    std::string destination;
    // 0 means that no error is raised. A command that exits non-zero or dies by a signal, as the
    // shell killing itself does, gives 25; a full device gives 61 in raw and text form alike.
    int error;
  } cases[] = {
      {"|cat >/dev/null", 0},
      {"|cat >/dev/null; exit 3", 25},
      {"text|cat >/dev/null; exit 1", 25},
      {"|kill -9 $$", 25},
      {"/dev/full", 61},
      {"text:/dev/full", 61},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { print(c.destination, {"Zeile\r\n"}); }), c.error) << c.destination;
    // The fault shows at the write that met it or when the printout is finished.
    file_close_all();
  }
  // The parent directory is missing, so the file cannot be created and the error comes from the
  // open itself, before anything is written.
  setenv("VUREDE_LPT3", ("text:" + (dir / "no" / "such").string()).c_str(), 1);
  EXPECT_EQ(error_of([] { file_open_printer("LPT3"); }), 57);
  // Nothing open: nothing to finish.
  file_finish_printer();
}

}  // namespace
