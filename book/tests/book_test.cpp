// The appointment book and its data file: the format over bytes (broken and foreign files, the
// room of the book), loading and saving on a drive with the ".bak" generation and the 366 limit,
// and removing and clearing records.
#include "book/book.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temp_drive.h"
#include "platform/cp437.h"
#include "platform/file_channel.h"
#include "platform/host_files.h"
#include "platform/input.h"
#include "platform/run_error.h"
#include "tests/support/run_error_of.h"
#include "toolkit/keyboard.h"

namespace {

std::string data_line(const AppointmentRecord& r) {
  return "\"" + r.day + "\",\"" + r.month + "\",\"" + r.entry1 + "\",\"" + r.entry2 + "\",\"" +
         r.entry3 + "\",\"" + r.entry4 + "\"\r\n\"" + r.mark + "\"\r\n";
}

AppointmentRecord numbered_record(int i) {
  AppointmentRecord r;
  r.day = std::string(1, static_cast<char>('0' + i % 3)) + static_cast<char>('1' + i % 9);
  r.month = "0" + std::to_string(1 + i % 9);
  r.entry1 = "Termin " + std::to_string(i);
  r.entry2 = cp437("Bäcker, Ölhändler");
  r.mark = i % 2 == 0 ? "#" : "";
  return r;
}

// A data file of `count` records as the program writes it.
std::string numbered_file(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += data_line(numbered_record(i));
  return out;
}

bool same_record(const AppointmentRecord& a, const AppointmentRecord& b) {
  return a.day == b.day && a.month == b.month && a.entry1 == b.entry1 && a.entry2 == b.entry2 &&
         a.entry3 == b.entry3 && a.entry4 == b.entry4 && a.mark == b.mark;
}

class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_book();
    book.book_modified = 0;
    book.data_path = "C:";
    book.data_file_name = "";
    input_script_clear();
    screen_clear();
  }
  void TearDown() override { input_script_clear(); }
  TempDrive drive;
};

// The format itself, without any file: parse_data_file and format_data_file.

TEST(DataFileFormatTest, FixtureParsesFieldForFieldAndFormatsByteForByte) {
  const std::string original = read_bytes(fixture_path("book/tests/fixtures/fields.dat"));
  const DataFileRead read = parse_data_file(original);
  EXPECT_EQ(read.error, 0);
  ASSERT_EQ(read.records.size(), 5u);

  struct Case {
    int record;
    std::string AppointmentRecord::*field;
    std::string expected;
  };
  const Case cases[] = {
      {1, &AppointmentRecord::entry1, "Zahnarzt, 10 Uhr"},
      {1, &AppointmentRecord::entry2, ""},
      {1, &AppointmentRecord::mark, ""},
      {2, &AppointmentRecord::entry1, cp437("   führende Blanks")},
      {2, &AppointmentRecord::entry2, "nachfolgende Blanks   "},
      {2, &AppointmentRecord::entry3, cp437("Ä Ö Ü ä ö ü ß § ½")},
      {2, &AppointmentRecord::entry4, "  ,  "},
      {2, &AppointmentRecord::mark, "#"},
      {3, &AppointmentRecord::day, "00"},
      {3, &AppointmentRecord::month, "13"},
      {4, &AppointmentRecord::entry2, ","},
      {4, &AppointmentRecord::entry3, ",,,,"},
      {4, &AppointmentRecord::entry4, "   "},
      {5, &AppointmentRecord::entry1, std::string(51, 'X')},
      {5, &AppointmentRecord::entry4, "Ende"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read.records[static_cast<size_t>(c.record - 1)].*c.field, c.expected)
        << "record " << c.record;
  }
  EXPECT_EQ(format_data_file(read.records), original);
}

TEST(DataFileFormatTest, FilesNotWrittenByTheProgramReadItemByItem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<AppointmentRecord> expected;
  };
  const Case cases[] = {
      {"bare LF line ends",
       "\"01\",\"02\",\"a\",\"b\",\"c\",\"d\"\n\"#\"\n\"03\",\"04\",\"e\",\"\",\"\",\"\"\n\"\"\n",
       {{"01", "02", "a", "b", "c", "d", "#"}, {"03", "04", "e", "", "", "", ""}}},
      {"a record on one line",
       "\"01\",\"02\",\"a\",\"b\",\"c\",\"d\",\"#\"\r\n",
       {{"01", "02", "a", "b", "c", "d", "#"}}},
      {"text after the closing quote is ignored",
       "\"01\"x,\"02\" y ,\"a,b\"c,\"\",\"\",\"\"\r\n\"#\"zz\r\n",
       {{"01", "02", "a,b", "", "", "", "#"}}},
      {"unquoted items after leading blanks",
       "  01,02,  Zahnarzt,b,c,d\r\n#\r\n",
       {{"01", "02", "Zahnarzt", "b", "c", "d", "#"}}},
      {"a short line shifts the items",
       "\"01\",\"02\",\"a\",\"b\",\"c\"\r\n\"\"\r\n\"03\",\"04\",\"d\",\"e\",\"f\",\"g\"\r\n\"#"
       "\"\r\n"
       "\"X\"\r\n",
       {{"01", "02", "a", "b", "c", "", "03"}, {"04", "d", "e", "f", "g", "#", "X"}}},
      {"blank lines at the end", numbered_file(1) + "\r\n\r\n  \r\n", {numbered_record(1)}},
      // The DOS end-of-file byte that editors and COPY left: the file ends there, no junk record
      // and no error 62.
      {"DOS end byte after the last record",
       numbered_file(2) + "\x1a",
       {numbered_record(1), numbered_record(2)}},
      {"DOS end byte and junk after it",
       numbered_file(1) + "\x1a\"05\",\"12\"\r\n",
       {numbered_record(1)}},
      // An empty unquoted last item is an empty field, not a skipped line end.
      {"empty unquoted items at the line end",
       "05,12,a,,,\r\n\"\"\r\n06,12,b,c,d,\r\n#\r\n",
       {{"05", "12", "a", "", "", "", ""}, {"06", "12", "b", "c", "d", "", "#"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataFileRead read = parse_data_file(c.bytes);
    EXPECT_EQ(read.error, 0);
    ASSERT_EQ(read.records.size(), c.expected.size());
    for (size_t i = 0; i < read.records.size(); ++i) {
      const AppointmentRecord& r = read.records[i];
      EXPECT_TRUE(same_record(r, c.expected[i]))
          << i + 1 << ": " << r.day << "|" << r.month << "|" << r.entry1 << "|" << r.entry2 << "|"
          << r.entry3 << "|" << r.entry4 << "|" << r.mark;
    }
  }
}

// How a reading ends: normally, at the room of the book (the record after it whole or not), or
// with an error inside a record, whose part read counts while there is room.
TEST(DataFileFormatTest, ReadingEndsAtTheRoomOrAtAnError) {
  const std::string half = "\"12\",\"11\",\"halb\"\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int room;
    size_t records;
    int error;
    bool partial;
    bool full;
  };
  const Case cases[] = {
      {"empty", "", 366, 0, 0, false, false},
      {"all fit", numbered_file(3), 3, 3, 0, false, false},
      {"one more than the room", numbered_file(4), 3, 3, 0, false, true},
      {"no room at all", numbered_file(1), 0, 0, 0, false, true},
      {"ends inside a record", numbered_file(2) + half, 366, 3, 62, true, false},
      {"ends inside the record past the room", numbered_file(2) + half, 2, 2, 62, false, false},
      {"an item too long", numbered_file(1) + "\"" + std::string(40000, 'x') + "\"", 366, 2, 14,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataFileRead read = parse_data_file(c.bytes, c.room);
    EXPECT_EQ(read.records.size(), c.records);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.last_record_partial, c.partial);
    EXPECT_EQ(read.book_full, c.full);
    if (c.partial) {
      EXPECT_EQ(read.records.back().entry4, "") << "fields never read stay empty";
      EXPECT_EQ(read.records.back().mark, "");
    }
  }
}

// A parse into a DataFileRead of an earlier one keeps nothing of it: each gives what a parse
// from nothing gives, one after the other in an order where every part changes.
TEST(DataFileFormatTest, AReadUsedAgainGivesWhatAFreshOneGives) {
  const std::string bytes[] = {
      numbered_file(4),
      numbered_file(2) + "\"12\",\"11\",\"halb\"\r\n",
      numbered_file(1) + "\"" + std::string(40000, 'x') + "\"",
      "\"01\",\"02\",\"" + std::string(100, 'y') + "\",\"\",\"\",\"\"\r\n\"#\"\r\n",
      numbered_file(3),
      ""};
  DataFileRead used;
  for (const std::string& file : bytes) {
    SCOPED_TRACE(file.substr(0, 40));
    parse_data_file(file, 3, used);
    const DataFileRead fresh = parse_data_file(file, 3);
    EXPECT_EQ(used.error, fresh.error);
    EXPECT_EQ(used.last_record_partial, fresh.last_record_partial);
    EXPECT_EQ(used.book_full, fresh.book_full);
    ASSERT_EQ(used.records.size(), fresh.records.size());
    for (size_t i = 0; i < fresh.records.size(); ++i) {
      EXPECT_TRUE(same_record(used.records[i], fresh.records[i])) << i + 1;
    }
  }
}

TEST(DataFileFormatTest, ADoubleQuoteInAFieldIsStoredAsApostrophe) {
  const std::vector<AppointmentRecord> records = {{"01", "02", "Film \"M\"", "\"", "", "x\"", ""},
                                                  numbered_record(2)};
  const std::string bytes = format_data_file(records);
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), "\"01\",\"02\",\"Film 'M'\",\"'\",\"\",\"x'\"");
  const DataFileRead read = parse_data_file(bytes);
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].entry1, "Film 'M'");
  EXPECT_TRUE(same_record(read.records[1], numbered_record(2))) << "nothing shifted";

  // Long texts too, quotes at their ends and inside.
  const std::string long_text = "\"" + std::string(70, 'a') + "\"" + std::string(70, 'b') + "\"";
  std::string stored = long_text;
  std::replace(stored.begin(), stored.end(), '"', '\'');
  const std::vector<AppointmentRecord> long_records = {
      {"01", "02", long_text, "", "", long_text, long_text}};
  const DataFileRead long_read = parse_data_file(format_data_file(long_records));
  ASSERT_EQ(long_read.records.size(), 1u);
  EXPECT_TRUE(same_record(long_read.records[0], {"01", "02", stored, "", "", stored, stored}));
}

// The data file on a drive: load_data_file and save_data_file around the format.

TEST_F(BookTest, FixtureSurvivesLoadAndSaveByteForByte) {
  const std::string original = read_bytes(fixture_path("book/tests/fixtures/fields.dat"));
  write_bytes(drive.host("fields.dat"), original);
  load_data_file("C:\\FIELDS.DAT");
  ASSERT_EQ(book.record_count, 5);
  EXPECT_EQ(book.data_file_name, "FIELDS");
  EXPECT_EQ(book.records[5].entry4, "Ende");

  book.data_file_name = "kopie";
  save_data_file();
  EXPECT_EQ(read_bytes(drive.host("kopie.dat")), original);
  EXPECT_EQ(drive.names(), (std::set<std::string>{"fields.dat", "kopie.dat"}))
      << "a first save of a name makes no backup";
}

// Bare LF line ends through a real file, past the 64 KiB the file channel reads at a time.
TEST_F(BookTest, LfLinesReadThroughAFile) {
  std::string bytes;
  for (int i = 1; i <= 300; ++i) {
    std::string lines = record_file_lines(numbered_record(i));
    lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
    bytes += lines + std::string(200, ' ') + "\n";
  }
  ASSERT_GT(bytes.size(), 65536u);
  write_bytes(drive.host("lf.dat"), bytes);
  load_data_file("C:\\lf.dat");
  ASSERT_EQ(book.record_count, 300);
  for (int i = 1; i <= 300; ++i) EXPECT_TRUE(same_record(book.records[i], numbered_record(i))) << i;
}

TEST_F(BookTest, LoadingAppendsAndLeavesTheFlagAlone) {
  write_bytes(drive.host("drei.dat"), numbered_file(3));
  write_bytes(drive.host("leer.dat"), "");
  book.data_path = "C:\\ANDERS";
  for (int modified : {0, 1}) {
    clear_book();
    book.book_modified = modified;
    load_data_file("C:\\drei.dat");
    load_data_file("C:\\drei.dat");
    load_data_file("C:\\leer.dat");
    ASSERT_EQ(book.record_count, 6);
    for (int i = 1; i <= 6; ++i) {
      EXPECT_TRUE(same_record(book.records[i], numbered_record((i - 1) % 3 + 1))) << i;
    }
    EXPECT_EQ(book.book_modified, modified);
    EXPECT_EQ(book.data_file_name, "leer");
    EXPECT_EQ(book.data_path, "C:\\ANDERS") << "loading never changes the path";
  }
  clear_book();
  EXPECT_EQ(book.book_modified, 1);
  EXPECT_EQ(book.data_file_name, "leer");
  EXPECT_EQ(book.record_count, 0);
  EXPECT_TRUE(same_record(book.records[1], AppointmentRecord{})) << "clearing empties the slots";
}

TEST_F(BookTest, LoadShowsTheRunningCount) {
  write_bytes(drive.host("drei.dat"), numbered_file(3));
  load_data_file("C:\\drei.dat");
  EXPECT_EQ(screen_text(38, 20, 3), " 3 ");
  EXPECT_EQ(screen_cell(37, 19).character, 213) << "border style 2";
  EXPECT_EQ(screen_cell(41, 21).character, 190) << "width: the count's text + 3";
}

TEST_F(BookTest, TheBookHoldsAtMost366Records) {
  struct Case {
    int already;  // records in the book before loading
    int in_file;
    int expected_count;
    bool message;
  };
  const Case cases[] = {
      {0, 366, 366, false}, {0, 367, 366, true}, {0, 400, 366, true},
      {365, 3, 366, true},  {366, 1, 366, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.already << " + " << c.in_file);
    clear_book();
    for (int i = 1; i <= c.already; ++i) book.records[i] = numbered_record(1000 + i);
    book.record_count = c.already;
    book.data_file_name = "alt";
    write_bytes(drive.host("viele.dat"), numbered_file(c.in_file));
    input_script_clear();
    if (c.message) input_script_keys({" "});
    load_data_file("C:\\viele.dat");  // without a key for a message, the box would throw
    EXPECT_EQ(book.record_count, c.expected_count);
    EXPECT_EQ(input_script_remaining(), 0u) << "the message is shown once";
    EXPECT_EQ(book.data_file_name, "viele");
    EXPECT_EQ(book.book_modified, 0) << "nothing past slot 366 was written";
    const int last_from_file = c.expected_count - c.already;
    if (last_from_file > 0) {
      EXPECT_TRUE(same_record(book.records[366], numbered_record(last_from_file)));
    }
  }
}

TEST_F(BookTest, MemoryFullShowsTheHeaderAndTheMessage) {
  write_bytes(drive.host("viele.dat"), numbered_file(367));
  // Without a key the box throws while it stands on the screen, so its lines can be read.
  bool box_seen = false;
  try {
    load_data_file("C:\\viele.dat");
  } catch (const InputExhausted&) {
    box_seen = true;
  }
  ASSERT_TRUE(box_seen);
  EXPECT_EQ(screen_text(30, 20, 21), " Datenspeicher voll  ");
  EXPECT_EQ(screen_text(30, 21, 21), "---------------------");
  EXPECT_EQ(screen_text(30, 22, 20), " Bitte eine Taste ! ") << "lower edge on row 23";
  EXPECT_EQ(screen_cell(5, 1).character, 0xd6) << "the header box, style 1";

  file_close_all();
  clear_book();
  screen_clear();
  input_script_keys({" "});
  load_data_file("C:\\viele.dat");
  EXPECT_EQ(screen_text(38, 20, 5), " 367 ") << "the dropped record's number was shown";
  EXPECT_EQ(screen_cell(5, 1).character, 0xd6);
}

TEST_F(BookTest, FileEndingInsideARecordKeepsWhatWasRead) {
  // Slot 3 still holds an old record that fell out of use; none of its text may show through.
  AppointmentRecord stale;
  stale.day = "99";
  stale.month = "99";
  stale.entry1 = stale.entry2 = stale.entry3 = stale.entry4 = "alt";
  stale.mark = "#";
  book.records[3] = stale;
  book.records[1] = numbered_record(7);
  book.record_count = 1;
  write_bytes(drive.host("kurz.dat"), numbered_file(1) + "\"12\",\"11\",\"halb\"\r\n");
  book.data_file_name = "vorher";
  int error = 0;
  try {
    load_data_file("C:\\kurz.dat");
  } catch (const RunError& e) {
    error = e.number;
  }
  EXPECT_EQ(error, 62);
  ASSERT_EQ(book.record_count, 3) << "the broken record counts, as it always did";
  EXPECT_TRUE(same_record(book.records[2], numbered_record(1)));
  AppointmentRecord partial;
  partial.day = "12";
  partial.month = "11";
  partial.entry1 = "halb";
  EXPECT_TRUE(same_record(book.records[3], partial)) << book.records[3].entry2;
  EXPECT_EQ(book.data_file_name, "vorher");
}

TEST_F(BookTest, ABrokenRecordPastTheLimitIsDropped) {
  write_bytes(drive.host("voll.dat"), numbered_file(366) + "\"01\",\"01\"\r\n");
  int error = 0;
  try {
    load_data_file("C:\\voll.dat");
  } catch (const RunError& e) {
    error = e.number;
  }
  EXPECT_EQ(error, 62);
  EXPECT_EQ(book.record_count, 366);
  EXPECT_EQ(book.book_modified, 0);
  EXPECT_TRUE(same_record(book.records[366], numbered_record(366)));
}

TEST_F(BookTest, AbsurdItemIsARunTimeError) {
  write_bytes(drive.host("riesig.dat"), "\"01\",\"02\",\"" + std::string(4 << 20, 'A') + "\"\r\n");
  EXPECT_EQ(error_of([] { load_data_file("C:\\riesig.dat"); }), 14);
  write_bytes(drive.host("riesig.dat"), "01,02," + std::string(4 << 20, 'A') + "\r\n");
  EXPECT_EQ(error_of([] { load_data_file("C:\\riesig.dat"); }), 14);
}

TEST_F(BookTest, SavingKeepsOneBackupGeneration) {
  book.data_file_name = "termine";
  book.records[1] = numbered_record(1);
  book.record_count = 1;
  book.book_modified = 1;
  save_data_file();
  const std::string first = read_bytes(drive.host("termine.dat"));
  EXPECT_EQ(first, numbered_file(1));
  EXPECT_FALSE(std::filesystem::exists(drive.host("termine.bak")));

  book.records[2] = numbered_record(2);
  book.record_count = 2;
  save_data_file();
  EXPECT_EQ(read_bytes(drive.host("termine.dat")), numbered_file(2));
  EXPECT_EQ(read_bytes(drive.host("termine.bak")), first);

  save_data_file();
  EXPECT_EQ(read_bytes(drive.host("termine.bak")), numbered_file(2));
  EXPECT_EQ(drive.names(), (std::set<std::string>{"termine.dat", "termine.bak"}));
  EXPECT_EQ(book.book_modified, 1) << "saving does not clear the flag";
}

TEST_F(BookTest, SaveShowsTargetAndCount) {
  book.data_file_name = "termine";
  book.records[1] = numbered_record(1);
  book.records[2] = numbered_record(2);
  book.record_count = 2;
  save_data_file();
  EXPECT_EQ(screen_text(24, 15, 18 + 14), " Pfad / Name :    C:\\termine.dat");
  EXPECT_NE(screen_text(23, 14, 34).find(" Speichern ! "), std::string::npos);
  EXPECT_EQ(screen_cell(23 + 34 - 1, 14).character, 184) << "width: target + 20, style 2";
  EXPECT_EQ(screen_text(37, 20, 3), " 2 ");
}

TEST_F(BookTest, SaveRefusesBadNamesBeforeTouchingAnyFile) {
  write_bytes(drive.host("x.dat"), "alt");
  write_bytes(drive.host("x.bak"), "sehr alt");
  std::filesystem::create_directory(drive.host("sub"));
  write_bytes(drive.host("sub/x.dat"), "unten");
  book.records[1] = numbered_record(1);
  book.record_count = 1;
  for (const char* name :
       {"", "*", "?", "x*", "..\\x", "sub\\x", "x.dat", "neunzehn9", "a:b", "x y\"z"}) {
    SCOPED_TRACE(name);
    book.data_file_name = name;
    EXPECT_EQ(error_of(save_data_file), 64);
    file_close_all();
  }
  book.data_path = "C:\\sub";
  book.data_file_name = "..";
  EXPECT_EQ(error_of(save_data_file), 64);
  EXPECT_EQ(read_bytes(drive.host("x.dat")), "alt");
  EXPECT_EQ(read_bytes(drive.host("x.bak")), "sehr alt");
  EXPECT_EQ(read_bytes(drive.host("sub/x.dat")), "unten");
  EXPECT_EQ(drive.names(), (std::set<std::string>{"x.dat", "x.bak", "sub"}));
}

// A save that runs out of space never costs the data on disk. The file size limit makes every
// write past it fail as a full disk does. A big book fails while its lines are written, a small
// one when the new file is forced to the disk; both before the backup step, so both old files
// stay.
TEST_F(BookTest, SaveThatFailsForLackOfSpaceKeepsThePreviousData) {
  const std::string old_data = read_bytes(fixture_path("book/tests/fixtures/fields.dat"));
  const std::string old_backup = "\"01\",\"01\",\"vorletzte Fassung\",\"\",\"\",\"\"\r\n\"\"\r\n";
  struct Case {
    int records;
    int entry_length;
    rlim_t limit;
  };
  const Case cases[] = {
      {max_records, 51, 8192},
      {max_records, 0, old_data.size() + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records * (c.entry_length + 1));
    write_bytes(drive.host("termine.dat"), old_data);
    write_bytes(drive.host("termine.bak"), old_backup);
    clear_book();
    book.data_file_name = "termine";
    for (int i = 1; i <= c.records; ++i) {
      book.records[i] = numbered_record(i);
      AppointmentRecord& r = book.records[i];
      r.entry1 = r.entry2 = r.entry3 = r.entry4 = std::string(c.entry_length, 'z');
    }
    book.record_count = c.records;

    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = c.limit;
    setrlimit(RLIMIT_FSIZE, &small);
    const int error = error_of(save_data_file);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);
    file_close_all();  // as the error handler does

    EXPECT_EQ(error, 61);
    EXPECT_EQ(book.record_count, c.records) << "the book in memory is untouched";
    EXPECT_EQ(read_bytes(drive.host("termine.dat")), old_data);
    EXPECT_EQ(read_bytes(drive.host("termine.bak")), old_backup);
    EXPECT_EQ(drive.names(), (std::set<std::string>{"termine.dat", "termine.bak"}))
        << "no half-written file stays behind";
    std::filesystem::remove(drive.host("termine.dat"));
    std::filesystem::remove(drive.host("termine.bak"));
  }
}

// A data file that is a symbolic link: the save writes the file it points to (staged beside it,
// its mode kept), the link stays, and the backup holds the old data.
TEST_F(BookTest, SaveThroughALinkWritesTheFileItPointsTo) {
  namespace fs = std::filesystem;
  fs::create_directory(drive.host("echt"));
  write_bytes(drive.host("echt/plan.dat"), numbered_file(1));
  chmod(drive.host("echt/plan.dat").c_str(), 0640);
  fs::create_symlink(drive.host("echt/plan.dat"), drive.host("plan.dat"));
  load_data_file("C:\\PLAN.DAT");
  book.records[2] = numbered_record(2);
  book.record_count = 2;
  ASSERT_TRUE(save_data_file());
  EXPECT_TRUE(fs::is_symlink(drive.host("plan.dat")));
  EXPECT_EQ(read_bytes(drive.host("echt/plan.dat")), numbered_file(2));
  EXPECT_EQ(read_bytes(drive.host("plan.bak")), numbered_file(1));
  struct stat st;
  ASSERT_EQ(stat(drive.host("echt/plan.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(drive.names(), (std::set<std::string>{"echt", "plan.dat", "plan.bak"}));
  std::set<std::string> beside_target;
  for (const auto& e : fs::directory_iterator(drive.host("echt")))
    beside_target.insert(e.path().filename());
  EXPECT_EQ(beside_target, (std::set<std::string>{"plan.dat"})) << "no staging file stays";
}

// Two programs on one file: this one loaded it, another saved it meanwhile. The save asks
// first, " Nein " first and the default; only " Ja " replaces the other program's data.
TEST_F(BookTest, SaveAsksBeforeReplacingAFileChangedSinceItWasLoaded) {
  write_bytes(drive.host("x.dat"), numbered_file(1));
  load_data_file("C:\\X.DAT");
  book.records[2] = numbered_record(2);
  book.record_count = 2;
  const std::string theirs = numbered_file(1) + data_line(numbered_record(7));
  write_bytes(drive.host("x.dat"), theirs);
  struct Case {
    std::vector<std::string> keys;
    bool saved;
  } cases[] = {{{key_return}, false}, {{key_esc}, false}, {{"n"}, false}, {{"j"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys[0]);
    input_script_keys(c.keys);
    EXPECT_EQ(save_data_file(), c.saved);
    EXPECT_EQ(read_bytes(drive.host("x.dat")), c.saved ? numbered_file(2) : theirs);
  }
  // Its own save is what it knows now: the next save asks nothing.
  input_script_clear();
  book.record_count = 3;
  book.records[3] = numbered_record(3);
  EXPECT_TRUE(save_data_file());
  EXPECT_EQ(read_bytes(drive.host("x.dat")), numbered_file(3));
  // A file never loaded nor saved here is replaced as always, with its backup.
  write_bytes(drive.host("y.dat"), theirs);
  book.data_file_name = "y";
  EXPECT_TRUE(save_data_file());
  EXPECT_EQ(read_bytes(drive.host("y.bak")), theirs);
}

// Staging files of killed saves: one that never became whole is removed, a whole one is kept
// under a rescue name, one that a running program still writes (it holds the lock) is left.
TEST_F(BookTest, SaveSettlesTheStagingFilesOfKilledSaves) {
  write_bytes(drive.host(".vurede-aaaaaa"), "\"01\",\"0");
  chmod(drive.host(".vurede-aaaaaa").c_str(), 0200);
  write_bytes(drive.host(".vurede-bbbbbb"), numbered_file(2));
  chmod(drive.host(".vurede-bbbbbb").c_str(), 0644);
  write_bytes(drive.host(".vurede-cccccc"), "x");
  const int held = host_hold_lock(drive.host(".vurede-cccccc"));
  ASSERT_GE(held, 0);
  book.data_file_name = "neu";
  book.records[1] = numbered_record(1);
  book.record_count = 1;
  input_script_keys({" "});
  EXPECT_TRUE(save_data_file());
  host_release_lock(held);
  EXPECT_EQ(drive.names(), (std::set<std::string>{"neu.dat", "vurede.sav", ".vurede-cccccc"}));
  EXPECT_EQ(read_bytes(drive.host("vurede.sav")), numbered_file(2));
}

// A book loaded under a short name is saved into the file it came from, even after another file
// that would once have taken that short name was put beside it.
TEST_F(BookTest, SaveUnderTheLoadedShortNameWritesTheFileItCameFrom) {
  write_bytes(drive.host("Termine Bernd.dat"), numbered_file(1));
  const std::vector<DosEntry> listed = dosfs_find("C:\\*.DAT", 0);
  ASSERT_EQ(listed.size(), 1u);
  load_data_file("C:\\" + listed[0].name);
  const std::string alias = book.data_file_name;
  write_bytes(drive.host("Termine Anna.dat"), "Annas Daten");
  const std::vector<DosEntry> both = dosfs_find("C:\\*.DAT", 0);
  ASSERT_EQ(both.size(), 2u);
  for (const DosEntry& e : both) {
    if (e.host_name == "Termine Bernd.dat") {
      EXPECT_EQ(e.name, listed[0].name);
    }
  }
  book.records[2] = numbered_record(2);
  book.record_count = 2;
  ASSERT_TRUE(save_data_file());
  EXPECT_EQ(book.data_file_name, alias);
  EXPECT_EQ(read_bytes(drive.host("Termine Bernd.dat")), numbered_file(2));
  EXPECT_EQ(read_bytes(drive.host("Termine Anna.dat")), "Annas Daten");
}

TEST_F(BookTest, RemoveRecordClosesTheGap) {
  for (int i = 1; i <= 4; ++i) book.records[i] = numbered_record(i);
  book.record_count = 4;
  remove_record(2);
  ASSERT_EQ(book.record_count, 3);
  EXPECT_TRUE(same_record(book.records[1], numbered_record(1)));
  EXPECT_TRUE(same_record(book.records[2], numbered_record(3)));
  EXPECT_TRUE(same_record(book.records[3], numbered_record(4)));
  remove_record(3);
  EXPECT_EQ(book.record_count, 2);
  remove_record(0);
  remove_record(3);
  EXPECT_EQ(book.record_count, 2) << "numbers outside the book change nothing";
  remove_record(1);
  remove_record(1);
  EXPECT_EQ(book.record_count, 0);
}

}  // namespace
