// The settings file "term.prt" and the parameter screen.
#include "settings/settings.h"

#include <csignal>
#include <optional>
#include <regex>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "tests/support/temp_drive.h"
#include "platform/cp437.h"
#include "platform/file_channel.h"
#include "platform/run_error.h"
#include "settings/settings_number.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "tests/support/run_error_of.h"

namespace {

// The data file's name and path that the settings file carries; the book holds them in the
// program.
std::string data_file_name;
// Passed by reference together with the name above, so a load overwrites both and a save writes
// whatever they hold at that moment.
std::string data_path;

// These wrappers take no arguments, so a test can hand them to error_of() by name.
void load() { load_settings(data_file_name, data_path); }
void save() { save_settings(data_file_name, data_path); }

// Every setting of `s`, in file order, for comparing whole states.
std::string all_of(const SettingsFile& s) {
  // Numbers are followed by a blank and texts are fenced by "|", so an item that lands one place
  // too far changes the string. Expected values in the tests below are written in this layout,
  // including the blank after the last number.
  std::string out;
  for (int role = 1; role <= colour_role_count; ++role) {
    out += std::to_string(s.colour_roles[role]) + " ";
  }
  out += "|" + s.printer_port + "|" + s.data_file_name + "|" + std::to_string(s.mouse_setting) +
         " " + std::to_string(s.mouse_speed_x) + " " + std::to_string(s.mouse_speed_y) + "|" +
         s.data_path + "|" + std::to_string(s.palette_number) + " " +
         std::to_string(s.holiday_country) + "|";
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    out += std::to_string(s.printer_settings[entry]) + " ";
  }
  return out;
}

// The settings the program holds, as the same text.
std::string all_settings() {
  // Gathers the globals field by field, since the function in settings.cpp that does the same is
  // local to that file. A new setting has to be added here, in all_of() and in both preset
  // functions, or the comparisons will not notice it.
  SettingsFile s;
  for (int role = 1; role <= colour_role_count; ++role) s.colour_roles[role] = colors[role];
  s.printer_port = printer_port;
  s.data_file_name = data_file_name;
  s.mouse_setting = mouse_setting;
  s.mouse_speed_x = mouse_speed_x;
  s.mouse_speed_y = mouse_speed_y;
  s.data_path = data_path;
  s.palette_number = palette_number;
  s.holiday_country = holiday_country;
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    s.printer_settings[entry] = printer_settings[entry];
  }
  return all_of(s);
}

// The settings record that preset_settings() gives the program.
SettingsFile preset_file() {
  // The values differ from the defaults of SettingsFile, so a setting that a parse left untouched
  // can be told from one that was reset. They have to be kept equal to those in preset_settings()
  // by hand.
  SettingsFile s;
  for (int role = 1; role <= colour_role_count; ++role) s.colour_roles[role] = 1;
  s.printer_port = "PRN";
  s.data_file_name = "vorher";
  s.data_path = "C:";
  s.mouse_setting = s.mouse_speed_x = s.mouse_speed_y = 2;
  s.palette_number = 3;
  s.holiday_country = 4;
  for (int entry = 1; entry <= printer_setting_count; ++entry) s.printer_settings[entry] = 5;
  return s;
}

// `bytes` parsed over the preset record: the error and then every setting.
std::string parsed(const std::string& bytes, int* error = nullptr) {
  // Starting from the preset makes visible which settings the bytes replaced. The error is handed
  // out through the pointer, which may be null when a test cares about the settings alone.
  SettingsFile s = preset_file();
  const int got = parse_settings(bytes, s);
  if (error != nullptr) *error = got;
  return all_of(s);
}

// The settings are globals that outlive a test, so they are put back to known values before each
// test and again inside loops that load more than one file.
void preset_settings() {
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = 1;
  printer_port = "PRN";
  data_file_name = "vorher";
  data_path = "C:";
  mouse_setting = mouse_speed_x = mouse_speed_y = 2;
  palette_number = 3;
  holiday_country = 4;
  for (int entry = 1; entry <= printer_setting_count; ++entry) printer_settings[entry] = 5;
}

// For tests that touch the global settings, the screen or "term.prt". The temporary drive is a
// member, so it exists before SetUp() runs and lasts until the test is over.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preset_settings();
    screen_clear();
  }
  TempDrive drive;
};

// The format itself, without any file: parse_settings and format_settings.

TEST(SettingsFormatTest, FixturesParseAndFormatByteForByte) {
  for (const char* fixture : {"settings/tests/fixtures/term.prt", "data/term.prt"}) {
    SCOPED_TRACE(fixture);
    const std::string original = read_bytes(fixture_path(fixture));
    // Parsing over the preset means that an item the parser skipped would keep its preset value
    // and normally show up as a difference in the formatted bytes.
    SettingsFile s = preset_file();
    EXPECT_EQ(parse_settings(original, s), 0);
    EXPECT_EQ(format_settings(s), original);
  }
}

TEST(SettingsFormatTest, ItemsLandInTheOrderOfTheFile) {
  // The fixture covers the awkward values: a comma inside the quoted path that must not split the
  // item, umlauts in CP437, and numbers at both ends of the 16-bit range, 32767 and -32768. Colour
  // numbers such as -1 and 300 pass unchanged, as the parser checks nothing beyond 16 bits.
  EXPECT_EQ(parsed(read_bytes(fixture_path("settings/tests/fixtures/term.prt"))),
            "7 31 255 0 -1 300 49 31 49 31 112 156 |LPT2:|" + cp437("Jänner") + "|0 -5 32767|" +
                cp437("D:\\DATEN, ALT\\Ärger") +
                "|0 6|1 3 1 2 10 1 60 8 4101 -32768 12345 178 7 -7 99 ");
}

TEST(SettingsFormatTest, LinesWithOtherItemCountsReadItemByItem) {
  // All 35 items on three lines with bare LF ends, numbers rounded and padded with blanks.
  std::string bytes;
  // Gives the colours 17 to 28, values the preset does not contain.
  for (int role = 1; role <= 12; ++role)
    bytes += std::to_string(role + 16) + (role < 12 ? "," : "");
  // A line end separates items just as a comma does, so the holiday country 4 can open the third
  // line. The number 3.6 becomes 4, and -2.5 becomes -2 because halves go to the even neighbour.
  bytes += "\n\"LPT3:\",\"neu\", 1 , 3.6 ,-2.5,\"C:\\X\",7\n4";
  for (int entry = 1; entry <= 15; ++entry) bytes += "," + std::to_string(entry * 2);
  bytes += "\n";
  EXPECT_EQ(parsed(bytes),
            "17 18 19 20 21 22 23 24 25 26 27 28 |LPT3:|neu|1 4 -2|C:\\X|7 4|"
            "2 4 6 8 10 12 14 16 18 20 22 24 26 28 30 ");
}

// A comma at the end of a line is followed by an empty item, as anywhere else: here the empty
// data path, and every later setting keeps its place.
TEST(SettingsFormatTest, ACommaAtALineEndIsFollowedByAnEmptyItem) {
  std::string bytes;
  for (int role = 1; role <= 12; ++role) bytes += std::to_string(role + 16) + "\r\n";
  // If the comma and the line end counted as one separator, 7 would become the data path, 4 the
  // palette, and the items would run out one short of the last printer setting.
  bytes += "\"LPT3:\",\"neu\",1,4,-2,\r\n7,4";
  for (int entry = 1; entry <= 15; ++entry) bytes += "," + std::to_string(entry * 2);
  bytes += "\r\n";
  EXPECT_EQ(parsed(bytes),
            "17 18 19 20 21 22 23 24 25 26 27 28 |LPT3:|neu|1 4 -2||7 4|"
            "2 4 6 8 10 12 14 16 18 20 22 24 26 28 30 ");
}

// A file that breaks off keeps what it read before the break; the later settings keep theirs.
TEST(SettingsFormatTest, FailedParsesKeepWhatWasRead) {
  // The preset text begins with the "1" of the first colour. Expected values are therefore made by
  // replacing that character, or the whole colour part up to the first "|", with what was read
  // before the break.
  const std::string preset = all_of(preset_file());
  struct Case {
    const char* what;
    std::string bytes;
    int error;
    std::string settings;
  };
  // Blank input is no error, but input that stops after at least one item is. The 9 in front of
  // 40000 or "rot" must survive, since each value is stored before the next one is read. The error
  // numbers are 6 for a number out of range, 5 for text in a number's place, 62 for running out of
  // items and 14 for the overlong text.
  const Case cases[] = {
      {"empty file", "", 0, preset},
      {"only blank lines", "\r\n\r\n", 0, preset},
      {"a number out of range", "9\r\n40000\r\n", 6, "9" + preset.substr(1)},
      {"text for a number", "9\r\nrot\r\n", 5, "9" + preset.substr(1)},
      {"ends after the port", "21,2,3,4,5,6,7,8,9,10,11,12\r\n\"LPT1:\"\r\n", 62,
       "21 2 3 4 5 6 7 8 9 10 11 12 |LPT1:|vorher|2 2 2|C:|3 4|5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 "},
      {"a text too long", "1\r\n2,3,4,5,6,7,8,9,10,11,12,\"" + std::string(40000, 'x') + "\"", 14,
       "1 2 3 4 5 6 7 8 9 10 11 12 " + preset.substr(preset.find('|'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a value no case expects, so that a parsed() that failed to report its result would
    // not pass for error 0.
    int error = -1;
    EXPECT_EQ(parsed(c.bytes, &error), c.settings);
    EXPECT_EQ(error, c.error);
  }
}

TEST(SettingsFormatTest, TextsNeverCarryADoubleQuoteIntoTheFile) {
  SettingsFile s = preset_file();
  s.printer_port = "LPT1:";
  // One quote sits in the middle of a text; the path below has one inside and one at its very end,
  // next to the closing quote that must stay.
  s.data_file_name = "a\"b";
  s.data_path = "C:\\\"X\"";
  const std::string bytes = format_settings(s);
  // The search runs on through the line end to palette and country, which shows that the enclosing
  // quotes and the separators are intact.
  EXPECT_NE(bytes.find("\"LPT1:\",\"a'b\",2,2,2,\"C:\\'X'\"\r\n3,4\r\n"), std::string::npos);
  SettingsFile back = preset_file();
  // Reading back gives the texts with "'" in place of the quote: the replacement is permanent, but
  // the number of items stays right.
  EXPECT_EQ(parse_settings(bytes, back), 0);
  EXPECT_EQ(back.data_file_name, "a'b");
  EXPECT_EQ(back.data_path, "C:\\'X'");
  EXPECT_EQ(back.printer_settings[15], 5) << "nothing shifted";
}

// "term.prt" in the working directory: load_settings and save_settings around the format.

TEST_F(SettingsTest, FixtureSurvivesLoadAndSaveByteForByte) {
  for (const char* fixture : {"settings/tests/fixtures/term.prt", "data/term.prt"}) {
    SCOPED_TRACE(fixture);
    const std::string original = read_bytes(fixture_path(fixture));
    write_bytes(drive.host("term.prt"), original);
    // Repeated for each fixture, so that nothing loaded from the first can stand in for an item
    // missed in the second.
    preset_settings();
    load();
    save();
    EXPECT_EQ(read_bytes(drive.host("term.prt")), original);
    // Taken from memory after the save. The preset then wipes the globals, so the comparison below
    // depends on what the saved file gives back.
    const std::string loaded = all_settings();
    preset_settings();
    load();
    EXPECT_EQ(all_settings(), loaded) << "a second cycle changes nothing";
    // Saving must leave no second file beside "term.prt" once the replacement is done.
    EXPECT_EQ(drive.names(), (std::set<std::string>{"term.prt"}));
  }
}

// The cases follow the steps of the conversion. "1e5" has magnitude 1 + 5 = 6 and fails before
// strtod is called, while "32768" has magnitude 5, is converted and then fails the range check.
// "0.00001" has magnitude -4 and returns 0 early. "32767.5" rounds to the even neighbour 32768 and
// so overflows, but "32767.4" still fits. "0x10" stops at the x, and the leftover characters make
// it error 5.
TEST_F(SettingsTest, NumbersAreRoundedSixteenBitIntegers) {
  struct Case {
    const char* item;
    std::optional<int> value;  // empty: run-time error `error`
    int error;
  };
  const Case cases[] = {
      {"12", 12, 0},
      {" 12  ", 12, 0},
      {"", 0, 0},
      {"3.6", 4, 0},
      {"-3.6", -4, 0},
      {"3.4", 3, 0},
      {"2.5", 2, 0},
      {"3.5", 4, 0},
      {"-0.5", 0, 0},
      {".5", 0, 0},
      {"7.", 7, 0},
      {"+9", 9, 0},
      {"1E2", 100, 0},
      {"1d2", 100, 0},
      {"25e-1", 2, 0},
      {"0.00001", 0, 0},
      {"1e-9999999999", 0, 0},
      {"32767", 32767, 0},
      {"-32768", -32768, 0},
      {"32767.4", 32767, 0},
      {"32767.5", {}, 6},
      {"32768", {}, 6},
      {"-32769", {}, 6},
      {"99999999999999999999", {}, 6},
      {"1e5", {}, 6},
      {"1e99999999999", {}, 6},
      {"abc", {}, 5},
      {"12abc", {}, 5},
      {"1 2", {}, 5},
      {"-", {}, 5},
      {".", {}, 5},
      {"1e", {}, 5},
      {"1.2.3", {}, 5},
      {"0x10", {}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("item \"") + c.item + "\"");
    int error = 0;
    int value = 0;
    try {
      value = settings_number_from_item(c.item);
    } catch (const RunError& e) {
      error = e.number;
    }
    // A case with a value must also finish without an error; a case without one is judged by the
    // error number alone.
    if (c.value) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(value, *c.value);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

// Checks the same rule as the parser test, but through the globals: load_settings() takes over
// what was read before it raises the error.
TEST_F(SettingsTest, FailedLoadsKeepWhatWasRead) {
  struct Case {
    const char* what;
    std::string bytes;
    int error;
    int colour_1;      // colour role 1 afterwards
    std::string port;  // printer_port afterwards
  };
  const Case cases[] = {
      {"missing file", "", 53, 1, "PRN"},
      {"empty file", "", 0, 1, "PRN"},
      {"ends after the port", "21,2,3,4,5,6,7,8,9,10,11,12\r\n\"LPT1:\"\r\n", 62, 21, "LPT1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    preset_settings();
    // The case before may have left its file behind, and the missing-file case needs it gone.
    std::filesystem::remove(drive.host("term.prt"));
    // Error 53 also serves as the mark of the case in which no file is written; the empty file is
    // really created, with no bytes in it.
    if (c.error != 53) write_bytes(drive.host("term.prt"), c.bytes);
    EXPECT_EQ(error_of(load), c.error);
    // The whole file is read and the channel closed before parsing begins, so an error in the
    // contents cannot leave it open.
    EXPECT_FALSE(file_is_open());
    EXPECT_EQ(colors[role_background], c.colour_1);
    EXPECT_EQ(printer_port, c.port);
    EXPECT_EQ(holiday_country, 4) << "settings after the break keep their values";
  }
}

// A save that fails for lack of space leaves the old "term.prt" as it was.
TEST_F(SettingsTest, SaveThatFailsKeepsTheOldFile) {
  const std::string original = read_bytes(fixture_path("data/term.prt"));
  // Written before the size limit is lowered, because the limit applies to every file this process
  // writes, the test's own included.
  write_bytes(drive.host("term.prt"), original);
  // The long path alone takes the new file past the 100 bytes allowed below, so the save has to
  // fail part-way.
  data_path = std::string(200, 'P');
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  // By default SIGXFSZ would end the process; with the signal ignored, the write fails with an
  // error that the program can report.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // The soft limit alone is lowered, so an unprivileged process can raise it again afterwards.
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const int error = error_of(save);
  // Limit and handler are restored before the checks, so that neither affects the files and tests
  // that follow.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previous_handler);
  file_close_all();
  EXPECT_EQ(error, 61);
  // The old contents survive because the new file takes the place of "term.prt" only when it is
  // committed, and the failed save does not get that far. The listing below shows that no partial
  // file remains either.
  EXPECT_EQ(read_bytes(drive.host("term.prt")), original);
  EXPECT_EQ(drive.names(), (std::set<std::string>{"term.prt"}));
}

// Names are compared in CP437, where an umlaut is a single byte. 0 and 7 lie just outside the
// table's range of 1 to 6 and give "" without touching it.
TEST_F(SettingsTest, CountryNames) {
  const std::pair<int, std::string> cases[] = {
      {1, "Deutschland"},
      {2, "Schweiz"},
      {3, cp437("Östereich")},
      {4, "Niederlande"},
      {5, "Belgien"},
      {6, cp437("Dänemark")},
      {0, ""},
      {7, ""},
      {-1, ""},
  };
  for (const auto& [country, name] : cases) EXPECT_EQ(country_name(country), name) << country;
}

TEST_F(SettingsTest, LoadColourRolesReadsOnlyTheRoles) {
  write_bytes(drive.host("term.prt"), read_bytes(fixture_path("settings/tests/fixtures/term.prt")));
  load_colour_roles();
  // 7 and 156 are the first and the twelfth number of the fixture, so the whole run of colours was
  // read. The next item there is the port "LPT2:", yet printer_port keeps its preset.
  EXPECT_EQ(colors[role_background], 7);
  EXPECT_EQ(colors[role_error_messages], 156);
  EXPECT_EQ(printer_port, "PRN");
  EXPECT_FALSE(file_is_open());
}

TEST_F(SettingsTest, ParameterScreenShowsEveryLine) {
  struct Case {
    int type;
    int quality;
    int lines;
    std::string path;
    const char* type_text;
    const char* quality_text;
    const char* lines_text;
    std::string path_text;
  };
  // The last case has values with no name of their own: an unknown printer type leaves 16 blanks,
  // while any quality or line setting other than 0 shows the second text. In the middle case the
  // path is cut to its first 14 characters, "D:\TERMINE\PRI".
  const Case cases[] = {
      {0, 0, 0, "C:", "Nadel           ", "Schnellschrift", "eine Zeile ", "C:"},
      {1, 1, 1, "D:\\TERMINE\\PRIVAT\\2026", "Laser / Tinte   ", "Schönschrift", "vier Zeilen",
       "D:\\TERMINE\\PRI"},
      {2, 5, 2, "", "                ", "Schönschrift", "vier Zeilen", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    screen_clear();
    printer_port = "LPT1:";
    printer_settings[printer_type] = c.type;
    printer_settings[print_quality] = c.quality;
    printer_settings[calendar_lines] = c.lines;
    printer_settings[list_margin] = 12;
    printer_settings[calendar_margin] = -3;
    holiday_country = 6;
    for (int role = 1; role <= colour_role_count; ++role) colors[role] = role * 10;
    // Must follow the loop, which had just given this role 110. It is 112 in decimal, the number
    // expected in the last colour line, and it is also the attribute checked on every row.
    colors[role_window_inside] = 0x70;
    data_path = c.path;
    data_file_name = "vurede";
    // The setting is on although the mouse line is expected to say "nein": the line shows what
    // detection finds, and the check at the end makes sure that detection has not switched the
    // setting off.
    mouse_setting = 1;
    mouse_speed_x = 30;
    mouse_speed_y = 20;
    show_settings(data_path, data_file_name, "24.12.2026");

    // Numbers that are not negative carry a leading blank in place of a sign, hence two blanks
    // before 12 but one before -3, and double blanks between the colours. The time is not listed,
    // because it changes from run to run; row 22 is matched by pattern instead.
    const std::string expected[] = {
        " Schnittstel.: LPT1:",
        " Druckertyp  : " + cp437(c.type_text),
        " Rand Liste  :  12",
        " Rand Kalend : -3",
        " Druckqual.  : " + cp437(c.quality_text),
        " Maus        : nein",
        " Zeilenzahl  : " + std::string(c.lines_text),
        " Kalender    : " + cp437("Dänemark"),
        " Farbnummern :  10  20  30",
        " Farbnummern :  40  50  60",
        " Farbnummern :  70  80  90",
        " Farbnummern :  100  112  120",
        " Laufwerk    : " + c.path_text,
        " Dateiname   : vurede",
        " Datum       : 24.12.2026",
    };
    int row = 7;
    // Padding to 31 columns, 28 to 58, also proves that nothing from a longer text is left over
    // behind a short one.
    for (const std::string& line : expected) {
      // The interior right of column 27 holds the line and blanks up to the frame.
      EXPECT_EQ(screen_text(28, row, 31), (line + std::string(31, ' ')).substr(0, 31)) << row;
      EXPECT_EQ(screen_cell(28, row).attribute, 0x70) << row;
      ++row;
    }
    EXPECT_TRUE(std::regex_match(screen_text(28, 22, 23),
                                 std::regex(" Uhrzeit     : \\d\\d:\\d\\d:\\d\\d")))
        << screen_text(28, 22, 23);
    EXPECT_NE(screen_text(26, 6, 34).find(" Vurede Programmdaten "), std::string::npos);
    EXPECT_EQ(screen_cell(26, 6).character, 201) << "border style 4";
    // The window starts at column 26, row 6, so 34 columns and 18 rows put its last corner at 26 +
    // 33 = 59 and 6 + 17 = 23.
    EXPECT_EQ(screen_cell(59, 23).character, 188) << "34 x 18";
    EXPECT_EQ(mouse_enabled, 1) << "the user's mouse setting applies again";
  }
}

}  // namespace
