// The file commands of the main menu on a temporary drive C:.
#include "book/file_commands.h"

#include <set>

#include "platform/cp437.h"
#include "book/tests/book_fixture.h"
#include "toolkit/selector.h"

namespace {

using book_test::BookScreenTest;
namespace fs = std::filesystem;

// One record as the data file holds it: six quoted fields on one line, then the mark alone on a
// second. With both CR LF pairs that makes 31 + 4 = 35 bytes, which the backup test computes with.
const std::string record_line = "\"05\",\"12\",\"Zahnarzt\",\"\",\"\",\"\"\r\n\"\"\r\n";

// The text is converted to codepage 437 first because the screen rows hold codepage bytes, not
// UTF-8. Rows are searched one at a time, so a text that runs over the end of a row is not found.
bool screen_shows(const std::string& utf8) {
  const std::string text = cp437(utf8);
  for (int row = 1; row <= 25; ++row) {
    if (book_test::row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The match is exactly three characters: a letter of either case, a colon and a backslash. Near
// misses stay as they are: "1:\" has no letter, "C:/" has the other slash, and three backslashes
// have nothing but the right length.
TEST(RootAsDrive, OnlyALetterColonBackslashLosesItsBackslash) {
  struct Case {
    std::string path;
    std::string kept;
  } cases[] = {
      {"C:\\", "C:"},   {"e:\\", "e:"}, {"C:", "C:"},         {"TMP", "TMP"}, {"A:\\X", "A:\\X"},
      {"1:\\", "1:\\"}, {"C:/", "C:/"}, {"\\\\\\", "\\\\\\"}, {"", ""},       {"C:\\\\", "C:\\\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(root_as_drive(c.path), c.kept) << c.path;
}

TEST(PathChars, TextCharactersWithoutTheDoubleQuote) {
  EXPECT_EQ(path_chars().find('"'), std::string::npos);
  EXPECT_NE(text_chars.find('"'), std::string::npos) << "text fields take it";
  // With the quote known to be absent, a size difference of one rules out that further characters
  // were dropped along with it.
  EXPECT_EQ(path_chars().size() + 1, text_chars.size());
  for (char c : std::string("C:\\tmp_1.-")) EXPECT_NE(path_chars().find(c), std::string::npos) << c;
}

TEST_F(BookScreenTest, SaveRefusesAnEmptyBook) {
  book.data_file_name = "plan";
  // With an empty script the dialog throws as soon as it waits for a key, which leaves its message
  // on the screen to be checked.
  input_script_keys({});
  EXPECT_THROW(save_dialog(), InputExhausted);
  EXPECT_TRUE(screen_shows(" Keine Daten vorhanden ! "));
  input_script_keys({"x"});
  save_dialog();
  EXPECT_FALSE(fs::exists(c_root / "plan.dat"));
}

TEST_F(BookScreenTest, SaveTwiceKeepsTheFirstAsBackup) {
  add_record("05", "12", "Zahnarzt");
  input_script_keys({"p", "l", "a", "n", key_return});
  save_dialog();
  EXPECT_EQ(book.data_file_name, "plan");
  EXPECT_EQ(read_bytes(c_root / "plan.dat"), record_line);
  EXPECT_FALSE(fs::exists(c_root / "plan.bak"));
  EXPECT_NE(
      book_test::row_text(25).find(std::string(12, ' ') + "C:\\plan.dat" + std::string(12, ' ')),
      std::string::npos);
  add_record("06", "12", "Friseur");
  // RETURN alone is enough here: the first save stored "plan" in the book, and the dialog offers
  // it as the preset.
  input_script_keys({key_return});
  save_dialog();
  EXPECT_EQ(read_bytes(c_root / "plan.bak"), record_line);
  // The new file holds both records: 35 bytes for Zahnarzt and 34 for Friseur, which is one letter
  // shorter, hence 69.
  EXPECT_EQ(read_bytes(c_root / "plan.dat").size(), 2 * record_line.size() - 1);
}

// The first key typed replaces the preset, so "alt" becomes "neu" and not "altneu". ESC stops the
// writing, but the typed name is still taken over.
TEST_F(BookScreenTest, SaveEscKeepsTheTypedNameAndWritesNothing) {
  add_record("05", "12", "Zahnarzt");
  book.data_file_name = "alt";
  input_script_keys({"n", "e", "u", key_esc});
  save_dialog();
  EXPECT_EQ(book.data_file_name, "neu");
  EXPECT_TRUE(fs::is_empty(c_root));
}

TEST_F(BookScreenTest, SaveNameRefusesTheDoubleQuote) {
  add_record("05", "12", "Zahnarzt");
  // The refused quote does not end the entry, so the b after it still lands in the name.
  input_script_keys({"a", "\"", "b", key_return});
  save_dialog();
  EXPECT_EQ(book.data_file_name, "ab");
  EXPECT_TRUE(fs::exists(c_root / "ab.dat"));
}

TEST_F(BookScreenTest, PathDialogCases) {
  fs::create_directories(c_root / "tmp");
  fs::create_directories(c_root / "daten");
  struct Case {
    const char* what;
    std::string start;  // DOS directory made current first
    std::vector<std::string> keys;
    std::string data_path;
    std::string directory;  // current directory afterwards
    int error;
  } cases[] = {
      {"root, RETURN", "C:\\", {key_return}, "C:", "", 0},
      {"root, ESC", "C:\\", {key_esc}, "C:", "", 0},
      {"subdirectory, ESC", "C:\\DATEN", {key_esc}, "C:\\DATEN", "DATEN", 0},
      {"typed, RETURN", "C:\\", {"C", ":", "\\", "T", "M", "P", key_return}, "C:\\TMP", "TMP", 0},
      {"typed, ESC", "C:\\", {"C", ":", "\\", "T", "M", "P", key_esc}, "C:\\TMP", "", 0},
      {"root typed", "C:\\DATEN", {"C", ":", "\\", key_return}, "C:", "", 0},
      {"plain name", "C:\\", {"T", "M", "P", key_return}, "TMP", "TMP", 0},
      {"quote refused", "C:\\", {"T", "\"", "M", "P", key_return}, "TMP", "TMP", 0},
      {"missing", "C:\\", {"C", ":", "\\", "W", "E", "G", key_return}, "C:\\WEG", "", 53},
      {"absent drive", "C:\\", {"A", ":", "\\", key_return}, "A:\\", "", 71},
  };
  for (const Case& c : cases) {
    dosfs_change_directory(c.start);
    // A path that no case expects: the ESC cases show that the dialog starts from the current
    // directory and overwrites data_path even then.
    book.data_path = "D:\\ELSEWHERE";
    input_script_clear();
    input_script_keys(c.keys);
    // In the two failing cases data_path already holds the typed text when the error comes, while
    // the directory stays at the root. "A:\" also keeps its backslash there, whereas a "C:\" that
    // succeeds ends as "C:".
    EXPECT_EQ(error_of([] { path_dialog(); }), c.error) << c.what;
    EXPECT_EQ(book.data_path, c.data_path) << c.what;
    EXPECT_EQ(current_directory(), c.directory) << c.what;
  }
}

TEST_F(BookScreenTest, PathDialogShowsDriveAndDirectory) {
  fs::create_directories(c_root / "daten");
  dosfs_change_directory("C:\\DATEN");
  input_script_keys({});
  EXPECT_THROW(path_dialog(), InputExhausted);
  EXPECT_TRUE(screen_shows(" Aktuelles Laufwerk : C     Aktuelles Verzeichnis : DATEN "));
}

TEST_F(BookScreenTest, DirectoryListingCountsEntriesShowsFiles) {
  fs::create_directories(c_root / "daten" / "sub");
  write_bytes(c_root / "daten" / "a.dat", "");
  write_bytes(c_root / "daten" / "b.txt", "");
  book.data_path = "C:\\DATEN";
  input_script_keys({key_return});
  // RETURN accepts the preset mask; the script then runs out at the wait for a key, with the
  // listing still on the screen.
  EXPECT_THROW(directory_dialog(), InputExhausted);
  // ".", ".." and SUB are counted but not shown: five cells, two of them names, and nothing
  // after them.
  EXPECT_NE(book_test::row_text(25).find(" Anzahl der Dateien :  5 "), std::string::npos)
      << book_test::row_text(25);
  std::multiset<std::string> shown;
  // Cells start 16 columns apart and a name fills 12. The multiset leaves the order of the
  // directory entries open but still counts the blank cells.
  for (int column : {1, 17, 33, 49, 65}) shown.insert(screen_text(column, 5, 12));
  EXPECT_EQ(shown, (std::multiset<std::string>{"A.DAT       ", "B.TXT       ", std::string(12, ' '),
                                               std::string(12, ' '), std::string(12, ' ')}));
  EXPECT_EQ(screen_text(1, 6, 12), std::string(12, '\xB2'));
  EXPECT_TRUE(screen_shows(" Bitte eine Taste ! "));
}

TEST_F(BookScreenTest, DirectoryListingMaskAndEsc) {
  write_bytes(c_root / "a.dat", "");
  write_bytes(c_root / "b.txt", "");
  input_script_keys({key_esc});
  // ESC at the mask must return without listing: a listing would wait for a key, and the script
  // has no second one.
  directory_dialog();
  EXPECT_EQ(input_script_remaining(), 0u);
  // The mask preset is data_path\*.*; typed anew it filters.
  input_script_clear();
  std::vector<std::string> keys;
  for (char c : std::string("C:\\*.TXT")) keys.push_back(std::string(1, c));
  keys.push_back(key_return);
  input_script_keys(keys);
  EXPECT_THROW(directory_dialog(), InputExhausted);
  EXPECT_NE(book_test::row_text(25).find(" Anzahl der Dateien :  1 "), std::string::npos)
      << book_test::row_text(25);
  EXPECT_EQ(screen_text(1, 5, 12), "B.TXT       ");
}

TEST_F(BookScreenTest, DriveChoice) {
  input_script_keys({"4"});
  drive_dialog();
  EXPECT_EQ(current_drive(), 3);
  EXPECT_EQ(book.data_path, "C:") << "data_path is not changed";
  input_script_keys({key_esc});
  drive_dialog();
  EXPECT_EQ(current_drive(), 3);
  EXPECT_TRUE(screen_shows(" Aktuell : D "));
  // Two steps down reach index 2, drive C, so the bar starts on the first entry and not on the
  // current drive D.
  input_script_keys({key_down, key_down, key_return});
  drive_dialog();
  EXPECT_EQ(current_drive(), 2);
}

TEST_F(BookScreenTest, ClearAsksFirst) {
  add_record("05", "12", "Zahnarzt");
  add_record("06", "12", "Friseur");
  book.book_modified = 1;
  input_script_keys({"n"});
  clear_dialog();
  EXPECT_EQ(book.record_count, 2);
  input_script_keys({key_esc});
  clear_dialog();
  EXPECT_EQ(book.record_count, 2);
  input_script_keys({"j"});
  clear_dialog();
  EXPECT_EQ(book.record_count, 0);
  // Clearing removes the records but leaves the modified flag as it was.
  EXPECT_EQ(book.book_modified, 1);
  input_script_keys({});
  EXPECT_THROW(clear_dialog(), InputExhausted);
  EXPECT_TRUE(screen_shows(" Keine Daten vorhanden ! "));
}

TEST_F(BookScreenTest, LoadEscChangesNothing) {
  write_bytes(c_root / "plan.dat", record_line);
  add_record("01", "01", "Neujahr");
  book.data_file_name = "alt";
  input_script_keys({key_esc});
  load_dialog();
  EXPECT_EQ(book.record_count, 1);
  EXPECT_EQ(book.data_file_name, "alt");
}

TEST_F(BookScreenTest, LoadAppendsAndTakesTheName) {
  fs::create_directories(c_root / "daten");
  write_bytes(c_root / "daten" / "plan.dat", record_line);
  book.data_path = "C:\\DATEN";
  add_record("01", "01", "Neujahr");
  // TAB and a full path in the selector's entry box pick the file.
  std::vector<std::string> keys = {key_tab};
  for (char c : std::string("C:\\DATEN\\PLAN.DAT")) keys.push_back(std::string(1, c));
  keys.push_back(key_return);
  input_script_keys(keys);
  load_dialog();
  ASSERT_EQ(book.record_count, 2);
  // Records count from 1, so the loaded one stands at index 2, behind Neujahr.
  EXPECT_EQ(book.records[2].entry1, "Zahnarzt");
  EXPECT_EQ(book.data_file_name, "plan");
  EXPECT_EQ(book.data_path, "C:\\DATEN");
}

}  // namespace
