// Program end: the choices, the save prompt only after a change, the printer reset bytes.
#include "shell/program_end.h"

#include "platform/cp437.h"
#include "settings/settings.h"
#include "book/tests/book_fixture.h"

namespace {

using book_test::BookScreenTest;

TEST_F(BookScreenTest, SavePromptAnswers) {
  struct Case {
    std::vector<std::string> keys;
    int answer;
  } cases[] = {
      {{key_return}, 1}, {{"a"}, 1}, {{key_down, key_return}, 0},
      {{"p"}, 0},        {{"z"}, 2}, {{key_up, key_return}, 2},
      {{key_esc}, 2},
  };
  for (const Case& c : cases) {
    input_script_clear();
    input_script_keys(c.keys);
    EXPECT_EQ(ask_save_changes(), c.answer) << c.keys.size() << " keys";
    EXPECT_EQ(input_script_remaining(), 0u);
  }
  EXPECT_NE(book_test::row_text(10).find(cp437(" { Aktuelle Datei verändert ! } ")),
            std::string::npos);
}

TEST_F(BookScreenTest, BackToTheMainProgramSendsNothing) {
  for (const std::string& key : {std::string("z"), key_esc}) {
    input_script_keys({key});
    end_program();
    EXPECT_FALSE(book_test::fs::exists(c_root / "lpt1.out"));
    EXPECT_EQ(book_test::row_text(12), std::string(80, '\xB2')) << "background again";
  }
}

// The program end itself ends the process: run it in a child and look at what it left.
TEST_F(BookScreenTest, EndingWithAndWithoutPrinterReset) {
  struct Case {
    const char* what;
    int printer;
    std::vector<std::string> keys;
    std::string bytes;
  } cases[] = {
      {"needle reset", 0, {"e", "x"}, "\x1b@\r\n"},
      {"laser reset",
       1,
       {"e", "x"},
       "\x1b"
       "E\r\n"},
      {"other type", 2, {"e", "x"}, ""},
      {"without reset", 0, {"p", "x"}, "none"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    book_test::fs::remove(c_root / "lpt1.out", ignored);
    printer_port = "LPT1:";
    printer_settings[printer_type] = c.printer;
    book.book_modified = 0;
    input_script_clear();
    input_script_keys(c.keys);
    EXPECT_EXIT(end_program(), ::testing::ExitedWithCode(0), "") << c.what;
    if (c.bytes == "none") {
      EXPECT_FALSE(book_test::fs::exists(c_root / "lpt1.out")) << c.what;
    } else {
      EXPECT_EQ(read_bytes(c_root / "lpt1.out"), c.bytes) << c.what;
    }
  }
}

TEST_F(BookScreenTest, SavePromptOnlyAfterAChange) {
  printer_port = "LPT1:";
  // Unchanged: "p" ends at once, the closing screen takes the last key.
  book.book_modified = 0;
  input_script_keys({"p", "x"});
  EXPECT_EXIT(end_program(), ::testing::ExitedWithCode(0), "");
  // Changed: the same keys answer the save prompt ("x" is no hotkey there), and the prompt
  // then waits for more.
  book.book_modified = 1;
  input_script_clear();
  input_script_keys({"p"});
  EXPECT_THROW(end_program(), InputExhausted);
  EXPECT_NE(book_test::row_text(10).find(cp437(" { Aktuelle Datei verändert ! } ")),
            std::string::npos);
  // "Zurück ins Hauptprogramm" in the save prompt returns to the loop.
  input_script_clear();
  input_script_keys({"p", "z"});
  end_program();
}

TEST_F(BookScreenTest, SaveAtTheEndWritesTheDataFile) {
  add_record("05", "12", "Zahnarzt");
  book.book_modified = 1;
  book.data_file_name = "plan";
  // Programmende, save it, RETURN on the preset name, the closing key.
  input_script_keys({"p", "a", key_return, "x"});
  EXPECT_EXIT(end_program(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_bytes(c_root / "plan.dat"),
            "\"05\",\"12\",\"Zahnarzt\",\"\",\"\",\"\"\r\n\"\"\r\n");
}

TEST_F(BookScreenTest, ClosingScreenFarewell) {
  input_script_keys({});
  EXPECT_THROW(closing_screen(), InputExhausted);
  const std::string farewell = cp437(" Bis zum nächsten Mal !! ");
  EXPECT_NE(book_test::row_text(13).find(farewell), std::string::npos);
  // The innermost of the ten boxes: (11, 11), 60 x 5, white on blue inside.
  EXPECT_EQ(screen_cell(11, 11).attribute, 15);
  EXPECT_EQ(screen_cell(12, 12).attribute, 31);
  EXPECT_EQ(screen_cell(1, 1).character, ' ');
  EXPECT_EQ(screen_cell(2, 2).attribute, 15) << "the outermost frame";
}

}  // namespace
