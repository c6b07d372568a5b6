// Test support for dialogs over the book: records made from their fields, a book filled with
// them, screen text, and key scripts built from typed text.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/window.h"
#include "tests/support/typed_keys.h"

namespace record_scripts {

// A dialog over the book on the in-memory screen: an empty book, no keys, no saved screens and
// palette 1 at the start; at the end every key read and every saved screen given back.
class BookDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book = AppointmentBook{};
    input_script_clear();
    clear_region_stack();
    screen_clear();
    apply_palette(1);
  }
  void TearDown() override {
    EXPECT_EQ(input_script_remaining(), 0u) << "keys left unread";
    EXPECT_EQ(region_stack_depth(), 0) << "a dialog left its saved screen behind";
    book = AppointmentBook{};
  }
};

using Keys = std::vector<std::string>;

inline AppointmentRecord make_record(const std::string& day, const std::string& month,
                                     const std::string& entry1, const std::string& mark = "") {
  AppointmentRecord record;
  record.day = day;
  record.month = month;
  record.entry1 = entry1;
  record.mark = mark;
  return record;
}

// The book holds exactly `records`, from record 1 on.
inline void fill_book(const std::vector<AppointmentRecord>& records) {
  book.record_count = 0;
  for (const auto& record : records)
    book.records[static_cast<size_t>(++book.record_count)] = record;
}

// `length` characters of the screen from (column, row), as CP437 bytes.
inline std::string screen_text(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text.push_back(static_cast<char>(screen_cell(column + i, row).character));
  return text;
}

inline Keys join(std::initializer_list<Keys> parts) {
  Keys all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace record_scripts
