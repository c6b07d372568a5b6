// The help file reader on hand-made files: signature and header, the directory walk, exact and
// prefix lookup by the upper-case rule, topic load with its line table, line items as cells, and
// files damaged in each way the reader must survive.
#include "helpviewer/help_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace {

// A file in memory with its source.
struct MemoryFile {
  // Must stay declared before view: members are initialised in declaration order, and view is
  // built from bytes, not from the constructor's argument, whose content has been moved out by
  // then.
  std::string bytes;
  std::string_view view;
  HelpFile file;

  // The reader gets the address of view, and view points into bytes, so both pointers lead back
  // into this object. A copied or moved MemoryFile would still refer to the old one; the tests
  // construct each in place and keep it alive as long as its file is read.
  explicit MemoryFile(std::string content) : bytes(std::move(content)), view(bytes) {
    file.read = help_read_memory;
    file.context = &view;
  }
};

// Four topics, numbered 0 to 3 in this order. Topic 1 has no lines and a name beginning with an
// umlaut, and the name of topic 2 is the beginning of that of topic 3, which the lookup cases rely
// on.
std::string sample_file() {
  return help_write_file(40, {
                                 {"index", "Inhalt", {"erste Zeile", "zweite"}},
                                 {cp437("Über"), cp437("Über das Programm"), {}},
                                 {"uhr", "Die Uhr", {"x"}},
                                 {"uhrzeit", "Uhrzeit stellen", {"a", "b", "c"}},
                             });
}

std::string text_of(const HelpLine& line) {
  std::string out;
  for (const auto& cell : line.cells) out += static_cast<char>(cell.character);
  return out;
}

// One letter for each cell, so that a whole line's kinds compare as a string: kind 0 gives n for
// normal, 1 gives h for highlighted, 2 gives l for link text.
std::string kinds_of(const HelpLine& line) {
  std::string out;
  for (const auto& cell : line.cells) out += "nhl"[cell.kind];
  return out;
}

TEST(HelpFileTest, HeaderAndDirectoryOfAWrittenFile) {
  MemoryFile m(sample_file());
  EXPECT_EQ(m.bytes.substr(0, 47), std::string(help_signature));
  ASSERT_TRUE(help_open(m.file));
  EXPECT_EQ(m.file.page_width, 40);
  EXPECT_EQ(m.file.highest_topic, 3);
  HelpEntry entry;
  ASSERT_TRUE(help_entry(m.file, 1, entry));
  EXPECT_EQ(entry.name, cp437("ÜBER")) << "stored in upper case, Ü as 154";
  EXPECT_EQ(static_cast<unsigned char>(entry.name[0]), 154);
  EXPECT_EQ(entry.line_count, 0);
  // The sample's highest topic is 3, so 4 is the first number past the directory.
  EXPECT_FALSE(help_entry(m.file, 4, entry));
  EXPECT_FALSE(help_entry(m.file, -1, entry));
}

TEST(HelpFileTest, OneByteOfTheSignatureWrongIsRejected) {
  const std::string good = sample_file();
  for (size_t at : {size_t{0}, size_t{20}, size_t{43}, size_t{44}, size_t{45}, size_t{46}}) {
    std::string bad = good;
    // Flipping one bit makes the byte differ from the good one whatever it was, so each round
    // damages exactly one place. The signature fills bytes 0 to 46, and 46 is the last one tried.
    bad[at] = static_cast<char>(bad[at] ^ 0x20);
    MemoryFile m(bad);
    EXPECT_FALSE(help_open(m.file)) << "byte " << at;
  }
  // Byte 47, right after the signature, holds the page width. 35 and 76 sit just outside the
  // accepted range, 0 and 255 are the extremes of a byte.
  for (int width : {0, 35, 76, 255}) {
    std::string bad = good;
    bad[47] = static_cast<char>(width);
    MemoryFile m(bad);
    EXPECT_FALSE(help_open(m.file)) << "width " << width;
  }
  // The header takes 50 bytes, so 49 leaves it one byte short although signature and width are
  // intact.
  MemoryFile short_header(good.substr(0, 49));
  EXPECT_FALSE(help_open(short_header.file));
}

TEST(HelpFileTest, LookupExactAndByPrefixWithTheDirectoryRule) {
  MemoryFile m(sample_file());
  ASSERT_TRUE(help_open(m.file));
  struct Case {
    std::string text;
    bool prefix;
    int topic;
  };
  // Trailing blanks do not count and case is folded, also for the umlaut. Where several names fit,
  // the first in the directory wins: "uhr" as a prefix gives 2, and only "uhrz" gets to 3. "u"
  // skips topic 1, since Ü is a different byte from U. Empty text finds nothing even as a prefix,
  // though each name would begin with it.
  const Case cases[] = {
      {"index", false, 0},     {"INDEX  ", false, 0},    {cp437("über"), false, 1},
      {cp437("üb"), true, 1},  {cp437("üb"), false, -1}, {"uhr", false, 2},
      {"uhrz", true, 3},       {"uhr", true, 2},         {"u", true, 2},
      {"uhrzeiten", true, -1}, {"", true, -1},           {"   ", false, -1},
      {"nichts", false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(help_find_topic(m.file, c.text, c.prefix), c.topic) << c.text << " " << c.prefix;
  }
}

TEST(HelpFileTest, TopicLoadBuildsTheLineTable) {
  MemoryFile m(sample_file());
  ASSERT_TRUE(help_open(m.file));
  HelpTopic topic;
  ASSERT_TRUE(help_load_topic(m.file, 0, topic));
  EXPECT_EQ(topic.title, "Inhalt");
  EXPECT_EQ(topic.line_count, 2);
  // Offsets count from the start of the record, and each text has a length byte before it. The
  // title takes 1 + 6 = 7, "erste Zeile" 1 + 11 more up to 19, "zweite" 1 + 6 more up to 26. The
  // last offset is the end of the last line, so the table has one element more than there are
  // lines.
  EXPECT_EQ(topic.line_offsets, (std::vector<uint32_t>{7, 19, 26}));
  EXPECT_FALSE(topic.damaged);
  std::string data;
  ASSERT_TRUE(help_read_line(m.file, topic, 1, data));
  EXPECT_EQ(data, "zweite");
  EXPECT_FALSE(help_read_line(m.file, topic, 2, data));

  ASSERT_TRUE(help_load_topic(m.file, 1, topic));
  EXPECT_EQ(topic.title, cp437("Über das Programm"));
  EXPECT_EQ(topic.line_count, 0) << "a topic without lines shows its title alone";
}

TEST(HelpFileTest, LineItemsBecomeCells) {
  const std::string link5 = help_link_bytes("Index", 2);
  // Four bytes go with the text of a link. The tab case below depends on this size.
  ASSERT_EQ(link5.size(), 9u);
  struct Case {
    const char* what;
    std::string data;
    std::string text;
    std::string kinds;
  };
  // Each ~ becomes a blank that already has the new state: the opening one is highlighted, the
  // closing one normal. A link gets a normal blank on both sides. After the link the tab adds
  // seven blanks, which is what its nine bytes lack to 16, not what its seven cells lack to 8; in
  // the other tab cases bytes and cells agree, as in 3 to 8.
  const Case cases[] = {
      {"plain", "abc", "abc", "nnn"},
      {"a highlighted word", "a~Wort~b", "a Wort b", "nhhhhhnn"},
      {"an open switch lasts to the end of the line", "~ab", " ab", "hhh"},
      {"a link of five at the start, then a tab to cell 14", link5 + "\tx",
       " Index " + std::string(7, ' ') + "x", "nllllln" + std::string(7, 'n') + "n"},
      {"a tab from cell 3", "abc\td", "abc     d", "nnnnnnnnn"},
      {"a tab on a stop goes to the next", "abcdefgh\tx", "abcdefgh" + std::string(8, ' ') + "x",
       std::string(17, 'n')},
      {"a tab inside a highlight", "~a\tb", " a      b", "hhhhhhhhh"},
  };
  for (const auto& c : cases) {
    HelpLine line;
    help_render_line(c.data, 40, 5, line);
    EXPECT_EQ(text_of(line), c.text) << c.what;
    EXPECT_EQ(kinds_of(line), c.kinds) << c.what;
    EXPECT_FALSE(line.damaged) << c.what;
  }
  HelpLine line;
  // A link's cell is where its text begins, after the leading blank. "ab" fills cells 0 and 1, the
  // first link 2 to 8 with its text from 3, and the empty link 9 and 10, two blanks with the text
  // position at 10. That makes 11 cells.
  help_render_line("ab" + link5 + help_link_bytes("", 0), 40, 5, line);
  ASSERT_EQ(line.links.size(), 2u);
  EXPECT_EQ(line.links[0].cell, 3);
  EXPECT_EQ(line.links[0].length, 5);
  EXPECT_EQ(line.links[0].target, 2);
  EXPECT_EQ(line.links[1].cell, 10);
  EXPECT_EQ(line.cells.size(), 11u);
}

TEST(HelpFileTest, ARenderedLineStopsAtTheFirstDamage) {
  const std::string link = help_link_bytes("abc", 3);
  struct Case {
    const char* what;
    std::string data;
    int width;
    size_t cells;
  };
  // Plain text is cut at the width, but a tab or link that does not fit is dropped whole: 36 cells
  // plus the five of " abc " would be 41 on a page of 40, so 36 remain. The number 6 is beyond the
  // highest topic 5 passed below. The bare mark needs the string constructor with a length,
  // because a plain literal would end at its zero byte.
  const Case cases[] = {
      {"wider than the page", std::string(50, 'x'), 40, 40},
      {"a tab past the page", std::string(33, 'x') + "\tx", 36, 33},
      {"a link past the page", std::string(36, 'x') + link, 40, 36},
      {"a link to a topic beyond H", "ab" + help_link_bytes("abc", 6), 40, 2},
      {"a link cut off after its mark", std::string("ab\0", 3), 40, 2},
      {"a link cut off in its text", "ab" + link.substr(0, 5), 40, 2},
      {"a link cut off in its number", "ab" + link.substr(0, link.size() - 1), 40, 2},
  };
  for (const auto& c : cases) {
    HelpLine line;
    help_render_line(c.data, c.width, 5, line);
    EXPECT_EQ(line.cells.size(), c.cells) << c.what;
    EXPECT_TRUE(line.damaged) << c.what;
    // A link that is refused must not be listed either, or it could be selected without having
    // cells on the page.
    EXPECT_TRUE(line.links.empty()) << c.what;
  }
}

// A file with one topic whose record bytes the test writes itself.
std::string file_with_record(int width, int line_count, const std::string& record,
                             uint32_t offset_change = 0, int highest = 0) {
  std::string out(help_signature);
  out += static_cast<char>(width);
  out += static_cast<char>(highest);
  out += '\0';
  // The record follows the 50 header bytes and the single directory entry: 6 bytes for name
  // length, name and offset, 1 for the line count, so it starts at 57. A nonzero offset_change
  // makes the entry point elsewhere while the record stays in place.
  const uint32_t offset = 50 + 6 + 1 + offset_change;
  out += '\1';
  out += 'A';
  // Low byte first; the shift binds tighter than the mask. 57 is written as 39 00 00 00 in
  // hexadecimal.
  for (int i = 0; i < 4; ++i) out += static_cast<char>(offset >> (8 * i) & 0xFF);
  out += static_cast<char>(line_count);
  return out + record;
}

TEST(HelpFileTest, DamagedRecordsShowWhatCameBefore) {
  // One character of value 2, the length byte, and then the two letters it counts.
  const std::string ok_line = std::string(1, 2) + "ok";
  struct Case {
    const char* what;
    std::string file;
    std::string title;
    int lines;
    bool damaged;
  };
  // The length bytes are chosen against the width of 40: 0x3D is 61, one more than W + 20, and
  // 0x32 is a title of 50, ten too long. In the last case the sum comes to 0xFFFFFFF0, where
  // adding a length in 32 bits could wrap round to the start of the file.
  const Case cases[] = {
      {"sound", file_with_record(40, 2, "\3Tit" + ok_line + ok_line), "Tit", 2, false},
      {"fewer lines than the entry says", file_with_record(40, 5, "\3Tit" + ok_line), "Tit", 1,
       true},
      {"a line longer than W + 20", file_with_record(40, 2, "\3Tit" + ok_line + "\x3D"), "Tit", 1,
       true},
      {"more lines than the table holds", file_with_record(40, 250, "\0" + std::string(500, '\0')),
       "", 249, true},
      {"a title longer than W is cut to W", file_with_record(40, 0, "\x32" + std::string(50, 'T')),
       std::string(40, 'T'), 0, false},
      {"a title cut off", file_with_record(40, 0, "\x32TT"), "", 0, true},
      {"a record beyond the file", file_with_record(40, 1, "", 1000), "", 0, true},
      {"a record offset near 4 GiB", file_with_record(40, 1, "\0", 0xFFFFFFF0u - 57), "", 0, true},
  };
  for (const auto& c : cases) {
    MemoryFile m(c.file);
    ASSERT_TRUE(help_open(m.file)) << c.what;
    HelpTopic topic;
    // Damage in the record is no failure of the load: it returns true and reports through damaged.
    // False is left for a topic without a directory entry, as with topic 150 below.
    ASSERT_TRUE(help_load_topic(m.file, 0, topic)) << c.what;
    EXPECT_EQ(topic.title, c.title) << c.what;
    EXPECT_EQ(topic.line_count, c.lines) << c.what;
    EXPECT_EQ(topic.damaged, c.damaged) << c.what;
    // The rule of one offset more than lines holds for damaged records too; a topic with nothing
    // readable still has one offset.
    EXPECT_EQ(topic.line_offsets.size(), static_cast<size_t>(c.lines) + 1) << c.what;
    std::string data;
    for (int line = 0; line < topic.line_count; ++line) help_read_line(m.file, topic, line, data);
  }
  // H promises more entries than the directory holds: the walk ends with the file.
  MemoryFile m(file_with_record(40, 0, "\0", 0, 200));
  // Opening succeeds although the highest topic is 200 and only one entry exists, so the lookups
  // themselves have to notice the end of the file.
  ASSERT_TRUE(help_open(m.file));
  HelpTopic topic;
  EXPECT_FALSE(help_load_topic(m.file, 150, topic));
  EXPECT_EQ(help_find_topic(m.file, "B", true), -1);
}

// A walk over the directory reads the entries help_entry looks up one by one, and stops where
// they end or the directory breaks off. Records used again for the next topic or line hold
// nothing of the last one.
TEST(HelpFileTest, TheWalkReadsEachEntryAndUsedRecordsKeepNothing) {
  struct Case {
    const char* what;
    std::string file;
    int entries;
  };
  const Case cases[] = {
      {"sound", sample_file(), 4},
      {"H promises more than the directory holds", file_with_record(40, 0, "\0", 0, 200), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFile m(c.file);
    ASSERT_TRUE(help_open(m.file));
    HelpDirectoryWalk walk;
    HelpEntry walked;
    // Declared outside the loop so that each topic is loaded over the previous one, while fresh
    // below starts empty each time; any leftover shows as a difference between the two.
    HelpTopic used;
    int count = 0;
    // A new walk starts at topic 0, so count is the number of the entry just read and can be given
    // to the lookup by number.
    while (help_next_entry(m.file, walk, walked)) {
      HelpEntry looked_up;
      ASSERT_TRUE(help_entry(m.file, count, looked_up));
      EXPECT_EQ(walked.name, looked_up.name);
      EXPECT_EQ(walked.record_offset, looked_up.record_offset);
      EXPECT_EQ(walked.line_count, looked_up.line_count);
      help_load_entry(m.file, walked, used);
      HelpTopic fresh;
      ASSERT_TRUE(help_load_topic(m.file, count, fresh));
      EXPECT_EQ(used.title, fresh.title);
      EXPECT_EQ(used.record_offset, fresh.record_offset);
      EXPECT_EQ(used.line_count, fresh.line_count);
      EXPECT_EQ(used.line_offsets, fresh.line_offsets);
      EXPECT_EQ(used.damaged, fresh.damaged);
      ++count;
    }
    EXPECT_EQ(count, c.entries);
    // In the sound file the number 4 is above the highest topic; in the other, 1 is below the
    // promised 200 but has no bytes behind it.
    HelpEntry past;
    EXPECT_FALSE(help_entry(m.file, count, past));
  }
  // A damaged record after a sound one.
  MemoryFile damaged(file_with_record(40, 1, "", 1000));
  ASSERT_TRUE(help_open(damaged.file));
  MemoryFile sound(sample_file());
  ASSERT_TRUE(help_open(sound.file));
  HelpTopic used;
  // Topic 3 has a title and three lines, so title, count and offsets would all give away something
  // kept by the second load.
  ASSERT_TRUE(help_load_topic(sound.file, 3, used));
  ASSERT_TRUE(help_load_topic(damaged.file, 0, used));
  EXPECT_EQ(used.title, "");
  EXPECT_EQ(used.line_count, 0);
  EXPECT_EQ(used.line_offsets, (std::vector<uint32_t>{0}));
  EXPECT_TRUE(used.damaged);

  HelpLine line;
  help_render_line("a" + help_link_bytes("Index", 2) + "b", 40, 3, line);
  ASSERT_EQ(line.links.size(), 1u);
  // The lone link mark at the end damages the line; the link from the call before must be gone,
  // and the next call must clear the damage flag again.
  help_render_line("xy" + std::string(1, '\0'), 40, 3, line);
  EXPECT_EQ(text_of(line), "xy");
  EXPECT_TRUE(line.links.empty());
  EXPECT_TRUE(line.damaged);
  help_render_line("z", 40, 3, line);
  EXPECT_EQ(text_of(line), "z");
  EXPECT_FALSE(line.damaged);
}

}  // namespace
