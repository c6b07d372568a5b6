// Printer control: the bytes each operation sends to the port's destination.
#include "printing/printer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/input.h"
#include "platform/run_error.h"
#include "settings/settings.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"
#include "tests/support/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// The escape byte stands alone as a string because hex escapes are greedy: written together,
// "\x1bE" would read the E as a third hex digit. Being a std::string, it also lets the literals
// around it be joined with +.
const std::string E = "\x1b";

// The operations run against ports that the environment redirects to files in a temporary
// directory, so a test can compare the exact bytes. GoogleTest builds a new fixture for each test,
// so changes to `settings` do not leak from one test to the next.
class PrinterTest : public ::testing::Test {
 protected:
  TempDrive drive;
  // Must stay below `drive`: members are initialised in declaration order, and this one copies
  // from it.
  const fs::path dir = drive.dir;
  fs::path port_file;
  int settings[printer_setting_count + 1] = {};

  void SetUp() override {
    port_file = dir / "lpt1.out";
    // The last argument 1 overwrites the value an earlier test left behind, which would still name
    // that test's directory.
    setenv("VUREDE_LPT1", port_file.c_str(), 1);
    setenv("VUREDE_LPT2", (dir / "lpt2.out").c_str(), 1);
    input_script_clear();
    clear_region_stack();
    apply_palette(1);
    settings[printer_type] = 0;
    settings[nlq_typeface] = 1;
    settings[print_quality] = 1;
    settings[charset_country] = 2;
    // The two margins differ, 10 here and 8 for the calendar, so an operation that took the wrong
    // entry would send visibly different bytes.
    settings[list_margin] = 10;
    settings[page_length] = 72;
    settings[calendar_margin] = 8;
    settings[laser_typeface] = 4148;
  }
  void TearDown() override {
    // Tests that end without calling sent() may leave the port's channel open, and it must not
    // reach the next test.
    file_close_all();
    input_script_clear();
  }
  // What reached the port once the channel is closed.
  std::string sent() {
    // Closing comes first so that everything written is in the file before it is read. If no file
    // was created, the stream yields nothing and the result is "", which the cases expecting no
    // output rely on.
    file_close_all();
    std::ifstream in(port_file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PrinterTest, NeedleInitialisation) {
  // Quality 2 must show up as the byte after "x", just as country 2 follows "R" and typeface 1
  // follows "k".
  settings[print_quality] = 2;  // sent as it is
  needle_setup("LPT1:", settings);
  EXPECT_EQ(sent(), E + "@" + E + "R\x02" + E + "x\x02" + E + "k\x01" + E + "t\x01" + E + "6");
}

// National set and quality are optional parts of the sequence: country 3 with quality 2 expects
// neither. The typeface number is sent as decimal text even when it is 0, giving "(s0T".
TEST_F(PrinterTest, LaserInitialisationByCountryAndQuality) {
  struct Case {
    int country;
    int quality;
    int typeface;
    std::string national;
    std::string quality_bytes;
  } cases[] = {
      {0, 1, 4148, E + "(1E", E + "(s2Q"}, {1, 0, 4148, E + "(1F", E + "(s1Q"},
      {2, 1, 0, E + "(1G", E + "(s2Q"},    {6, 1, 3, E + "(0I", E + "(s2Q"},
      {7, 1, 3, E + "(2S", E + "(s2Q"},    {3, 2, 3, "", ""},
  };
  for (const Case& c : cases) {
    // Operations append to the port's file, so without the removal a case would also see the bytes
    // of the case before it. The previous sent() has already closed the channel.
    std::error_code ignored;
    fs::remove(port_file, ignored);
    settings[charset_country] = c.country;
    settings[print_quality] = c.quality;
    settings[laser_typeface] = c.typeface;
    laser_setup("LPT1:", settings);
    EXPECT_EQ(sent(), E + "E" + E + "&l0O" + c.national + E + "(10U" + E + "(3@" + E + "(s10H" + E +
                          "(s0P" + E + "(s12V" + E + "(s0S" + E + "(s3B" + E + "(s" +
                          std::to_string(c.typeface) + "T" + c.quality_bytes)
        << "country " << c.country << " quality " << c.quality;
  }
}

// The same settings take two forms: the needle printer gets raw bytes (page length 72 is \x48,
// list margin 10 is \x0a), the laser printer gets decimal text such as "&a10L".
TEST_F(PrinterTest, MarginsPitchAndEject) {
  struct Case {
    const char* what;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    void (*operation)(const int*);
    std::string bytes;
  } cases[] = {
      {"needle calendar", [](const int* s) { needle_calendar_margin("LPT1:", s); },
       E + "C\x48" + E + "l\x08"},
      {"needle list", [](const int* s) { needle_list_margin("LPT1:", s); },
       E + "C\x48" + E + "l\x0a"},
      {"laser calendar", [](const int* s) { laser_calendar_margin("LPT1:", s); },
       E + "&l26A" + E + "&a8L"},
      {"laser list", [](const int* s) { laser_list_margin("LPT1:", s); },
       E + "&l26A" + E + "&a10L"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove(port_file, ignored);
    c.operation(settings);
    EXPECT_EQ(sent(), c.bytes) << c.what;
  }
  struct PitchCase {
    int type;
    std::string normal;
    std::string condensed;
    std::string eject;
  } pitches[] = {
      {0, "\x12", "\x0f", "\x0c"},
      {1, E + "(s10H", E + "(s0P" + E + "(s20H" + E + "(s0B", E + "&l0H"},
      {2, "", "", ""},
  };
  for (const PitchCase& p : pitches) {
    std::error_code ignored;
    fs::remove(port_file, ignored);
    settings[printer_type] = p.type;
    // This call comes first because it names the port; the next two take no port name and write to
    // the channel already in use. Their output is therefore compared as one joined string.
    normal_pitch("LPT1:", settings);
    condensed_pitch(settings);
    eject_page(settings);
    EXPECT_EQ(sent(), p.normal + p.condensed + p.eject) << "type " << p.type;
  }
}

// Types 2 and -1 lie outside PrinterType and expect no bytes at all, not even the line end.
TEST_F(PrinterTest, ResetByPrinterType) {
  struct Case {
    int type;
    std::string bytes;
  } cases[] = {{0, E + "@\r\n"}, {1, E + "E\r\n"}, {2, ""}, {-1, ""}};
  for (const Case& c : cases) {
    std::error_code ignored;
    fs::remove(port_file, ignored);
    settings[printer_type] = c.type;
    printer_reset("LPT1:", settings);
    EXPECT_EQ(sent(), c.bytes) << "type " << c.type;
  }
}

TEST_F(PrinterTest, EveryOperationReopensTheChannelAndAppends) {
  // Set-up, margin and a line follow each other on the same device, and a second printout
  // starts with the full reset again.
  for (int printout = 0; printout < 2; ++printout) {
    needle_setup("LPT1:", settings);
    needle_list_margin("LPT1:", settings);
    // The line goes to the channel that the margin call before it left open.
    file_write_bytes("Zeile\r\n");
  }
  const std::string one = E + "@" + E + "R\x02" + E + "x\x01" + E + "k\x01" + E + "t\x01" + E +
                          "6" + E + "C\x48" + E + "l\x0a" + "Zeile\r\n";
  // Finding the sequence twice shows that reopening the port appends and does not truncate the
  // file.
  EXPECT_EQ(sent(), one + one);
  // The port name is accepted in lower case and without the colon.
  printer_reset("lpt2", settings);
  EXPECT_TRUE(fs::exists(dir / "lpt2.out"));
}

TEST_F(PrinterTest, ValuesOutsideAByteAndUnknownPortsAreRunTimeErrors) {
  // Turns a raised RunError into its number, with 0 for an operation that finishes normally, so
  // that errors can be compared like values.
  auto error_of = [](auto operation) {
    try {
      operation();
    } catch (const RunError& error) {
      return error.number;
    }
    return 0;
  };
  EXPECT_EQ(printer_byte(255), "\xff");
  // Built by count because a literal "\0" converted to std::string would end at the null byte and
  // be empty.
  EXPECT_EQ(printer_byte(0), std::string(1, '\0'));
  EXPECT_EQ(error_of([] { printer_byte(256); }), 5);
  EXPECT_EQ(error_of([] { printer_byte(-1); }), 5);
  // 300 does not fit in the single byte that carries the needle printer's page length, so the
  // margin call must raise error 5.
  settings[page_length] = 300;
  EXPECT_EQ(error_of([&] { needle_list_margin("LPT1:", settings); }), 5);
  EXPECT_EQ(error_of([&] { printer_reset("COM1:", settings); }), 68);
}

TEST_F(PrinterTest, EjectQuestion) {
  struct Case {
    std::vector<std::string> keys;
    // The answer variable is passed by reference and holds this value beforehand. Esc leaves it
    // alone, which the odd value 7 proves, while "n" turns a preset 1 into 0.
    int preset;
    int result;
  } cases[] = {
      {{key_return}, 0, 0}, {{"j"}, 0, 1},     {{key_down, key_return}, 0, 1},
      {{"n"}, 1, 0},        {{key_esc}, 0, 0}, {{key_esc}, 7, 7},
  };
  for (const Case& c : cases) {
    input_script_clear();
    input_script_keys(c.keys);
    int result = c.preset;
    ask_eject(result);
    EXPECT_EQ(result, c.result) << c.keys.size() << " keys, preset " << c.preset;
    // A depth of 0 means the question has taken its window off the region stack again, whichever
    // key ended it.
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

}  // namespace
