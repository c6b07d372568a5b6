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
#include "platform/file_channel.h"
#include "platform/input.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"
#include "tests/support/run_error_of.h"
#include "tests/support/temp_drive.h"

namespace book_test {

namespace fs = std::filesystem;

// One row of the screen, as CP437 bytes.
inline std::string row_text(int row) { return screen_text(1, row, 80); }

// Drive C: (and D:) on a fresh temporary directory and the working directory, A:, B:, E: absent,
// the printer port LPT1 a file there; palette 1, an empty book, an empty input script.
class BookScreenTest : public ::testing::Test {
 protected:
  TempDrive drive;
  const fs::path c_root = drive.dir;

  void SetUp() override {
    setenv("VUREDE_LPT1", (c_root / "lpt1.out").c_str(), 1);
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
