// The rescue file written when the session ends by a signal with unsaved changes.
#include "shell/rescue.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "book/tests/book_fixture.h"
#include "platform/cp437.h"

namespace {

using book_test::BookScreenTest;

int record_count_of_file(const book_test::fs::path& path) {
  const std::string bytes = read_bytes(path);
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') / 2);
}

TEST_F(BookScreenTest, RescueTextIsTheDataFileFormat) {
  add_record("05", "12", "Zahnarzt, 10 Uhr");
  add_record("24", "12", " Heiligabend ", "#");
  book.records[2].entry4 = "sagt \"ja\"";
  EXPECT_EQ(rescue_file_text(),
            "\"05\",\"12\",\"Zahnarzt, 10 Uhr\",\"\",\"\",\"\"\r\n\"\"\r\n"
            "\"24\",\"12\",\" Heiligabend \",\"\",\"\",\"sagt 'ja'\"\r\n\"#\"\r\n");
}

TEST_F(BookScreenTest, RescueFileGoesBesideTheDataFile) {
  book_test::fs::create_directory(c_root / "daten");
  book.data_path = "C:\\DATEN";
  book.data_file_name = "termine";
  add_record("01", "01", "Neujahr");
  book.book_modified = 1;
  EXPECT_EQ(write_rescue_file(), (c_root / "daten" / "termine.sav").string());
  EXPECT_EQ(read_bytes(c_root / "daten" / "termine.sav"),
            "\"01\",\"01\",\"Neujahr\",\"\",\"\",\"\"\r\n\"\"\r\n");
  EXPECT_EQ(book_test::fs::directory_iterator(c_root / "daten")->path().filename(), "termine.sav")
      << "no temporary file stays behind";
}

// Session 1 adds a record and is hung up; session 2 changes less and is hung up too: the first
// rescue is never overwritten, each one takes the next DOS name.
TEST_F(BookScreenTest, ARescueNeverReplacesAnEarlierOne) {
  book.data_file_name = "termine";
  book.book_modified = 1;
  const std::vector<std::string> expected = {"termine.sav", "termi001.sav", "termi002.sav"};
  for (size_t i = 0; i < expected.size(); ++i) {
    add_record("0" + std::to_string(i + 1), "01", "Termin");
    EXPECT_EQ(write_rescue_file(), (c_root / expected[i]).string());
  }
  EXPECT_EQ(record_count_of_file(c_root / "termine.sav"), 1);
  EXPECT_EQ(record_count_of_file(c_root / "termi002.sav"), 3);

  // An empty book (the entry form opened and cancelled) writes nothing, not an empty file.
  book.record_count = 0;
  EXPECT_EQ(write_rescue_file(), "");

  // Start-up finds them all, with their record counts, in DOS spelling.
  const std::vector<RescueFile> found = find_rescue_files();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].where, "C:\\TERMI001.SAV");
  EXPECT_EQ(found[0].records, 2);
  EXPECT_EQ(found[2].where, "C:\\TERMINE.SAV");
  EXPECT_EQ(found[2].records, 1);

  bool listed = false;
  for (const std::string& line : rescue_notice_lines(found))
    listed |= line.find("C:\\TERMI002.SAV") != std::string::npos &&
              line.find(cp437(" 3 Datensätze")) != std::string::npos;
  EXPECT_TRUE(listed);
}

// A hang-up while the entry form is open: the record it appended holds nothing yet and is not
// rescued; a book of nothing else writes no rescue at all.
TEST_F(BookScreenTest, TheEmptyRecordBeingEnteredIsNotRescued) {
  book.book_modified = 1;
  book.record_count = 1;
  book.records[1] = AppointmentRecord{};
  EXPECT_EQ(write_rescue_file(), "");
  EXPECT_TRUE(book_test::fs::is_empty(c_root));

  book.record_count = 0;
  add_record("01", "01", "Neujahr");
  book.record_count = 2;
  book.records[2] = AppointmentRecord{};
  EXPECT_EQ(rescue_file_text(), "\"01\",\"01\",\"Neujahr\",\"\",\"\",\"\"\r\n\"\"\r\n");
  const std::string written = write_rescue_file();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(record_count_of_file(written), 1);
}

// No place can take the rescue: the data path, the working directory and HOME are all closed.
TEST_F(BookScreenTest, ARescueWithNoPlaceToGoWritesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  const book_test::fs::path closed = c_root / "zu";
  book_test::fs::create_directory(closed);
  chdir(closed.c_str());
  chmod(closed.c_str(), 0500);
  const char* home = std::getenv("HOME");
  const std::string old_home = home != nullptr ? home : "";
  setenv("HOME", closed.c_str(), 1);
  book.data_path = "C:\\ZU";
  book.data_file_name = "termine";
  book.book_modified = 1;
  add_record("01", "01", "Neujahr");
  EXPECT_EQ(write_rescue_file(), "");
  setenv("HOME", old_home.c_str(), 1);
  chmod(closed.c_str(), 0700);
  chdir(c_root.c_str());
  EXPECT_TRUE(book_test::fs::is_empty(closed));
}

TEST_F(BookScreenTest, RescueFileCases) {
  struct Case {
    const char* what;
    std::string data_path;
    std::string name;
    int modified;
    std::string expected;  // relative to C:, "" when nothing is written
  } cases[] = {
      {"no name", "C:", "", 1, "vurede.sav"},
      {"root", "C:", "plan", 1, "plan.sav"},
      {"unchanged book", "C:", "plan", 0, ""},
      {"a name DOS refuses", "C:", "a*b", 1, "vurede.sav"},
      // The data directory is gone or on an absent drive: the working directory takes it.
      {"absent drive", "A:", "plan", 1, "plan.sav"},
      {"missing directory", "C:\\WEG", "Plan", 1, "plan.sav"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : book_test::fs::directory_iterator(c_root))
      book_test::fs::remove_all(entry.path());
    book = AppointmentBook{};
    add_record("01", "01", "Neujahr");
    book.data_path = c.data_path;
    book.data_file_name = c.name;
    book.book_modified = c.modified;
    const std::string written = write_rescue_file();
    if (c.expected.empty()) {
      EXPECT_EQ(written, "") << c.what;
      EXPECT_TRUE(book_test::fs::is_empty(c_root)) << c.what;
    } else {
      EXPECT_EQ(written, (c_root / c.expected).string()) << c.what;
      EXPECT_TRUE(book_test::fs::exists(c_root / c.expected)) << c.what;
    }
  }
}

}  // namespace
