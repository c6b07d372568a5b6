// The module calls without their child programs: the flag of the hand-over, the help choice and
// the screen that help_from_dialog gives back. In the test binary's directory there is no help
// viewer and no "inst.chn".
#include "shell/modules.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "toolkit/help.h"
#include "shell/program_state.h"
#include "book/tests/book_fixture.h"

namespace {

using book_test::BookScreenTest;

TEST(ChainReturn, TakenFromTheEnvironmentOnce) {
  struct Case {
    const char* value;  // nullptr: unset
    int flag;
  } cases[] = {{"1", 1}, {"0", 0}, {"", 0}, {"yes", 0}, {"11", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    if (c.value != nullptr) {
      setenv("VUREDE_CHAIN_RETURN", c.value, 1);
    } else {
      unsetenv("VUREDE_CHAIN_RETURN");
    }
    EXPECT_EQ(take_chain_return(), c.flag) << (c.value ? c.value : "unset");
    EXPECT_EQ(std::getenv("VUREDE_CHAIN_RETURN"), nullptr) << "children do not see it";
  }
}

TEST_F(BookScreenTest, MissingViewerSaysSoAndTheDialogGetsItsScreenBack) {
  auto dialog_screen = [] {
    fill_background(1, 25, colors[role_background]);
    put_text(1, 1, "Dialog", 0x1F);
    put_text(70, 25, "unten", 0x4E);
    return book_test::row_text(1) + book_test::row_text(25);
  };
  set_help_hook(run_help_module);
  dialog_screen();
  input_script_keys({});
  EXPECT_THROW(help_from_dialog(), InputExhausted);
  bool said = false;
  for (int row = 1; row <= 25; ++row)
    said = said || book_test::row_text(row).find(" Befehl oder Dateiname nicht gefunden ") !=
                       std::string::npos;
  EXPECT_TRUE(said);
  clear_region_stack();
  const std::string before = dialog_screen();
  input_script_keys({"x"});
  help_from_dialog();
  EXPECT_EQ(book_test::row_text(1) + book_test::row_text(25), before);
  EXPECT_EQ(screen_cell(70, 25).attribute, 0x4E);
  EXPECT_EQ(region_stack_depth(), 0);
  set_help_hook(nullptr);
}

TEST_F(BookScreenTest, HelpFromTheMenuAsksOnlyWithRecords) {
  // Empty book: the viewer at once (here its absence is reported).
  input_script_keys({});
  EXPECT_THROW(help_from_menu(), InputExhausted);
  EXPECT_NE(book_test::row_text(24).find(" Befehl oder Dateiname nicht gefunden "),
            std::string::npos);
  // With a record the choice comes first; ESC starts nothing and leaves the screen as it was.
  clear_region_stack();
  add_record("05", "12", "Zahnarzt");
  fill_background(1, 25, colors[role_background]);
  input_script_keys({key_esc});
  help_from_menu();
  EXPECT_EQ(book_test::row_text(9), std::string(80, '\xB2'));
  EXPECT_EQ(region_stack_depth(), 0);
  input_script_keys({});
  EXPECT_THROW(help_from_menu(), InputExhausted);
  EXPECT_NE(book_test::row_text(8).find(cp437(" { Hilfsfunktion laden } ")), std::string::npos);
  EXPECT_NE(book_test::row_text(10).find(cp437(" Daten erst sichern - Modul laden     ")),
            std::string::npos);
}

TEST_F(BookScreenTest, InstallWithoutTheModuleIsError53AndKeepsTheBook) {
  add_record("05", "12", "Zahnarzt");
  book.book_modified = 1;
  chain_return = 0;
  EXPECT_EQ(error_of([] { start_installation(); }), 53);
  EXPECT_EQ(book.record_count, 1);
  EXPECT_EQ(chain_return, 0);
  EXPECT_EQ(std::getenv("VUREDE_CHAIN_RETURN"), nullptr);
}

}  // namespace
