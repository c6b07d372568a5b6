// The appointment book: the one in-memory table of up to 366 records, and its data file.
// Records count from 1: book.records[1] to book.records[book.record_count] are in use.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "book/data_file.h"
#include "platform/file_channel.h"

// The records of a book as an array of max_records + 1 (element 0 is not used), made at the first
// access rather than with the book: the program's one book would otherwise cost every start some
// 80 KB of fresh memory before the title screen. Copies are deep, as of an array.
class RecordTable {
 public:
  using Records = std::array<AppointmentRecord, max_records + 1>;
  RecordTable() = default;
  RecordTable(const RecordTable& other)
      : records_(other.records_ ? std::make_unique<Records>(*other.records_) : nullptr) {}
  RecordTable& operator=(const RecordTable& other) {
    if (this != &other)
      records_ = other.records_ ? std::make_unique<Records>(*other.records_) : nullptr;
    return *this;
  }
  RecordTable(RecordTable&&) = default;
  RecordTable& operator=(RecordTable&&) = default;

  AppointmentRecord& operator[](std::size_t i) { return all()[i]; }
  const AppointmentRecord& operator[](std::size_t i) const { return all()[i]; }
  Records::iterator begin() { return all().begin(); }
  Records::iterator end() { return all().end(); }
  Records::const_iterator begin() const { return all().begin(); }
  Records::const_iterator end() const { return all().end(); }
  static constexpr std::size_t size() { return max_records + 1; }

 private:
  Records& all() const {
    if (!records_) records_ = std::make_unique<Records>();
    return *records_;
  }
  mutable std::unique_ptr<Records> records_;
};

struct AppointmentBook {
  RecordTable records;  // element 0 is not used
  int record_count = 0;
  int book_modified = 0;
  std::string data_file_name;  // base name, at most 8 characters
  std::string data_path;       // without trailing "\"; a root is "C:"
};

extern AppointmentBook book;

// The records of data file `file` (a full DOS path) as loading takes them, at most max_records,
// for a caller that only reads: neither the book nor the screen is touched. Opening and reading
// raise their run-time errors; the errors of the content are in the result.
DataFileRead read_data_file(const std::string& file);
// Appends the records of data file `file` (a full DOS path) to the book.
void load_data_file(const std::string& file);
// Writes the whole book to data_path\data_file_name.dat, the old file becoming the ".bak"; a
// whole ".dat", old or new, stands on the disk at every moment. When that file was changed by
// another program since this one loaded or saved it, asks first; false when the user declines
// (nothing is written then).
bool save_data_file();
void clear_book();
// The lines that name the staging files of killed saves that were settled: which were removed
// (never whole) and which kept, under which name (whole, their data never reached the target).
std::vector<std::string> settled_staging_lines(const std::vector<StagingFile>& settled);
void remove_record(int n);
void show_memory_full();
// The number of marked records, which the browser and the lists check before they work on them;
// with none, a notice on rows 1 and 25 for one second.
void count_marked(int& count);
