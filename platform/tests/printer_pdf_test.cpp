// The PDF form of printouts, read back with Debian's poppler-utils as a user's viewer would:
// every printout of the byte-exact fixtures of the end-to-end tests gives the pages its form
// feeds make and, page by page, the lines of its text form; frame characters meet and condensed
// lines keep to their width on the rendered picture; a character the font lacks is named once.
#include "platform/internal/printer_pdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_channel.h"
#include "platform/internal/printer_text.h"
#include "platform/run_error.h"
#include "tests/support/run_error_of.h"

namespace fs = std::filesystem;

// fontconfig keeps what it has read of the font configuration for the life of the process and
// frees it only in FcFini, which a program that goes on drawing cannot call; the leak check of
// the sanitizer build takes those blocks for leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

namespace {

const std::string E = "\x1b";
const fs::path e2e = fs::path(VUREDE_SOURCE_DIR) / "tests" / "e2e";

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The standard output of a shell command.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The lines of a page without trailing blanks, without empty lines (pdftotext gives the gap
// under a line of small type, such as condensed laser print, as an empty line of its own), and
// without the indentation all of its lines share (the printer's margin).
std::vector<std::string> page_lines(const std::string& page) {
  std::vector<std::string> lines;
  for (std::string line : split(page, '\n')) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  size_t indent = std::string::npos;
  for (const std::string& line : lines) {
    if (!line.empty()) indent = std::min(indent, line.find_first_not_of(' '));
  }
  for (std::string& line : lines) {
    if (!line.empty()) line.erase(0, indent);
  }
  return lines;
}

class PrinterPdfFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    if (output_of("for t in pdftotext pdfinfo pdftoppm pdffonts; do command -v $t; done | wc -l") !=
        "4\n") {
      GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdftoppm, pdffonts) are missing";
    }
    char name[] = "/tmp/printer-pdf-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  // The PDF of a printout, written to a file of the test's directory.
  fs::path render(const std::string& bytes, const std::string& name,
                  PaperSize paper = PaperSize::a4) {
    const PrinterPdf pdf = printer_pdf(printer_pages(bytes, paper));
    EXPECT_TRUE(pdf.ok) << pdf.error;
    EXPECT_EQ(pdf.font, printer_pdf_font);
    EXPECT_TRUE(pdf.missing.empty()) << printer_pdf_warning(pdf);
    const fs::path file = dir / (name + ".pdf");
    std::ofstream(file, std::ios::binary) << pdf.pdf;
    return file;
  }
  int page_count(const fs::path& file) {
    const std::string info = output_of("pdfinfo '" + file.string() + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }
  // One page as pdftotext reads it, word by word with each word's box, laid out again in text
  // columns: a word stands in the column its left edge gives at its own pitch (the width of its
  // box by its characters), counted from the leftmost word of the page. Words of one base line
  // make one line, lines from the top down.
  std::string page_text(const fs::path& file, int page) {
    const std::string xhtml = output_of("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                        std::to_string(page) + " '" + file.string() + "' -");
    struct Word {
      double x0, x1, y1;
      std::string text;
    };
    std::vector<Word> words;
    auto number = [&](size_t at, const char* name) {
      const size_t k = xhtml.find(name, at);
      return k == std::string::npos ? 0.0 : std::atof(xhtml.c_str() + k + std::strlen(name));
    };
    for (size_t at = xhtml.find("<word "); at != std::string::npos;
         at = xhtml.find("<word ", at + 1)) {
      const size_t open_end = xhtml.find('>', at);
      const size_t close = xhtml.find("</word>", open_end);
      std::string text = xhtml.substr(open_end + 1, close - open_end - 1);
      for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                              {"&gt;", ">"},
                                              {"&quot;", "\""},
                                              {"&apos;", "'"},
                                              {"&amp;", "&"}}) {
        for (size_t k = text.find(entity); k != std::string::npos; k = text.find(entity, k + 1)) {
          text.replace(k, entity.size(), character);
        }
      }
      words.push_back(
          Word{number(at, "xMin=\""), number(at, "xMax=\""), number(at, "yMax=\""), text});
    }
    if (words.empty()) return "";
    double origin = words[0].x0;
    for (const Word& w : words) origin = std::min(origin, w.x0);
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
      return a.y1 < b.y1 - 0.5 || (a.y1 < b.y1 + 0.5 && a.x0 < b.x0);
    });
    std::string text;
    std::string line;
    size_t line_columns = 0;  // characters, not bytes
    double base = words[0].y1;
    for (const Word& w : words) {
      if (w.y1 > base + 0.5) {
        text += line + "\n";
        line.clear();
        line_columns = 0;
        base = w.y1;
      }
      size_t characters = 0;
      for (const char c : w.text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      const double pitch = (w.x1 - w.x0) / static_cast<double>(characters);
      const auto column = static_cast<size_t>(std::lround((w.x0 - origin) / pitch));
      if (line_columns < column) {
        line.append(column - line_columns, ' ');
        line_columns = column;
      }
      line += w.text;
      line_columns += characters;
    }
    return text + line + "\n";
  }
};

const char* const fixtures[] = {
    "data/april1993_needle60.prn",        "data/february1996_swiss_laser.prn",
    "data/notes1993_needle60.prn",        "fixtures/lists/laser_range.prn",
    "fixtures/lists/needle60_marked.prn", "fixtures/lists/needle72_march.prn",
    "fixtures/lists/needle72_range.prn",
};

// Every page read back gives the lines of the text form's page, in the columns of the text form
// at the pitch each line is printed in (ten-pitch headings, condensed list lines).
TEST_F(PrinterPdfFiles, FixturesGiveTheirTextFormPageByPage) {
  for (const char* fixture : fixtures) {
    const std::string bytes = read(e2e / fixture);
    ASSERT_FALSE(bytes.empty()) << fixture;
    PrinterTextState state;
    // A page ends at a form feed, and when it is full: after the 64 lines of a laser printer's
    // text length on A4, or when the 67 lines that fit below a needle printer's loading
    // position fill the sheet. A laser printer's reset (ESC "E", which begins each printout)
    // prints the page it has begun too. What follows the last form feed is a page only when
    // something is printed on it.
    const bool laser = printer_family_of(bytes) == PrinterFamily::laser;
    const size_t full = laser ? 64 : 67;
    std::vector<std::string> text_pages;
    for (size_t from = 0; from < bytes.size();) {
      const size_t reset = laser ? bytes.find(E + "E", from + 1) : std::string::npos;
      const std::string part = bytes.substr(from, reset - from);
      from = reset;
      for (const std::string& page : split(printer_text_filter(state, part), '\f')) {
        const std::vector<std::string> lines = split(page, '\n');
        for (size_t first = 0; first < lines.size(); first += full) {
          std::string piece;
          for (size_t i = first; i < std::min(lines.size(), first + full); ++i) {
            piece += lines[i] + "\n";
          }
          text_pages.push_back(piece);
        }
      }
      if (page_lines(text_pages.back()).empty()) text_pages.pop_back();
    }
    const fs::path file = render(bytes, fs::path(fixture).stem().string());
    ASSERT_EQ(page_count(file), static_cast<int>(text_pages.size())) << fixture;
    for (size_t p = 0; p < text_pages.size(); ++p) {
      const int page = static_cast<int>(p) + 1;
      EXPECT_EQ(page_lines(page_text(file, page)), page_lines(text_pages[p]))
          << fixture << " page " << page;
    }
  }
}

// The files stay small: the font goes in as a subset, and a page of a month calendar takes a
// few kilobytes.
TEST_F(PrinterPdfFiles, FontSubsetAndSize) {
  const std::string bytes = read(e2e / "data/april1993_needle60.prn");
  const fs::path file = render(bytes, "april");
  const std::string fonts = output_of("pdffonts '" + file.string() + "'");
  EXPECT_NE(fonts.find("+DejaVuSansMono "), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every font embedded as a subset:\n" << fonts;
  EXPECT_LT(fs::file_size(file), 60u * 1024 * static_cast<unsigned>(page_count(file)));
}

// A grey picture of one page at 144 pixels per inch (two pixels a point), from pdftoppm.
struct Picture {
  int width = 0, height = 0;
  std::string pixels;
  bool dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           static_cast<unsigned char>(pixels[static_cast<size_t>(y * width + x)]) < 160;
  }
};

Picture picture(const fs::path& pdf, int page) {
  const fs::path out = pdf.parent_path() / "page";
  output_of("pdftoppm -gray -r 144 -f " + std::to_string(page) + " -l " + std::to_string(page) +
            " -singlefile '" + pdf.string() + "' '" + out.string() + "'");
  const std::string pgm = read(out.string() + ".pgm");
  Picture p;
  std::istringstream header(pgm);
  std::string magic;
  int maximum = 0;
  header >> magic >> p.width >> p.height >> maximum;
  if (magic != "P5") return {};
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  p.pixels = pgm.substr(start);
  if (p.pixels.size() < static_cast<size_t>(p.width * p.height)) return {};
  return p;
}

// A row within the rows [top, bottom) that is dark from column x0 to x1; -1 when none is.
int dark_row(const Picture& p, int top, int bottom, int x0, int x1) {
  for (int y = top; y < bottom; ++y) {
    bool all = true;
    for (int x = x0; x <= x1 && all; ++x) all = p.dark(x, y);
    if (all) return y;
  }
  return -1;
}

// A frame of single and of double lines, and the double rule under a month calendar's heading:
// corners, crossings and lines of neighbouring cells meet, across the cells and from line to
// line, without a white pixel between them.
TEST_F(PrinterPdfFiles, FrameCharactersMeet) {
  const std::string setup = E + "@" + E + "t\x01" + E + "6" + E + "l\x05";
  // ┌─┬─┐ │ │ │ ├─┼─┤ │ │ │ └─┴─┘ and the same in double lines.
  const std::string single =
      "\xda\xc4\xc2\xc4\xbf\r\n\xb3 \xb3 \xb3\r\n\xc3\xc4\xc5\xc4\xb4\r\n\xb3 \xb3 \xb3\r\n"
      "\xc0\xc4\xc1\xc4\xd9\r\n";
  const std::string twofold =
      "\xc9\xcd\xcb\xcd\xbb\r\n\xba \xba \xba\r\n\xcc\xcd\xce\xcd\xb9\r\n\xba \xba \xba\r\n"
      "\xc8\xcd\xca\xcd\xbc\r\n";
  for (const std::string& frame : {single, twofold}) {
    const Picture p = picture(render(setup + frame, "frame"), 1);
    ASSERT_GT(p.width, 0);
    // Cells of 7.2 points from 45 points (printable area and margin); lines of 12 points from
    // 24 points down. From the middle of the first cell to the middle of the last.
    const int x0 = static_cast<int>((45 + 3.6) * 2) + 1;
    const int x1 = static_cast<int>((45 + 4 * 7.2 + 3.6) * 2) - 1;
    int rows[3];
    for (int k = 0; k < 3; ++k) {
      const int top = (24 + 24 * k) * 2;
      rows[k] = dark_row(p, top, top + 24, x0, x1);
      // A crossing of double lines ("╬") leaves its inner lines open, as drawn on the screen.
      if (frame != single && k == 1) continue;
      EXPECT_GE(rows[k], 0) << "frame line " << 2 * k + 1 << " has a gap";
    }
    if (frame != single || rows[0] < 0 || rows[2] < 0) continue;
    // The vertical line of the first cell runs from the top line to the bottom line.
    bool through = false;
    for (int x = x0 - 3; x <= x0 + 1 && !through; ++x) {
      bool all = true;
      for (int y = rows[0]; y <= rows[2] && all; ++y) all = p.dark(x, y);
      through = all;
    }
    EXPECT_TRUE(through) << "the vertical line breaks between two lines";
  }
  // The month calendar: "  " and then the rule of code 205 on its second line.
  const std::string april = read(e2e / "data/april1993_needle60.prn");
  const Picture p = picture(render(april, "april"), 1);
  ASSERT_GT(p.width, 0);
  const size_t rule_start = april.find('\xcd');
  const size_t rule_length = april.find_first_not_of('\xcd', rule_start) - rule_start;
  // The printout's widest line moves it left on the sheet: the rule is found where it is, as
  // the longest dark run of a row of its line.
  int longest = 0;
  for (int y = (24 + 12) * 2; y < (24 + 24) * 2; ++y) {
    int run = 0;
    for (int x = 0; x < p.width; ++x) {
      run = p.dark(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GE(longest, static_cast<int>(static_cast<double>(rule_length) * 7.2 * 2) - 2)
      << "the rule of " << rule_length << " characters has a gap";
}

// A condensed list line keeps to its 96 columns at the condensed pitch, within the sheet's
// margins, needle and laser alike.
TEST_F(PrinterPdfFiles, CondensedLinesKeepToTheirWidth) {
  struct Case {
    const char* file;
    double left;   // points: printable area or logical page, and the list margin of five columns
    double pitch;  // points per condensed column
  } cases[] = {
      {"fixtures/lists/needle72_range.prn", 9 + 36, 72 / 17.14},
      {"fixtures/lists/laser_range.prn", 71 * 72 / 300.0 + 36, 3.6},
  };
  for (const Case& c : cases) {
    const Picture p = picture(render(read(e2e / c.file), "list"), 1);
    ASSERT_GT(p.width, 0);
    // The list lines begin on the sixth line of the page; 1/6 inch lines from the top margin.
    const int first_line_top = c.pitch == 3.6 ? (36 + 5 * 12) * 2 : (24 + 5 * 12) * 2;
    const int band_bottom = first_line_top + 40 * 12 * 2;
    int leftmost = p.width, rightmost = -1;
    for (int y = first_line_top; y < band_bottom; ++y) {
      for (int x = 0; x < p.width; ++x) {
        if (!p.dark(x, y)) continue;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
    ASSERT_GE(rightmost, 0) << c.file;
    EXPECT_GE(leftmost, static_cast<int>(c.left * 2) - 1) << c.file;
    EXPECT_LE(rightmost, static_cast<int>((c.left + 96 * c.pitch) * 2) + 1) << c.file;
    // The second entry's comma stands in column 55 of every line: the lines reach their width.
    EXPECT_GE(rightmost, static_cast<int>((c.left + 55 * c.pitch) * 2)) << c.file;
    EXPECT_LE(rightmost, p.width - 18) << c.file;
  }
}

// Letter paper where the locale says so.
TEST_F(PrinterPdfFiles, LetterPages) {
  const fs::path file = render(E + "@a\x0c" + "b", "letter", PaperSize::letter);
  EXPECT_EQ(page_count(file), 2);
  EXPECT_NE(output_of("pdfinfo '" + file.string() + "'").find("612 x 792 pts"), std::string::npos);
}

TEST(PrinterPdf, MissingCharacterNamedOnce) {
  // DejaVu Serif has every character of code page 437 but the peseta sign (158).
  const std::string bytes = E + "@" + E + "t\x01" + E + "6" + "\x9e a \x9e\xe1";
  const PrinterPdf pdf = printer_pdf(printer_pages(bytes, PaperSize::a4), "DejaVu Serif");
  ASSERT_TRUE(pdf.ok) << pdf.error;
  ASSERT_EQ(pdf.missing, std::vector<char32_t>{U'₧'});
  const std::string warning = printer_pdf_warning(pdf);
  EXPECT_NE(warning.find("U+20A7"), std::string::npos) << warning;
  EXPECT_EQ(warning.find("U+20A7"), warning.rfind("U+20A7")) << warning;
  EXPECT_NE(warning.find("DejaVu Serif"), std::string::npos) << warning;
  EXPECT_EQ(printer_pdf_warning(printer_pdf(printer_pages("a", PaperSize::a4))), "");
}

TEST(PrinterPdf, PaperOfTheLocale) {
  struct Case {
    const char* name;
    PaperSize paper;
  } cases[] = {
      {"de_DE.UTF-8", PaperSize::a4}, {"en_US.UTF-8", PaperSize::letter},
      {"en_GB", PaperSize::a4},       {"fr_CA.UTF-8@euro", PaperSize::letter},
      {"C.UTF-8", PaperSize::a4},     {"POSIX", PaperSize::a4},
      {"es_MX", PaperSize::letter},
  };
  for (const Case& c : cases) EXPECT_EQ(paper_of_locale_name(c.name), c.paper) << c.name;
}

}  // namespace

// The destinations "pdf:FILE" and "pdf|command" on a printer port: one PDF per printout, at its
// end; faults through the printer's run-time errors.
class PdfDestination : public PrinterPdfFiles {
 protected:
  void TearDown() override {
    file_close_all();
    unsetenv("VUREDE_LPT2");
    PrinterPdfFiles::TearDown();
  }
  // One printout: the bytes in several writes, then its end. The run-time error, or 0.
  int print(const std::string& destination, const std::vector<std::string>& writes) {
    setenv("VUREDE_LPT2", destination.c_str(), 1);
    return error_of([&] {
      file_open_printer("LPT2:");
      for (const std::string& bytes : writes) file_write_bytes(bytes);
      file_finish_printer();
    });
  }
};

TEST_F(PdfDestination, FileAndCommandGetOnePdfPerPrintout) {
  const fs::path out = dir / "druck.pdf";
  const std::vector<std::string> first = {E + "@" + E + "t\x01", E + "6",
                                          "Gr\x81\xe1"
                                          "e\r\n\x0c"};
  const std::vector<std::string> second = {E + "@", "Zweiter\r\n"};
  for (const std::string& destination : {"pdf:" + out.string(), "pdf|cat >" + out.string()}) {
    SCOPED_TRACE(destination);
    std::error_code ignored;
    fs::remove(out, ignored);
    ASSERT_EQ(print(destination, first), 0);
    EXPECT_EQ(read(out).substr(0, 5), "%PDF-");
    EXPECT_EQ(page_lines(page_text(out, 1)), std::vector<std::string>{"Grüße"});
    EXPECT_EQ(page_count(out), 1);
    // The next printout takes the file's place.
    ASSERT_EQ(print(destination, second), 0);
    EXPECT_EQ(page_lines(page_text(out, 1)), std::vector<std::string>{"Zweiter"});
    EXPECT_FALSE(file_is_open());
  }
  // A printout without a page (the printer reset at the end of the program) writes nothing and
  // starts no command.
  fs::remove(out);
  EXPECT_EQ(print("pdf:" + out.string(), {E + "@\r\n"}), 0);
  EXPECT_EQ(print("pdf|touch " + (dir / "started").string(), {E + "@\r\n"}), 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir / "started"));
}

TEST_F(PdfDestination, Faults) {
  struct Case {
    std::string destination;
    int error;
  } cases[] = {
      {"pdf:" + (dir / "no-such-directory" / "druck.pdf").string(), error_device_io},
      {"pdf:", error_device_io},
      {"pdf| ", error_device_io},
      {"pdf|exit 3", error_device_fault},
      {"pdf|no-such-command-anywhere", error_device_io},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print(c.destination, {E + "@", "Seite\r\n"}), c.error) << c.destination;
    file_close_all();
  }
  // A file that may not be written.
  const fs::path locked = dir / "fest.pdf";
  std::ofstream(locked) << "alt";
  fs::permissions(locked, fs::perms::owner_read);
  if (access(locked.c_str(), W_OK) != 0) {
    EXPECT_EQ(print("pdf:" + locked.string(), {E + "@", "Seite\r\n"}), error_device_io);
    EXPECT_EQ(read(locked), "alt");
  }
}
