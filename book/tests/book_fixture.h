// Shared helpers of the book and shell tests: drive C: on a fresh temporary directory with an
// empty book, screen readers and the error number an operation raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "book/book.h"
#include "platform/dosfs.h"
#include "platform/input.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"
#include "tests/support/run_error_of.h"

namespace book_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string chars_at(int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(screen_cell(column + i, row).character);
  return text;
}

inline std::string row_text(int row) { return chars_at(1, row, 80); }

// Drive C: is a fresh temporary directory and the working directory; A:, B:, E: absent; palette
// 1, an empty book, an empty input script.
class BookScreenTest : public ::testing::Test {
 protected:
  fs::path c_root, saved_cwd;

  void SetUp() override {
    saved_cwd = fs::current_path();
    char name[] = "/tmp/shell-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    c_root = fs::canonical(name);
    setenv("VUREDE_DRIVE_C", c_root.c_str(), 1);
    setenv("VUREDE_DRIVE_D", c_root.c_str(), 1);
    for (const char* absent : {"VUREDE_DRIVE_A", "VUREDE_DRIVE_B", "VUREDE_DRIVE_E"})
      unsetenv(absent);
    setenv("VUREDE_LPT1", (c_root / "lpt1.out").c_str(), 1);
    fs::current_path(c_root);
    dosfs_init();
    input_script_clear();
    clear_region_stack();
    mono_display = 0;
    set_menu_defaults();
    set_toolkit_defaults();
    set_mouse_enabled(0);
    apply_palette(1);
    apply_colour_roles();
    book = AppointmentBook{};
    book.data_path = "C:";
  }

  void TearDown() override {
    file_close_all();
    input_script_clear();
    clear_region_stack();
    fs::current_path(saved_cwd);
    std::error_code ignored;
    fs::remove_all(c_root, ignored);
    book = AppointmentBook{};
  }

  void add_record(const std::string& day, const std::string& month, const std::string& entry1,
                  const std::string& mark = "") {
    book.record_count += 1;
    AppointmentRecord& r = book.records[static_cast<size_t>(book.record_count)];
    r = AppointmentRecord{day, month, entry1, "", "", "", mark};
  }
};

}  // namespace book_test
