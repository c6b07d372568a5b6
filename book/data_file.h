// The records of the appointment book and the bytes of its data file: the data file's codec,
// pure, without file, drive or book. A record's data line holds its six fields, quoted and
// separated by commas; the line after it holds its mark.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct AppointmentRecord {
  std::string day;    // "05"
  std::string month;  // "12"
  std::string entry1;
  std::string entry2;
  std::string entry3;
  std::string entry4;
  std::string mark;  // "#" when marked, "" when not
};

// Field 1 to 6 of a record (day, month, entry lines 1 to 4), as the data file orders them.
inline const std::string& record_field(const AppointmentRecord& record, int field) {
  switch (field) {
    case 1:
      return record.day;
    case 2:
      return record.month;
    case 3:
      return record.entry1;
    case 4:
      return record.entry2;
    case 5:
      return record.entry3;
    default:
      return record.entry4;
  }
}

inline constexpr int max_records = 366;

// The data line and the mark line of a record as the data file holds them, CR LF ended.
std::string record_file_lines(const AppointmentRecord& record);

// What a data file's bytes give, as loading takes them: the records in file order, at most
// `room` of them, and how the reading ended.
struct DataFileRead {
  std::vector<AppointmentRecord> records;
  // The run-time error the load raises (62 past the end, 14 an item too long), 0 for none.
  int error = 0;
  // The error came inside a record that still had room: the last record is the part read, with
  // empty texts in the fields never read.
  bool last_record_partial = false;
  // One whole record more than `room` was read; the load stops there with "Datenspeicher voll".
  bool book_full = false;
};
// Parses the bytes of a data file for a book with room for `room` more records. No file, drive
// or book is involved.
DataFileRead parse_data_file(std::string_view bytes, int room = max_records);
// The same parse into `read`, whose table of records keeps its room from one parse to the next
// (for a caller that parses many files, such as a test of the format over many inputs).
void parse_data_file(std::string_view bytes, int room, DataFileRead& read);
// The bytes of a data file holding `records`: record_file_lines of each, in order.
std::string format_data_file(std::span<const AppointmentRecord> records);
