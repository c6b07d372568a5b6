// The PDF form of a printout: the pages of printer_pages.h drawn with cairo, in a
// monospace font that fontconfig finds, with the font's subset embedded. cairo and fontconfig
// are loaded at the first PDF, so that a program start never pays for them. State: the loaded
// libraries and the fonts, kept for the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/printer_pages.h"

// The font of the printouts: it has every character of code page 437.
inline constexpr const char* printer_pdf_font = "DejaVu Sans Mono";

struct PrinterPdf {
  bool ok = false;
  std::string error;  // why not, when not ok
  std::string pdf;
  std::string font;               // the family fontconfig found for the one asked for
  std::vector<char32_t> missing;  // the characters that font lacks, each once, in order
};

// Draws `document` as PDF, one PDF page per page, every character in the cell the printer gave
// it: the font is stretched to the cell's width, so that the columns of the printout keep their
// grid and line characters of neighbouring cells meet.
PrinterPdf printer_pdf(const PrintedDocument& document, const char* font_family = printer_pdf_font);

// The warning for the characters a printout's font lacks, naming each ("" when none).
std::string printer_pdf_warning(const PrinterPdf& result);

// The paper of the user's locale: letter where LC_PAPER (through LC_ALL, LC_PAPER, LANG) says
// so, A4 otherwise. A locale that is not installed is judged by its territory.
PaperSize printer_paper();
// The same for one locale name ("en_US.UTF-8"), by its territory alone.
PaperSize paper_of_locale_name(std::string_view name);
