// Shared helpers of the end-to-end tests of the main program: a temporary drive C: that is also
// HOME and the working directory, the settings file of the distribution, vurede under faketime
// on a pty, and readers for its screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/harness/pty_screen.h"

namespace vurede_e2e {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// What a command run by the tests gave back: its exit status and what it wrote.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// `text` as one word for /bin/sh, whatever it holds.
inline std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline bool have_program(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The distributed settings with printer type and page length replaced (lines 15 and 21 of the
// file hold printer_settings 1 and 7).
inline std::string settings_with_printer(int type, int length) {
  std::stringstream in(read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt"));
  std::string out;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (number == 15) line = std::to_string(type) + "\r";
    if (number == 21) line = std::to_string(length) + "\r";
    out += line + "\n";
  }
  return out;
}

class VuredeTest : public ::testing::Test {
 protected:
  fs::path directory;
  PtyHandle screen;

  void SetUp() override {
    char pattern[] = "/tmp/vurede-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = fs::canonical(pattern);
    fs::copy_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt", directory / "term.prt");
  }

  void TearDown() override {
    screen.reset();
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }

  // Starts vurede with its clock faked to `when`; the title screen comes first.
  void launch(std::vector<std::string> args = {}, std::vector<std::string> env = {},
              const std::string& when = "2026-12-20 10:00:00") {
    PtyOptions options;
    options.program = pty_built_program("programs/vurede");
    options.args = std::move(args);
    options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string(),
                   "VUREDE_LPT1=" + (directory / "lpt1.out").string()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    pty_fake_time(options, when);
    options.directory = directory.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
  }

  // Starts vurede and goes past the title screen to the main menu.
  void start(std::vector<std::string> args = {}, std::vector<std::string> env = {},
             const std::string& when = "2026-12-20 10:00:00") {
    launch(std::move(args), std::move(env), when);
    ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << pty_screen_dump(*screen);
    pty_send(*screen, " ");
    ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
    remember_main_screen();
  }

  // Starts a copy of vurede at `program`, whose directory is then its program directory, and
  // goes past the title screen to the main menu.
  void start_copy(const fs::path& program, int rows = 25) {
    PtyOptions options;
    options.rows = rows;
    options.program = program.string();
    options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string()};
    pty_fake_time(options, "2026-12-20 10:00:00");
    options.directory = directory.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(pty_wait_text(*screen, "Zur Weitergabe", 10000)) << pty_screen_dump(*screen);
    pty_send(*screen, " ");
    ASSERT_TRUE(pty_wait_text(*screen, " Programm - Info ")) << pty_screen_dump(*screen);
    remember_main_screen();
  }

  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) pty_send(*screen, pty_key(name));
    pty_wait_quiet(*screen);
  }

  void type(const std::string& cp437_text) {
    pty_send(*screen, pty_typed(cp437_text));
    pty_wait_quiet(*screen);
  }

  bool shows(const std::string& utf8) { return pty_screen_contains(*screen, cp437(utf8)); }

  bool wait_shows(const std::string& utf8, int timeout_ms = 5000) {
    return pty_wait_text(*screen, cp437(utf8), timeout_ms);
  }

  std::string dump() { return pty_screen_dump(*screen); }

  // The characters of `count` cells from (column, row).
  std::string text_at(int column, int row, int count) {
    return pty_row_text(*screen, row)
        .substr(static_cast<size_t>(column - 1), static_cast<size_t>(count));
  }

  // The main menu as the first pass drew it: characters and attributes of every row but the
  // two time lines, which move on.
  std::vector<std::string> main_rows;

  std::vector<std::string> main_screen_rows() {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
      if (row == 15 || row == 19) continue;
      rows.push_back(pty_row_text(*screen, row) + "|" + pty_row_attributes(*screen, row));
    }
    return rows;
  }

  void remember_main_screen() { main_rows = main_screen_rows(); }

  // Whether the main menu stands on the screen again, whole and with no dialog over it.
  bool at_main_menu() { return main_screen_rows() == main_rows; }

  // Waits until the main menu is back, whole.
  bool wait_main_menu(int timeout_ms = 5000) {
    return pty_wait_for(
               *screen, [this] { return at_main_menu(); }, timeout_ms) &&
           pty_wait_quiet(*screen) && at_main_menu();
  }

  // Sends key names as pty_key knows them; a single character is typed as it is.
  void send_names(const std::vector<const char*>& names) {
    for (const char* name : names) {
      pty_send(*screen, std::string(name).size() == 1 ? std::string(name) : pty_key(name));
      pty_wait_quiet(*screen, 100);
    }
  }

  // The keys that lead back, one at a time until the main menu stands again (an ESC too many
  // would open the program end).
  void leave(const std::vector<const char*>& names) {
    for (const char* name : names) {
      if (at_main_menu()) return;
      send_names({name});
      pty_wait_for(
          *screen, [this] { return at_main_menu(); }, 500);
    }
  }

  // Loads a data file through F5 and the typed path (C:\\NAME.DAT) and waits for its count.
  void load_data(const std::string& dos_path, int records) {
    keys({"F5"});
    ASSERT_TRUE(wait_shows(" Vuredee        Vallek Software ")) << dump();
    keys({"Tab"});
    type(dos_path);
    keys({"Return"});
    ASSERT_TRUE(wait_shows(" Anzahl   :  366 - " + std::to_string(records) + " ")) << dump();
  }

  // One record through the entry form, taken over with its choice "Übernahme und zurück".
  void enter_record(const std::string& day, const std::string& month, const std::string& entry1) {
    keys({"F2"});
    ASSERT_TRUE(wait_shows(" Vuredeeingabe ")) << dump();
    type(day);
    keys({"Return"});
    type(month);
    keys({"Return"});
    type(cp437(entry1));
    keys({"Ctrl+Return"});
    ASSERT_TRUE(wait_shows(" Eingabe ")) << dump();
    type(cp437("ü"));
    ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  }
};

}  // namespace vurede_e2e
