// The printer interpreters: where ESC/P and PCL put each character, which characters the
// character sets give, where pages end, and that unknown sequences are passed over by their
// length and counted instead of being printed.
#include "platform/internal/printer_pages.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Feeds hand-written control byte streams to printer_pages and checks the PrintedDocument it
// returns: characters, cells, styles, page sizes, page counts and the number of sequences passed
// over. Tables of cases carry a label that is streamed into a failure, so one loop can serve many
// streams. The helper printed flattens a whole document to text, while first picks a single cell
// to measure. Positions and sizes are in points, 72 to the inch. The reset at the head of a stream
// tells the needle cases from the laser cases, and the last tests cover how the family is
// recognised and how overwide lines are fitted.
const std::string E = "\x1b";
// These strings are built at start-up in the order they are written, so E must stay above the two
// resets that use it.
const std::string needle_reset = E + "@";
const std::string laser_reset = E + "E";

// The printed characters of all pages as UTF-8-free text: one char32_t string.
std::u32string printed(const PrintedDocument& d) {
  // Page boundaries vanish here: "a" on one page and "b" on the next give "ab", so page breaks
  // need a check of their own.
  std::u32string text;
  for (const PrintedPage& page : d.pages) {
    for (const PrintedCharacter& c : page.characters) text += c.code;
  }
  return text;
}

// Streams are glued from pieces because a hex escape takes all hex digits that follow it: "\x84a"
// would be one escape, not the byte 0x84 and an "a". For the range 128 to 159, the bytes 0x84
// (132) and 0x81 (129) vanish without ESC 6, while 0xcd (205) lies above it and prints.
TEST(PrinterPages, CharacterSets) {
  struct Case {
    const char* what;
    // A std::string, since a parameter byte may be NUL. Such a byte is added as std::string(1,
    // '\0'), because a plain literal would end at it.
    std::string bytes;
    std::u32string text;
  } cases[] = {
      {"needle, German set replaces its twelve positions",
       needle_reset + E + "R\x02" + "@[\\]{|}~#", U"§ÄÖÜäöüß#"},
      {"needle, USA set", needle_reset + E + "R" + std::string(1, '\0') + "@[{", U"@[{"},
      {"needle, French set", needle_reset + E + "R\x01" + "@{", U"àé"},
      {"needle, an unknown set number keeps USA", needle_reset + E + "R\x63" + "@", U"@"},
      {"needle, graphics table with upper codes printable",
       needle_reset + E + "t\x01" + E + "6" + "\x84\x81\xcd\xb2\xe1", U"äü═▓ß"},
      {"needle, 128 to 159 are control codes until ESC 6", needle_reset + "\x84\x81\xcd", U"═"},
      {"needle, ESC 7 takes ESC 6 back", needle_reset + E + "6" + E + "7" + "\x84" + "a", U"a"},
      {"needle, control bytes print nothing", needle_reset + "a\x07\x11\x7f" + "b", U"ab"},
      {"laser, PC-8 after the national set", laser_reset + E + "(1G" + E + "(10U" + "[\x84\xcd",
       U"[ä═"},
      {"laser, ISO 21 German alone", laser_reset + E + "(1G" + "[|~", U"Äöß"},
      {"laser, ISO 15 Italian", laser_reset + E + "(0I" + "#{", U"£à"},
      {"laser, a 7-bit set prints no upper half", laser_reset + E + "(1E" + "#\x84" + "a", U"£a"},
  };
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
    EXPECT_EQ(printed(printer_pages(c.bytes, PaperSize::a4)), c.text) << c.what;
  }
}

// The place and cell of the first printed character.
PrintedCharacter first(const std::string& bytes, PaperSize paper = PaperSize::a4) {
  const PrintedDocument d = printer_pages(bytes, paper);
  // A document without marks, or with a blank first page, gives a default cell instead of an index
  // into an empty vector. Blanks leave no character: two of them before "a" make "a" the first
  // one, at 9 + 2 * 7.2 = 23.4.
  if (d.pages.empty() || d.pages[0].characters.empty()) return {};
  return d.pages[0].characters[0];
}

// On the needle printer the base line stays 9 points below the top of the line whatever the
// spacing: ESC 3 with 60 gives 60/180 inch, or 24 points, so the second line stands at 24 + 24 + 9
// = 57. On the laser it moves with the spacing: at 8 lines per inch a line is 9 points, so the
// second stands at 36 + 9 + 6.75 = 51.75.
TEST(PrinterPages, PitchMarginsAndLines) {
  struct Case {
    const char* what;
    std::string bytes;
    PaperSize paper;
    // Width and size vary separately: needle condensed type narrows the cell to 72 / 17.14 but
    // keeps size 12, while laser type of 20 pitch has width 3.6 and size 6.
    double x, baseline, width, size;
  } cases[] = {
      // Needle: printable area from 1/8 inch left, 1/3 inch down; 1/6 inch lines.
      {"needle, first cell", needle_reset + "a", PaperSize::a4, 9, 33, 7.2, 12},
      {"needle, left margin of five columns", needle_reset + E + "l\x05" + "a", PaperSize::a4, 45,
       33, 7.2, 12},
      {"needle, second line", needle_reset + "\r\na", PaperSize::a4, 9, 45, 7.2, 12},
      {"needle, condensed pica", needle_reset + "\x0f" + "a", PaperSize::a4, 9, 33, 72 / 17.14, 12},
      {"needle, condensed off", needle_reset + "\x0f\x12" + "a", PaperSize::a4, 9, 33, 7.2, 12},
      {"needle, elite", needle_reset + E + "M" + "a", PaperSize::a4, 9, 33, 6, 12},
      {"needle, condensed elite", needle_reset + E + "M\x0f" + "a", PaperSize::a4, 9, 33, 3.6, 12},
      {"needle, margin set in condensed columns stays where it is",
       needle_reset + "\x0f" + E + "l\x0a\x12" + "a", PaperSize::a4, 9 + 10 * 72 / 17.14, 33, 7.2,
       12},
      {"needle, line spacing 1/8 inch", needle_reset + E + "0" + "\r\na", PaperSize::a4, 9, 42, 7.2,
       12},
      {"needle, line spacing n/180", needle_reset + E + "3\x3c" + "\r\na", PaperSize::a4, 9,
       24 + 24 + 9, 7.2, 12},
      {"needle, blanks advance", needle_reset + "  a", PaperSize::a4, 23.4, 33, 7.2, 12},
      {"needle, tab every eight columns", needle_reset + "\ta", PaperSize::a4, 9 + 57.6, 33, 7.2,
       12},
      // Laser: the logical page from 71/300 inch (A4) or 1/4 inch (letter), top margin 1/2
      // inch, the base line 3/4 of the line spacing below.
      {"laser, A4", laser_reset + "a", PaperSize::a4, 71 * 72 / 300.0, 45, 7.2, 12},
      {"laser, letter", laser_reset + "a", PaperSize::letter, 18, 45, 7.2, 12},
      {"laser, margin of five columns", laser_reset + E + "&l26A" + E + "&a5L" + "a", PaperSize::a4,
       71 * 72 / 300.0 + 36, 45, 7.2, 12},
      {"laser, condensed 20 pitch", laser_reset + E + "(s0P" + E + "(s20H" + E + "(s0B" + "a",
       PaperSize::a4, 71 * 72 / 300.0, 45, 3.6, 6},
      {"laser, combined sequence", laser_reset + E + "(s0p20h0B" + "a", PaperSize::a4,
       71 * 72 / 300.0, 45, 3.6, 6},
      {"laser, 8 lines per inch", laser_reset + E + "&l8D" + "\r\na", PaperSize::a4,
       71 * 72 / 300.0, 36 + 9 + 6.75, 7.2, 12},
      {"laser, line feed keeps the column", laser_reset + "a\nb", PaperSize::a4, 71 * 72 / 300.0,
       45, 7.2, 12},
  };
  for (const Case& c : cases) {
    const PrintedCharacter got = first(c.bytes, c.paper);
    // The tolerance absorbs rounding in values such as 72 / 17.14 and 71 * 72 / 300.
    EXPECT_NEAR(got.x, c.x, 0.01) << c.what;
    EXPECT_NEAR(got.baseline, c.baseline, 0.01) << c.what;
    EXPECT_NEAR(got.width, c.width, 0.01) << c.what;
    EXPECT_NEAR(got.size, c.size, 0.01) << c.what;
  }
  // A line feed without a carriage return keeps the column on a laser printer.
  const PrintedDocument d = printer_pages(laser_reset + "a\nb", PaperSize::a4);
  ASSERT_EQ(d.pages.size(), 1u);
  // ASSERT stops the test here, since the lines below index the second character.
  ASSERT_EQ(d.pages[0].characters.size(), 2u);
  // "b" stands one cell of 7.2 points right of "a", because "a" moved the column on and the line
  // feed did not take it back.
  EXPECT_NEAR(d.pages[0].characters[1].x - d.pages[0].characters[0].x, 7.2, 0.01);
  EXPECT_NEAR(d.pages[0].characters[1].baseline - d.pages[0].characters[0].baseline, 12, 0.01);
}

TEST(PrinterPages, Styles) {
  const PrintedDocument laser = printer_pages(
      laser_reset + E + "(s3B" + "a" + E + "(s0B" + "b" + E + "(s1S" + "c", PaperSize::a4);
  // at(0) throws when there is no page, which fails the test before the unchecked indexing below.
  ASSERT_EQ(laser.pages.at(0).characters.size(), 3u);
  EXPECT_TRUE(laser.pages[0].characters[0].bold);
  EXPECT_FALSE(laser.pages[0].characters[1].bold);
  EXPECT_TRUE(laser.pages[0].characters[2].italic);
  const PrintedDocument needle =
      printer_pages(needle_reset + E + "E" + "a" + E + "F" + E + "4" + "b", PaperSize::a4);
  ASSERT_EQ(needle.pages.at(0).characters.size(), 2u);
  EXPECT_TRUE(needle.pages[0].characters[0].bold);
  EXPECT_TRUE(needle.pages[0].characters[1].italic);
  // ESC F ended bold before ESC 4 began italic, so turning on one style must not bring back the
  // other.
  EXPECT_FALSE(needle.pages[0].characters[1].bold);
}

// What makes a page differs by family. On the needle printer a second form feed in a row feeds a
// blank sheet, so "a", two form feeds and "b" make three pages; on the laser, ejects before the
// first mark make none. A line end after the last form feed adds no page either.
TEST(PrinterPages, PageEnds) {
  // Fifty lines fit on one sheet of either family; the cases add to them to stay just within a
  // sheet or to overflow it.
  const std::string fifty_lines = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "x\r\n";
    return s;
  }();
  struct Case {
    const char* what;
    std::string bytes;
    PaperSize paper;
    size_t pages;
  } cases[] = {
      {"needle, form feeds", needle_reset + "a\x0c\r\nb\x0c\r\n", PaperSize::a4, 2},
      {"needle, a form feed on a blank page feeds a blank sheet", needle_reset + "a\x0c\x0c" + "b",
       PaperSize::a4, 3},
      {"needle, nothing printed: no page", needle_reset + "\r\n", PaperSize::a4, 0},
      {"needle, 62 lines of page length 60 stay on one A4 sheet",
       needle_reset + E + "C\x3c" + fifty_lines + std::string(12, 'y') + "\r\n" +
           "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n",
       PaperSize::a4, 1},
      {"needle, 100 lines fill a sheet and go on on the next",
       needle_reset + fifty_lines + fifty_lines, PaperSize::a4, 2},
      {"laser, page ejects", laser_reset + "a" + E + "&l0H" + "b" + E + "&l0H", PaperSize::a4, 2},
      {"laser, no page without marks", laser_reset + E + "&l0H" + E + "&l0H" + "a", PaperSize::a4,
       1},
      {"laser, form feed", laser_reset + "a\x0c" + "b", PaperSize::a4, 2},
      // 64 lines of text on A4, 60 on letter: the 65th line begins a new page.
      {"laser, text length of A4",
       laser_reset + fifty_lines + std::string("y\r\n", 3) +
           [] {
             std::string s;
             // 50 + 3 + 14 = 67 lines, three more than the 64 that fit, so the last three fall on
             // the second page.
             for (int i = 0; i < 14; ++i) s += "z\r\n";
             return s;
           }(),
       PaperSize::a4, 2},
      {"laser, reset ejects a marked page", laser_reset + "a" + laser_reset + "b", PaperSize::a4,
       2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printer_pages(c.bytes, c.paper).pages.size(), c.pages) << c.what;
  }
  // The pages have the sheet's size, landscape turned.
  EXPECT_NEAR(printer_pages(needle_reset + "a", PaperSize::letter).pages.at(0).width, 612, 0.01);
  // A4 is 297 mm high, and 297 / 25.4 * 72 = 841.89.
  EXPECT_NEAR(printer_pages(needle_reset + "a", PaperSize::a4).pages.at(0).height, 841.89, 0.01);
  const PrintedDocument landscape = printer_pages(laser_reset + E + "&l1O" + "a", PaperSize::a4);
  // The portrait height has become the width.
  EXPECT_NEAR(landscape.pages.at(0).width, 841.89, 0.01);
}

// Lengths come from the sequence itself. Bit image mode 0x27 with a count of 2 takes 2 * 3 = 6
// bytes, exactly "ABCDEF"; mode 0 with a count of 3 takes "ABC". In "*t300r1A" the lower-case r
// lets the sequence go on and the capital A ends it, which makes two commands.
TEST(PrinterPages, UnknownSequencesArePassedOverAndCounted) {
  struct Case {
    const char* what;
    // Parameters with NUL bytes are built with an explicit length, as in
    // std::string("\x00\x03\x00", 3); without it the string would stop at the first NUL.
    std::string bytes;
    int skipped;
  } cases[] = {
      {"needle, known sequences",
       needle_reset + E + "R\x02" + E + "x\x01" + E + "k" + std::string(1, '\0') + E + "t\x01" + E +
           "6" + E + "C\x3c" + E + "l\x05",
       0},
      {"needle, one parameter byte", needle_reset + E + "U\x01", 1},
      {"needle, bit image with its columns",
       needle_reset + E + "*" + std::string("\x00\x03\x00", 3) + "ABC", 1},
      {"needle, 24-dot bit image, three bytes a column",
       needle_reset + E + "*" + std::string("\x27\x02\x00", 3) + "ABCDEF", 1},
      {"needle, ESC K and its columns", needle_reset + E + "K" + std::string("\x02\x00", 2) + "AB",
       1},
      {"needle, ESC ( with its length", needle_reset + E + "(U" + std::string("\x01\x00", 2) + "A",
       1},
      {"needle, vertical tabs up to NUL", needle_reset + E + "B" + "ABC" + std::string(1, '\0'), 1},
      {"needle, a letter outside the command set: two bytes", needle_reset + E + "V", 1},
      {"laser, known sequences",
       laser_reset + E + "&l0O" + E + "(1G" + E + "(10U" + E + "(3@" + E + "(s10H" + E + "(s0P" +
           E + "(s12V" + E + "(s0S" + E + "(s3B" + E + "(s3T" + E + "(s2Q" + E + "&l26A" + E +
           "&a5L",
       0},
      {"laser, raster data with its length", laser_reset + E + "*b3W" + "ABC", 1},
      {"laser, transparent print data", laser_reset + E + "&p2X" + "AB", 1},
      {"laser, a combined sequence counts each command", laser_reset + E + "*t300r1A", 2},
      {"laser, a two-character command", laser_reset + E + "z", 1},
  };
  for (const Case& c : cases) {
    // The added "x" is a probe for the length: taking too few bytes would print left-over data
    // before it, and taking too many would swallow it.
    const PrintedDocument d = printer_pages(c.bytes + "x", PaperSize::a4);
    EXPECT_EQ(d.skipped_sequences, c.skipped) << c.what;
    EXPECT_EQ(printed(d), U"x") << c.what;
  }
}

// Values no page has: data longer than the stream, spacing of nothing, numbers beyond any
// conversion. The stream ends or the value is passed over; nothing overflows.
TEST(PrinterPages, ValuesBeyondAnyPage) {
  // The announced length exceeds what is left, so the rest of the stream counts as data and even
  // "abc" does not print.
  EXPECT_EQ(
      printed(printer_pages(laser_reset + E + "*b99999999999999999999W" + "abc", PaperSize::a4)),
      U"");
  const PrintedDocument d = printer_pages(
      laser_reset + E + "&l0C" + E + "&k0H" + E + "&a1e300C" + E + "&a-99999999999R" + "a\r\nb",
      PaperSize::a4);
  // Both letters must survive a zero line spacing and the huge column and row moves before them.
  EXPECT_EQ(printed(d), U"ab");
  // Besides the zero spacing, the stream ends in a lone ESC, which must neither print nor be read
  // past.
  EXPECT_EQ(printed(printer_pages(needle_reset + E + "3" + std::string(1, '\0') + "a\r\nb" + E,
                                  PaperSize::a4)),
            U"ab");
}

TEST(PrinterPages, Family) {
  EXPECT_EQ(printer_family_of(needle_reset + "a"), PrinterFamily::needle);
  EXPECT_EQ(printer_family_of(laser_reset + "a"), PrinterFamily::laser);
  EXPECT_EQ(printer_family_of(E + "&l0H"), PrinterFamily::laser);
  // ESC E is the laser's reset at the head of a stream but turns on bold on the needle printer, so
  // here, after text and 0x0f, it does not make the stream a laser one.
  EXPECT_EQ(printer_family_of("a\x0f" + E + "E"), PrinterFamily::needle);
  // Text without any escape sequence falls to the needle family.
  EXPECT_EQ(printer_family_of("plain text\r\n"), PrinterFamily::needle);
}

// A line wider than the sheet: the printout moves left as far as its margin allows, then is
// narrowed; no character leaves the sheet.
TEST(PrinterPages, WideLinesStayOnTheSheet) {
  // Between margins of 9 points an A4 sheet, 595.28 wide, leaves 577.28. At 7.2 a column, 81
  // columns need 583.2, just too much, so moving left is not enough and the cells must shrink; 120
  // columns need 864.
  for (int columns : {81, 120}) {
    const PrintedDocument d = printer_pages(
        laser_reset + E + "&a5L" + std::string(static_cast<size_t>(columns), 'x'), PaperSize::a4);
    ASSERT_EQ(d.pages.size(), 1u);
    // A reference into d, valid only as long as d lives.
    const std::vector<PrintedCharacter>& chars = d.pages[0].characters;
    EXPECT_GE(chars.front().x, 9 - 0.01) << columns;
    EXPECT_LE(chars.back().x + chars.back().width, d.pages[0].width - 9 + 0.01) << columns;
    // The grid stays even.
    EXPECT_NEAR(chars[1].x - chars[0].x, chars.back().width, 0.01) << columns;
  }
  // The 76 columns of a month calendar's day line after a margin of five only move.
  const PrintedDocument moved =
      printer_pages(laser_reset + E + "&a5L" + std::string(76, 'x'), PaperSize::a4);
  // From 17.04 + 36 = 53.04 the line would end at 53.04 + 76 * 7.2 = 600.24, past the sheet's
  // edge, yet its 547.2 points fit between the margins, so the cell keeps its full width.
  EXPECT_NEAR(moved.pages[0].characters[0].width, 7.2, 0.01);
}

}  // namespace
