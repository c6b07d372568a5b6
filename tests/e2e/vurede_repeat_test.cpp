// REP on the wire: vurede sends runs of one cell as REP where the terminal's terminfo entry has
// rep, and the screens that libvterm (which implements REP) then shows are the same, cell for
// cell and colour for colour, as with REP forced off, in each colour mode.
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/vurede_support.h"

namespace vurede_e2e {
namespace {

class VuredeRepeat : public VuredeTest {
 protected:
  // Every row's characters and attributes but the two time lines of the information window.
  std::vector<std::string> rows_now() { return main_screen_rows(); }

  // The title screen, the main menu, three moves down the pull-down, the next pull-down, and
  // the bytes sent on the way.
  std::vector<std::vector<std::string>> walk(const std::vector<std::string>& env,
                                             std::string& sent) {
    std::vector<std::vector<std::string>> screens;
    // Not inside the tmux or screen that may run the tests.
    std::vector<std::string> all = {"TMUX", "STY"};
    all.insert(all.end(), env.begin(), env.end());
    launch({}, all);
    if (!pty_wait_text(*screen, "Zur Weitergabe", 10000)) {
      ADD_FAILURE() << dump();
      return screens;
    }
    screens.push_back(rows_now());
    pty_send(*screen, " ");
    if (!pty_wait_text(*screen, "Programm - Info")) ADD_FAILURE() << dump();
    screens.push_back(rows_now());
    for (int i = 0; i < 3; ++i) {
      keys({"Down"});
      screens.push_back(rows_now());
    }
    keys({"Right"});
    screens.push_back(rows_now());
    sent = pty_output_log(*screen);
    screen.reset();
    return screens;
  }
};

bool has_repeat(const std::string& bytes) {
  static const std::regex rep("\x1b\\[[0-9]*b");
  return std::regex_search(bytes, rep);
}

TEST_F(VuredeRepeat, SameScreensWithRepAndWithout) {
  for (const char* colour : {"VUREDE_COLOUR=truecolor", "VUREDE_COLOUR=256", "VUREDE_COLOUR=16"}) {
    SCOPED_TRACE(colour);
    std::string with_bytes;
    std::string without_bytes;
    const auto with_rep = walk({colour}, with_bytes);
    const auto without_rep = walk({colour, "VUREDE_REP=0"}, without_bytes);
    EXPECT_TRUE(has_repeat(with_bytes)) << "xterm-256color has rep: REP expected";
    EXPECT_FALSE(has_repeat(without_bytes));
    EXPECT_LT(with_bytes.size(), without_bytes.size());
    ASSERT_EQ(with_rep.size(), without_rep.size());
    for (size_t k = 0; k < with_rep.size(); ++k) {
      EXPECT_EQ(with_rep[k], without_rep[k]) << "screen " << k;
    }
  }
}

// Decided from the entry: tmux's and the Linux console's entries have no rep, so none is sent;
// nor inside tmux where TERM still names xterm-256color.
TEST_F(VuredeRepeat, NoneWhereTheEntryHasNoRep) {
  for (const char* setting : {"TERM=tmux-256color", "TERM=linux", "TMUX=/tmp/tmux-0/default,1,0"}) {
    SCOPED_TRACE(setting);
    std::string bytes;
    const auto screens = walk({setting}, bytes);
    EXPECT_EQ(screens.size(), 6u);
    EXPECT_FALSE(has_repeat(bytes));
  }
}

}  // namespace
}  // namespace vurede_e2e
