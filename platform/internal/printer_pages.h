// The pages a printout would give on paper: an interpreter of the ESC/P byte stream of needle
// printers and the PCL byte stream of laser and ink printers that places every printed
// character on its sheet, as the printer would. No state of its own: bytes in, pages out.
#pragma once

#include <string_view>
#include <vector>

enum class PaperSize { a4, letter };
enum class PrinterFamily { needle, laser };

// One printed character, in points (1/72 inch) from the sheet's top left corner.
struct PrintedCharacter {
  double x = 0;         // the left edge of its cell
  double baseline = 0;  // its base line
  double width = 0;     // the cell's width: the printer's pitch at the time
  double size = 0;      // the type size: the height of the em
  char32_t code = 0;    // the glyph as a Unicode character
  bool bold = false;
  bool italic = false;
};

struct PrintedPage {
  double width = 0;  // the sheet, in points
  double height = 0;
  std::vector<PrintedCharacter> characters;
};

struct PrintedDocument {
  PrinterFamily family = PrinterFamily::needle;
  std::vector<PrintedPage> pages;
  // Control sequences that the interpreter does not carry out: passed over by their documented
  // length (a command letter not in the printer's command set by its two bytes), never printed.
  int skipped_sequences = 0;
};

// The sheet in points, portrait.
double paper_width(PaperSize paper);
double paper_height(PaperSize paper);

// The family the stream is written for, from its first control sequence: the ESC/P reset
// ESC "@" or the condensed-print bytes 15 and 18 say needle; the PCL reset ESC "E" or a
// parameterised PCL sequence (ESC "&", ESC "(" with a digit, ESC "*") say laser. A stream
// without either is printed as a needle printer would.
PrinterFamily printer_family_of(std::string_view bytes);

// The pages of one printout on sheets of `paper`. A page ends with a form feed (the PCL page
// eject too), when the printer's page length or the sheet is full, and at the end of the
// stream when something is printed on it. A line wider than the sheet moves the whole
// printout to the left, as far as the left margin it leaves, and is narrowed only beyond that,
// so that no character falls off the paper.
PrintedDocument printer_pages(std::string_view bytes, PaperSize paper);
