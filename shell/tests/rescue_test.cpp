// The rescue file written when the session ends by a signal with unsaved changes.
#include "shell/rescue.h"

#include "book/tests/book_fixture.h"

namespace {

using book_test::BookScreenTest;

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
  EXPECT_EQ(rescue_file_path(), "C:\\DATEN\\termine.sav");
  EXPECT_EQ(write_rescue_file(), (c_root / "daten" / "termine.sav").string());
  EXPECT_EQ(read_bytes(c_root / "daten" / "termine.sav"),
            "\"01\",\"01\",\"Neujahr\",\"\",\"\",\"\"\r\n\"\"\r\n");
  EXPECT_FALSE(book_test::fs::exists(c_root / "daten" / "termine.sav.tmp"));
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
      // The data directory is gone or on an absent drive: the working directory takes it.
      {"absent drive", "A:", "plan", 1, "plan.sav"},
      {"missing directory", "C:\\WEG", "Plan", 1, "plan.sav"},
  };
  for (const Case& c : cases) {
    for (const auto& entry : book_test::fs::directory_iterator(c_root))
      book_test::fs::remove_all(entry.path());
    book = AppointmentBook{};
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
