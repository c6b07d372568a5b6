// The file selector and its drive and path services, driven by scripted keys on the in-memory
// screen over a fixture directory tree standing in for drive C:.
#include "toolkit/selector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "tests/support/temp_drive.h"
#include "toolkit/tests/dialog_test_support.h"
#include "toolkit/text.h"

namespace fs = std::filesystem;

namespace {

using namespace dialog_test;

// C:\ holds root.dat and DATEN\ with ARCHIV\alt.dat, BRIEFE\, TOOLS\x.dat, termine.dat,
// test.dat, vurede.dat and readme.txt; the program stands in C:\.
class SelectorTest : public DialogTest {
 protected:
  TempDrive drive{"c", "d"};  // D: configured, but not there
  // Both paths are read out of drive, so they must stay declared below it: members are initialised
  // in declaration order.
  const fs::path base = drive.base, c_root = drive.dir;

  // The stream is a temporary that closes at the end of the statement, so the one-byte file is
  // complete before the next step looks at it.
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

  void SetUp() override {
    DialogTest::SetUp();
    // The host names are in mixed case on purpose: the tests reach them through DOS paths in
    // capitals, and the expected results come back in small letters.
    const fs::path daten = c_root / "Daten";
    fs::create_directories(daten / "Archiv");
    fs::create_directories(daten / "Briefe");
    fs::create_directories(daten / "Tools");
    touch(c_root / "root.dat");
    touch(daten / "Archiv" / "alt.dat");
    touch(daten / "Tools" / "x.dat");
    for (const char* file : {"termine.dat", "test.dat", "vurede.dat", "readme.txt"})
      touch(daten / file);
    dosfs_init();
  }
};

// Key texts for a script: each element one key; a text of several plain characters stands for
// those characters typed one by one.
void script(const std::vector<std::string>& keys) {
  // A text that begins with a NUL byte passes through whole as one key, however long it is. "a:"
  // has two plain characters and becomes the two keys "a" and ":".
  std::vector<std::string> all;
  for (const std::string& key : keys) {
    if (key.size() > 1 && key[0] != '\0')
      for (char c : key) all.push_back(std::string(1, c));
    else
      all.push_back(key);
  }
  input_script_keys(all);
}

// Runs the selector until the script runs dry, leaving its screen standing.
void run_until_dry(std::string& mask) {
  // InputExhausted is thrown when a key is wanted and none is left, which freezes the picture at
  // that moment for the checks. Any other exception passes through and fails the test. A test that
  // runs the selector again after this calls clear_region_stack first, so that regions saved by
  // the abandoned run do not pile up.
  try {
    select_file(mask);
    ADD_FAILURE() << "the selector ended before the script ran dry";
  } catch (const InputExhausted&) {
  }
}

// Twelve cells hold the longest DOS name: eight characters, the dot and three more. The lists
// start at columns 9, 24 and 39 and use rows 5 to 18, so a page shows 3 * 14 = 42 entries.
std::string entry_at(int column, int row) { return chars_at(column, row, 12); }

TEST_F(SelectorTest, WindowShowsDirectoriesThenMatchingFiles) {
  std::string mask = "C:\\DATEN\\*.dat";
  // With no keys at all the selector draws its first picture and stops at the first request for
  // one.
  script({});
  run_until_dry(mask);
  EXPECT_EQ(char_at(6, 4), glyph("╔"));
  EXPECT_EQ(char_at(53, 4), glyph("╗"));
  EXPECT_EQ(char_at(6, 19), glyph("╚"));
  // The two dividers join the frame with tee pieces and stand 15 columns apart, the same step as
  // between the lists.
  for (int column : {22, 37}) {
    EXPECT_EQ(char_at(column, 4), glyph("╤"));
    EXPECT_EQ(char_at(column, 19), glyph("╧"));
    for (int row = 5; row <= 18; ++row) EXPECT_EQ(char_at(column, row), glyph("│"));
  }
  // The title is centred over the 48 columns: 6 + (48 - 10) / 2 = 25.
  EXPECT_EQ(chars_at(25, 4, 10), " C:\\DATEN ");
  EXPECT_EQ(attr_at(25, 4), 0x30);
  // Directories appear in capitals and files in small letters. readme.txt does not fit the mask
  // and is left out; the empty eighth text checks that the row below the last entry is blank.
  const std::string expected[] = {"..",          "ARCHIV",   "BRIEFE",     "TOOLS",
                                  "termine.dat", "test.dat", "vurede.dat", ""};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entry_at(9, 5 + i), pad_right(expected[i], 12));
  }
  // The bar covers all twelve cells, not just the two of "..".
  EXPECT_TRUE(attributes_are(9, 5, 12, 0x40));  // the selection
  EXPECT_TRUE(attributes_are(9, 6, 12, 0x30));
  // Seven entries fit into the first list of 14 rows, so the second stays empty.
  EXPECT_EQ(entry_at(24, 5), std::string(12, ' '));
  // The caller's directory is current again, though the listing showed the mask's.
  EXPECT_EQ(current_directory(), "");
  // The DOS directory and the host's working directory are separate states, so both are compared.
  EXPECT_EQ(fs::current_path(), c_root);
}

TEST_F(SelectorTest, KeysPickFiles) {
  const std::string& tab = key_tab;
  const std::string& ret = key_return;
  // The first list is .., ARCHIV, BRIEFE, TOOLS, termine.dat, test.dat, vurede.dat, so four steps
  // down reach termine.dat. Letters respect case: "t" passes over TOOLS and finds termine.dat, a
  // second "t" finds test.dat, while "T" finds TOOLS. Left and right move by a whole list of 14
  // and are held at the ends. After a missing directory is typed, the list stays where it was but
  // the mask part of the entry is still taken, so End then reaches readme.txt.
  const struct {
    const char* what;
    std::vector<std::string> keys;
    std::string result;
    // The mask is passed by reference. It changes only in the cases where a new pattern was typed,
    // keeps the letters as typed and then has no drive or directory; walking through directories
    // leaves it alone.
    std::string mask_after;
  } cases[] = {
      {"ESC", {key_esc}, "", "C:\\DATEN\\*.dat"},
      {"RETURN on a file",
       {key_down, key_down, key_down, key_down, ret},
       "c:\\daten\\termine.dat",
       "C:\\DATEN\\*.dat"},
      {"t twice", {"t", "t", ret}, "c:\\daten\\test.dat", "C:\\DATEN\\*.dat"},
      {"T to a directory, into it",
       {"T", ret, key_end, ret},
       "c:\\daten\\tools\\x.dat",
       "C:\\DATEN\\*.dat"},
      {"letter without a match stays",
       {key_end, "q", ret},
       "c:\\daten\\vurede.dat",
       "C:\\DATEN\\*.dat"},
      {"Home and End",
       {key_end, key_home, key_down, key_down, key_end, key_up, ret},
       "c:\\daten\\test.dat",
       "C:\\DATEN\\*.dat"},
      {"right held at the last entry",
       {key_right, ret},
       "c:\\daten\\vurede.dat",
       "C:\\DATEN\\*.dat"},
      {"left held at the first entry",
       {key_end, key_left, key_left, key_down, ret, key_down, ret},
       "c:\\daten\\archiv\\alt.dat",
       "C:\\DATEN\\*.dat"},
      {".. to the parent", {ret, key_end, ret}, "c:\\root.dat", "C:\\DATEN\\*.dat"},
      {"new mask", {tab, "*.txt", ret, key_end, ret}, "c:\\daten\\readme.txt", "*.txt"},
      {"ESC in the entry box",
       {tab, key_esc, key_end, ret},
       "c:\\daten\\vurede.dat",
       "C:\\DATEN\\*.dat"},
      {"full path",
       {tab, "C:\\DATEN\\ARCHIV\\ALT.DAT", ret},
       "c:\\daten\\archiv\\alt.dat",
       "C:\\DATEN\\*.dat"},
      {"relative path",
       {tab, "archiv\\alt.dat", ret},
       "c:\\daten\\archiv\\alt.dat",
       "C:\\DATEN\\*.dat"},
      {"directory typed",
       {tab, "\\daten\\briefe\\", ret, key_down, ret, "T", ret, key_end, ret},
       "c:\\daten\\tools\\x.dat",
       "C:\\DATEN\\*.dat"},
      {"nothing found shows the list again",
       {tab, "nix.dat", ret, key_end, ret},
       "c:\\daten\\vurede.dat",
       "C:\\DATEN\\*.dat"},
      {"missing directory changes nothing",
       {tab, "C:\\NIRGENDS\\*.TXT", ret, key_end, ret},
       "c:\\daten\\readme.txt",
       "*.TXT"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Each case starts with an empty region stack, so one that ended early cannot spoil the depth
    // check of the next.
    clear_region_stack();
    std::string mask = "C:\\DATEN\\*.dat";
    script(test.keys);
    const std::vector<ScreenCell> before = snapshot();
    std::string result;
    try {
      // A script that is too short is caught here and fails its own case only; the remaining cases
      // still run.
      result = select_file(mask);
    } catch (const InputExhausted&) {
      ADD_FAILURE() << "the script ran dry";
    }
    EXPECT_EQ(result, test.result);
    EXPECT_EQ(mask, test.mask_after);
    // Keys left over mean that the selector returned earlier than the case expects, even if the
    // result happens to be right.
    EXPECT_EQ(input_script_remaining(), 0u);
    // On a normal return the selector must have put back every cell it covered and released each
    // region it saved, whichever way the user left it.
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
    // Several cases walk into other directories, yet drive, DOS directory and working directory
    // must all be the caller's again. Drives count from 0, so 2 is C:.
    EXPECT_EQ(current_drive(), 2);
    EXPECT_EQ(current_directory(), "");
    EXPECT_EQ(fs::current_path(), c_root);
    input_script_clear();
  }
}

TEST_F(SelectorTest, LongTitleIsCut) {
  fs::path deep = c_root / "Daten";
  std::string dos = "C:\\DATEN";
  for (int i = 0; i < 5; ++i) {
    // Each name has exactly eight characters and so fits DOS as it is; the title can be built from
    // the same names in capitals.
    deep /= "Abcdefg" + std::to_string(i);
    dos += "\\ABCDEFG" + std::to_string(i);
  }
  fs::create_directories(deep);
  std::string mask = dos + "\\*.dat";
  script({});
  run_until_dry(mask);
  // " C:\DATEN\ABCDEFG0\..." is 51 characters: its first 43 and ".. ", from column 7.
  const std::string title = (" " + dos + " ").substr(0, 43) + ".. ";
  // The cut title takes 43 + 3 = 46 cells, columns 7 to 52. That is all the room between the
  // corners at 6 and 53, which must survive.
  EXPECT_EQ(chars_at(7, 4, 46), title);
  EXPECT_EQ(char_at(6, 4), glyph("╔"));
  EXPECT_EQ(char_at(53, 4), glyph("╗"));
}

TEST_F(SelectorTest, LongListScrollsEntryByEntry) {
  fs::create_directories(c_root / "Viele");
  for (int i = 0; i < 60; ++i) {
    char name[16];
    // Two digits with a leading zero make the byte order of the names equal to their numeric
    // order, which the entry numbers below depend on.
    std::snprintf(name, sizeof name, "f%02d.dat", i);
    touch(c_root / "Viele" / name);
  }
  std::string mask = "C:\\VIELE\\*.DAT";
  // Entry 43 (f41.dat) lies just past the page: the page moves on by one entry.
  script({key_right, key_right, key_right});
  run_until_dry(mask);
  // Entry 1 is "..", so f00.dat is entry 2. Three steps right go 1, 15, 29, 43; with 42 entries to
  // a page, the first one shown becomes entry 2.
  EXPECT_EQ(entry_at(9, 5), pad_right("f00.dat", 12));
  EXPECT_EQ(entry_at(39, 18), pad_right("f41.dat", 12));
  EXPECT_TRUE(attributes_are(39, 18, 12, 0x40));
  input_script_clear();
  clear_region_stack();
  // Two more steps down select entry 45, f43.dat, and the page then starts at entry 4, f02.dat.
  // The second list begins 14 entries later, at entry 18, f16.dat.
  script({key_right, key_right, key_right, key_down, key_down});
  run_until_dry(mask);
  EXPECT_EQ(entry_at(9, 5), pad_right("f02.dat", 12));
  EXPECT_EQ(entry_at(39, 18), pad_right("f43.dat", 12));
  EXPECT_EQ(entry_at(24, 5), pad_right("f16.dat", 12));
}

TEST_F(SelectorTest, EmptyDirectoryAndEmptyRoot) {
  fs::create_directories(c_root / "Leer");
  std::string mask = "C:\\LEER\\*.dat";
  // With ".." as the only entry, every movement has to stay on it. ESC then gives an empty result.
  script({key_down, key_end, key_right, key_esc});
  EXPECT_EQ(select_file(mask), "");

  // Only ".." in an empty directory; nothing at all in an empty root.
  clear_region_stack();
  script({});
  run_until_dry(mask);
  EXPECT_EQ(entry_at(9, 5), pad_right("..", 12));
  EXPECT_EQ(entry_at(9, 6), std::string(12, ' '));
  // A root has no ".." entry, so once these three are gone the list holds nothing at all.
  for (const char* name : {"Daten", "Leer", "root.dat"}) fs::remove_all(c_root / name);
  clear_region_stack();
  mask = "C:\\*.dat";
  // RETURN on an empty list must not end the selector: run_until_dry reports a failure if it
  // returns.
  script({key_down, key_return});
  run_until_dry(mask);
  EXPECT_EQ(entry_at(9, 5), std::string(12, ' '));
  // The title has 5 characters: 6 + (48 - 5) / 2 = 27, the half being dropped.
  EXPECT_EQ(chars_at(27, 4, 5), " C:\\ ");
}

TEST_F(SelectorTest, DriveErrorBoxAsksForAnotherDrive) {
  // A: is absent: after "a:" the drive error box asks, preset "c".
  std::string mask = "C:\\DATEN\\*.dat";
  script({key_tab, "a:", key_return});
  run_until_dry(mask);
  bool found = false;
  // The whole screen is searched, row by row, so the test does not depend on where the box stands.
  for (int row = 1; row <= 25; ++row)
    if (chars_at(1, row, 80).find("Neues Laufwerk ?") != std::string::npos) found = true;
  EXPECT_TRUE(found);
  bool hint = false;
  for (int row = 1; row <= 25; ++row)
    if (chars_at(1, row, 80).find(" Fehler beim Laufwerkszugriff ") != std::string::npos)
      hint = true;
  EXPECT_TRUE(hint);
  EXPECT_EQ(current_drive(), 2);  // restored all the same

  // The box returns while the drive named fails (B: absent, D: not there, a digit, an
  // emptied field) and lets go at a present drive.
  clear_region_stack();
  input_script_clear();
  // Each wrong answer brings the box back. After DELETE and RETURN have sent an empty field, the
  // bare RETURN accepts the preset "c"; the list of C:\DATEN is then back, and End and RETURN pick
  // its last file.
  script({key_tab, "a:", key_return, "b", key_return, "d", key_return, "1", key_return, key_delete,
          key_return, key_return, key_end, key_return});
  EXPECT_EQ(select_file(mask), "c:\\daten\\vurede.dat");
  EXPECT_EQ(input_script_remaining(), 0u);
  EXPECT_EQ(current_drive(), 2);
}

TEST_F(SelectorTest, CurrentDirectoryRecoversFromAnAbsentDrive) {
  // The absent drive becomes current all the same, which is the state that current_directory has
  // to recover from below.
  EXPECT_EQ(select_drive(0), 5);
  EXPECT_EQ(current_drive(), 0);
  select_drive(25);  // beyond the last drive: nothing changes
  EXPECT_EQ(current_drive(), 0);
  // Asking for the directory of an absent drive opens the drive box, so a key must be waiting. The
  // answer is the preset C:, whose root is written as an empty text.
  script({key_esc});  // ESC, too, takes the letter in the field
  EXPECT_EQ(current_directory(), "");
  EXPECT_EQ(current_drive(), 2);
  select_drive(2);
  dosfs_change_directory("DATEN\\ARCHIV");
  // A directory is reported without drive and without leading backslash.
  EXPECT_EQ(current_directory(), "DATEN\\ARCHIV");
}

// With an empty drive current there is no directory for the working directory to follow: the
// selector walks C: and leaves the working directory where the call found it.
TEST_F(SelectorTest, AbsentCurrentDriveKeepsTheWorkingDirectory) {
  // This must come before A: is selected: while C: is current the working directory follows, and
  // it is then expected to stay in Daten.
  dosfs_change_directory("DATEN");
  select_drive(0);
  std::string mask = "C:\\DATEN\\*.dat";
  script({"T", key_return, key_end, key_return});
  EXPECT_EQ(select_file(mask), "c:\\daten\\tools\\x.dat");
  // The absent drive is current again, although the selector worked on C: in between.
  EXPECT_EQ(current_drive(), 0);
  EXPECT_EQ(fs::current_path(), c_root / "Daten");
  // C: keeps a directory of its own while another drive is current, and the walk into TOOLS must
  // not show there either.
  EXPECT_EQ(dosfs_current_directory(2), "DATEN");
  EXPECT_EQ(region_stack_depth(), 0);
}

TEST_F(SelectorTest, UnreadableDirectoryLeavesEverythingAsItWas) {
  // Permissions do not hold root back, so the error this test waits for would never come.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  fs::create_directories(c_root / "Daten" / "Privat");
  fs::permissions(c_root / "Daten" / "Privat", fs::perms::none);
  std::string mask = "C:\\DATEN\\*.dat";
  script({"P", key_return});
  int error = 0;
  const std::vector<ScreenCell> before = snapshot();
  // The error number is kept and checked later, so that the permissions can be put back first. If
  // nothing is thrown, it stays 0 and the check fails.
  try {
    select_file(mask);
  } catch (const RunError& e) {
    error = e.number;
  }
  // Access is given back before any check, so the directory can be read and removed again whatever
  // the outcome.
  fs::permissions(c_root / "Daten" / "Privat", fs::perms::owner_all);
  EXPECT_EQ(error, 75);
  EXPECT_EQ(current_directory(), "");
  EXPECT_EQ(fs::current_path(), c_root);
  // Unlike a script that runs dry, a run error leaves the screen restored and the region stack
  // empty.
  EXPECT_EQ(first_difference(before, snapshot()), "");
  EXPECT_EQ(region_stack_depth(), 0);
}

TEST_F(SelectorTest, HostNamesBeyondDosAreShownShortAndStillOpen) {
  const fs::path daten = c_root / "Daten";
  touch(daten / "Besprechung Januar.dat");
  // The literal is split before the "d" because a hexadecimal escape takes in every hex digit that
  // follows it, and "d" is one.
  touch(daten /
        "\xC5\x82\xC3\xB3"
        "d\xC5\xBA.dat");  // łódź.dat: ł and ź are not in CP437
  std::string mask = "C:\\DATEN\\*.dat";
  script({"b", key_return});
  const std::string path = select_file(mask);
  // The short name fills its eight places with four letters, a tilde and three digits. It must
  // lead back to the long host name, or the picked file could not be opened.
  EXPECT_EQ(path, "c:\\daten\\besp~730.dat");
  EXPECT_EQ(fs::path(dosfs_host_path(path)), daten / "Besprechung Januar.dat");
  clear_region_stack();
  script({"l", key_return});
  const std::string other = select_file(mask);
  // ó exists in CP437 and stays, while ł and ź fall back to plain l and z. That is why the key "l"
  // finds the entry.
  EXPECT_EQ(other, "c:\\daten\\l" + cp437("ó") + "dz~301.dat");
  EXPECT_EQ(fs::path(dosfs_host_path(other)), daten /
                                                  "\xC5\x82\xC3\xB3"
                                                  "d\xC5\xBA.dat");
}

TEST(SplitPath, PartsPresentReplaceTheirOutputs) {
  // "=" marks an output that must be left alone. The drive keeps its colon and the directory its
  // backslashes, but the extension loses its dot. The name ends at the first dot after the
  // directory, so "a.b.c" gives "a" and "b.c". "readme." has a dot with nothing behind it, so its
  // extension is set to empty rather than left.
  const struct {
    std::string path, drive, directory, name, extension;
  } cases[] = {
      {"c:\\daten\\vurede.dat", "c:", "\\daten\\", "vurede", "dat"},
      {"a:", "a:", "=", "=", "="},
      {"C:\\", "C:", "\\", "=", "="},
      {"daten\\", "=", "daten\\", "=", "="},
      {"*.txt", "=", "=", "*", "txt"},
      {"vurede", "=", "=", "vurede", "="},
      {".dat", "=", "=", "=", "dat"},
      {"a.b.c", "=", "=", "a", "b.c"},
      {"readme.", "=", "=", "readme", ""},
      {"c:\\a\\b\\..\\x.dat", "c:", "\\a\\b\\..\\", "x", "dat"},
      {"", "=", "=", "=", "="},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    std::string drive = "=", directory = "=", name = "=", extension = "=";
    split_path(test.path, drive, directory, name, extension);
    EXPECT_EQ(drive, test.drive);
    EXPECT_EQ(directory, test.directory);
    EXPECT_EQ(name, test.name);
    EXPECT_EQ(extension, test.extension);
  }
}

TEST(SortEntries, ByteOrderWithAttributes) {
  // Order is by unsigned byte alone: the dot, capitals, small letters, then 0x84. Attributes only
  // travel with their names and have no say; in the long list below the entry with attribute 16
  // stays between 15 and 17.
  std::vector<std::string> names = {"vurede.dat  ", "ARCHIV      ", "..          ",
                                    "alt.dat     ", "Zeit        ", "\x84nderung   "};
  std::vector<int> attributes = {32, 16, 16, 33, 16, 32};
  // The bounds count from 1 and include both ends.
  sort_entries(names, attributes, 1, 6);
  EXPECT_EQ(names, (std::vector<std::string>{"..          ", "ARCHIV      ", "Zeit        ",
                                             "alt.dat     ", "vurede.dat  ", "\x84nderung   "}));
  EXPECT_EQ(attributes, (std::vector<int>{16, 16, 16, 33, 32, 32}));

  // Entries 2 to 3 only; a shorter name comes before a longer one with the same beginning.
  names = {"z", "bb", "b", "a"};
  attributes = {1, 2, 3, 4};
  sort_entries(names, attributes, 2, 3);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "b", "bb", "a"}));
  EXPECT_EQ(attributes, (std::vector<int>{1, 3, 2, 4}));

  // A list far longer than the old explicit stack held, in reverse order.
  names.clear();
  attributes.clear();
  for (int i = 5000; i > 0; --i) {
    // Adding 100000 gives every number six digits, so comparing bytes gives the numeric order.
    names.push_back(std::to_string(100000 + i));
    attributes.push_back(i);
  }
  sort_entries(names, attributes, 1, 5000);
  // ASSERT stops at the first wrong entry instead of reporting up to 5000 of them.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(attributes[static_cast<size_t>(i)], i + 1);
}

TEST_F(SelectorTest, ListsAndPathEntries) {
  // The vectors start filled to show that listing replaces old contents instead of adding to them.
  std::vector<std::string> names = {"old"};
  std::vector<int> attributes = {7};
  EXPECT_EQ(count_entries("C:\\DATEN\\", 16), 9);  // . and .., 3 directories, 4 files
  EXPECT_EQ(count_entries("C:\\DATEN\\*.dat", 0), 3);
  // Three files match but the limit is 2, so vurede.dat is left out. Names come in capitals,
  // padded to 12.
  EXPECT_EQ(list_entries("C:\\DATEN\\*.dat", 0, 2, names, attributes), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"TERMINE.DAT ", "TEST.DAT    "}));
  EXPECT_EQ(attributes, (std::vector<int>{32, 32}));

  // Only the path of one existing file counts: a pattern, a directory or an absent drive gives 0.
  EXPECT_EQ(path_matches_files("C:\\DATEN\\VUREDE.DAT"), 1);
  EXPECT_EQ(path_matches_files("C:\\DATEN\\V*.DAT"), 0);
  EXPECT_EQ(path_matches_files("C:\\DATEN\\TOOLS"), 0);
  EXPECT_EQ(path_matches_files("A:\\X.DAT"), 0);

  // "-" and "m" mark outputs that must stay untouched. A found file gives its full path in small
  // letters and makes its directory current. C:\NIRGENDS\ROOT.DAT gives 0 even though the current
  // root has a root.dat: a missing directory is not replaced by the current one.
  const struct {
    std::string entry;
    int result;
    std::string full_path, mask, directory_after;
    int drive_after;
  } cases[] = {
      {"C:\\DATEN\\VUREDE.DAT", 1, "c:\\daten\\vurede.dat", "m", "DATEN", 2},
      {"daten\\archiv\\alt.dat", 1, "c:\\daten\\archiv\\alt.dat", "m", "DATEN\\ARCHIV", 2},
      {"root.dat", 1, "c:\\root.dat", "m", "", 2},
      {"C:\\DATEN\\*.TXT", 0, "-", "*.TXT", "DATEN", 2},
      {"daten\\", 0, "-", "m", "DATEN", 2},
      {"C:", 0, "-", "m", "", 2},
      {"nix.dat", 0, "-", "m", "", 2},
      {"C:\\NIRGENDS\\ROOT.DAT", 0, "-", "m", "", 2},
      {"A:", 0, "-", "m", "", 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.entry);
    // The cases move drive and directory, and "A:" leaves an absent drive current, so each one is
    // brought back to the root of C: first.
    select_drive(2);
    dosfs_change_directory("C:\\");
    std::string full_path = "-", mask = "m";
    EXPECT_EQ(apply_path_entry(test.entry, full_path, mask), test.result);
    EXPECT_EQ(full_path, test.full_path);
    EXPECT_EQ(mask, test.mask);
    EXPECT_EQ(current_drive(), test.drive_after);
    if (test.drive_after == 2) {
      EXPECT_EQ(dosfs_current_directory(2), test.directory_after);
    }
  }
  // The last case ends on A:, so C: is selected again before the fixture is taken down.
  select_drive(2);
}

}  // namespace
