// Start-up rules and the command tables of the main menu.
#include "shell/main_loop.h"

#include "platform/cp437.h"
#include "shell/dispatch.h"
#include "shell/program_state.h"
#include "book/tests/book_fixture.h"
#include "toolkit/text.h"

namespace {

using book_test::BookScreenTest;

// The rows fix a precedence: the given palette, then monochrome (7), then "/m" (5), then "/f" (1),
// each overriding the one before. With palette 3, mono 1 and "/m" the result is 5, not 7.
TEST(StartupPalette, MonochromeThenTheSwitches) {
  struct Case {
    int palette;
    int mono;
    std::string command_line;
    int expected;
  } cases[] = {
      {3, 0, "", 3},
      {0, 0, "", 0},
      {3, 1, "", 7},
      {3, 0, "/m", 5},
      {3, 0, "/f", 1},
      {3, 0, "/m /f", 1},
      {3, 0, "/f /m", 1},  // palette 1 wins, whatever the
                           // order
      {3, 1, "/m", 5},
      {3, 0, "/M", 3},    // case-sensitive
      {3, 0, "x/mx", 5},  // a substring anywhere
      {3, 0, "/nm", 3},   // "/nm" holds no "/m"
      {3, 0, "/a", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(startup_palette(c.palette, c.mono, c.command_line), c.expected)
        << "palette " << c.palette << " mono " << c.mono << " line \"" << c.command_line << "\"";
  }
}

TEST(CommandTail, ArgumentsJoinedWithoutTrailingBlanks) {
  char program[] = "vurede";
  char a[] = "/m";
  // The two blanks at the end are the point of this argument: "/m" and "/nm  " are joined by one
  // blank to "/m /nm  ", and the tail is then cut to "/m /nm".
  char b[] = "/nm  ";
  char* none[] = {program};
  char* two[] = {program, a, b};
  // A count of 1 means the program name alone, which is not part of the tail.
  EXPECT_EQ(command_tail(1, none), "");
  EXPECT_EQ(command_tail(3, two), "/m /nm");
}

TEST(FunctionKeys, TheTableOfTheMainMenu) {
  struct Case {
    std::string key;
    int menu;
    int item;
  } cases[] = {
      {key_esc, 5, 1}, {key_alt_x, 5, 1}, {key_f1, 4, 5}, {key_f2, 1, 1}, {key_f3, 1, 2},
      {key_f4, 2, 1},  {key_f5, 2, 2},    {key_f6, 2, 4}, {key_f7, 4, 1}, {key_f8, 3, 1},
      {key_f9, 2, 6},  {key_f10, 1, 3},  // F10 is Tag/Monat, not the clock
  };
  for (const Case& c : cases) {
    // 9 occurs nowhere in the table, so a call that returns true without setting both numbers is
    // caught.
    int menu = 9, item = 9;
    EXPECT_TRUE(function_key_command(c.key, menu, item)) << "scan " << int(c.key.back());
    EXPECT_EQ(menu, c.menu) << "scan " << int(c.key.back());
    EXPECT_EQ(item, c.item) << "scan " << int(c.key.back());
  }
  // ";" (59) and "D" (68) have the byte values of the PC scan codes of F1 and F10. A lookup that
  // compared only the last byte of a key would run a command when these characters are typed.
  for (const std::string& other : {key_return, std::string("D"), std::string(";"), key_up}) {
    int menu = 2, item = 3;
    EXPECT_FALSE(function_key_command(other, menu, item));
    // On false both numbers must keep what the caller put in, here 2 and 3.
    EXPECT_EQ(menu, 2);
    EXPECT_EQ(item, 3);
  }
}

TEST(Dispatch, EveryItemOfTheMenusHasAnEntryAndNothingElse) {
  // Items per menu, separators not counted.
  const int items[] = {0, 6, 6, 6, 5, 2};
  // Probes both edges of each menu: item 0 and the first number past its last item. For menu 5
  // with two items these are 5.0 and 5.3. The leading 0 in the array lets the menu number serve as
  // index directly.
  for (int menu = 1; menu <= 5; ++menu) {
    EXPECT_FALSE(menu_command_wired(menu, 0));
    EXPECT_FALSE(menu_command_wired(menu, items[menu] + 1)) << "menu " << menu;
  }
  // The commands of this program's own subsystems, which are always there.
  const int wired[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 1}, {2, 2},
                          {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 1}, {3, 2}, {3, 6}, {4, 1},
                          {4, 2}, {4, 3}, {4, 4}, {4, 5}, {5, 1}, {5, 2}};
  for (const auto& entry : wired) {
    EXPECT_TRUE(menu_command_wired(entry[0], entry[1])) << entry[0] << "." << entry[1];
  }
  // A command not built in returns at once.
  run_menu_command(9, 9);
}

TEST_F(BookScreenTest, MainScreenShowsTheInformationWindowOfAnEmptyBook) {
  book.data_file_name = "termine";
  // Must come before the table below, which copies today_text when it is built; a table built
  // earlier could hold another text than the one drawn.
  draw_main_screen();
  struct Row {
    int row;
    std::string label;
    std::string value;
  } rows[] = {
      {16, " Datum    : ", today_text}, {17, " Anzahl   : ", " 366 - 0"},
      {18, " Restzahl : ", " 366"},     {20, " Suchen-Nr: ", " 0"},
      {22, " Dateiname: ", "termine"},
  };
  for (const Row& r : rows) {
    // Label and value take 12 columns each, 24 from column 31 on. The padding makes the check
    // cover the blanks behind a short value too, so remains of a longer one would fail.
    EXPECT_EQ(screen_text(31, r.row, 24), r.label + pad_right(r.value, 12)) << "row " << r.row;
    EXPECT_EQ(screen_cell(31, r.row).attribute, colors[role_window_inside]) << "row " << r.row;
  }
  EXPECT_EQ(screen_text(31, 15, 12), " Uhrzeit  : ");
  // The time cannot be known in advance, so the test checks only that rows 15 and 19 show the same
  // eight characters and that the third one, in column 45, is a colon.
  EXPECT_EQ(screen_text(43, 15, 8), screen_text(43, 19, 8));
  EXPECT_EQ(screen_text(45, 15, 1), ":");
  EXPECT_NE(book_test::row_text(14).find(" Programm - Info "), std::string::npos);
  // The corner is a byte above 127; without the cast it would be negative where char is signed and
  // would not equal the cell's character.
  EXPECT_EQ(screen_cell(28, 14).character, static_cast<unsigned char>(cp437("╔")[0]));
  // find counts from 0, so position 1 means that the line begins in column 2.
  EXPECT_EQ(book_test::row_text(25).find("Steuerung mit der Maus, l.Taste = return"), 1u);
  EXPECT_EQ(today_text.size(), 10u);
  EXPECT_EQ(today_text[2], '.');
  EXPECT_EQ(today_text[5], '.');
}

TEST_F(BookScreenTest, InformationWindowFollowsTheBook) {
  // The same day and text twelve times: each call counts as a record of its own, giving 12 used
  // and 366 - 12 = 354 left.
  for (int i = 0; i < 12; ++i) add_record("01", "02", "x");
  draw_main_screen();
  EXPECT_EQ(screen_text(43, 17, 12), " 366 - 12   ");
  EXPECT_EQ(screen_text(43, 18, 12), " 354        ");
}

TEST_F(BookScreenTest, KeysOfTheMainMenuReachTheirCommands) {
  // Each key's command is caught at its first wait: the script runs dry there.
  struct Case {
    std::vector<std::string> keys;
    std::string shown;
  } cases[] = {
      {{key_f9}, " Keine Daten vorhanden ! "},  // Speicher löschen, empty book
      {{key_esc}, " Programmende "},            // Ende
      {{key_alt_x}, " Ende des Programmes mit Druckerreset "},
      {{"F", "s"}, " Keine Daten vorhanden ! "},  // File, Speicher löschen by its hotkey
      {{key_f6}, "Pfad oder Laufwerk bestimmen"},
      {{key_right, key_down, key_down, key_return}, " Direktory einlesen : "},
      {{key_left, key_down, key_return}, " Aktuelle Datei"},  // Install is not found: error 53
  };
  for (const Case& c : cases) {
    // The previous case was cut off by an exception, so its unread keys and saved rectangles could
    // remain; both are dropped before the next pass.
    input_script_clear();
    clear_region_stack();
    input_script_keys(c.keys);
    bool reached = false;
    try {
      // A pass that returns without throwing leaves reached false and fails the case: the command
      // has to be stopped at its wait or by its run-time error.
      main_loop_pass();
    } catch (const InputExhausted&) {
      for (int row = 1; row <= 25 && !reached; ++row) {
        reached = book_test::row_text(row).find(cp437(c.shown)) != std::string::npos;
      }
    } catch (const RunError& error) {
      // For the Install case the shown text serves as a mark that error 53 is expected here. A
      // run-time error in another case, or one with another number, counts as not reached.
      reached = error.number == error_file_not_found && c.shown == " Aktuelle Datei";
    }
    EXPECT_TRUE(reached) << "\"" << c.shown << "\" after " << c.keys.size() << " keys";
  }
}

}  // namespace
