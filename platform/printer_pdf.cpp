// PDF pages with cairo's PDF surface and a font that fontconfig finds. Only the headers are used
// at build time: the libraries are opened at the first PDF (as the speaker opens ALSA), since
// loading cairo with its dependencies would cost every start of the programs. State: the
// functions found and the font faces, for the rest of the run.
#include "platform/internal/printer_pdf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/cp437.h"
#include "platform/shared_library.h"

namespace {

// Turns a laid-out document into PDF bytes in memory, names the characters its font lacks and
// works out the paper size from the locale. printer_pdf is the main path: it needs load_libraries
// to have succeeded before anything goes through the function table, then fetches a regular and a
// bold face, measures each once and draws the pages run by run into a string that cairo fills
// through a callback. Faces, their advances and their glyph numbers stay cached between documents.
// The paper functions at the end use neither cairo nor that state.
struct Functions {
  decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream;
  decltype(&cairo_pdf_surface_set_size) pdf_surface_set_size;
  decltype(&cairo_pdf_surface_set_metadata) pdf_surface_set_metadata;
  decltype(&cairo_surface_finish) surface_finish;
  decltype(&cairo_surface_status) surface_status;
  decltype(&cairo_surface_destroy) surface_destroy;
  decltype(&cairo_create) create;
  decltype(&cairo_destroy) destroy;
  decltype(&cairo_status) status;
  decltype(&cairo_status_to_string) status_to_string;
  decltype(&cairo_show_page) show_page;
  decltype(&cairo_set_source_rgb) set_source_rgb;
  decltype(&cairo_set_font_face) set_font_face;
  decltype(&cairo_set_font_matrix) set_font_matrix;
  decltype(&cairo_get_scaled_font) get_scaled_font;
  decltype(&cairo_scaled_font_text_to_glyphs) scaled_font_text_to_glyphs;
  decltype(&cairo_scaled_font_glyph_extents) scaled_font_glyph_extents;
  decltype(&cairo_glyph_free) glyph_free;
  decltype(&cairo_show_text_glyphs) show_text_glyphs;
  decltype(&cairo_ft_font_face_create_for_pattern) ft_font_face_create_for_pattern;
  decltype(&FcNameParse) name_parse;
  decltype(&FcConfigSubstitute) config_substitute;
  decltype(&FcDefaultSubstitute) default_substitute;
  decltype(&FcFontMatch) font_match;
  decltype(&FcPatternGetString) pattern_get_string;
  decltype(&FcPatternDestroy) pattern_destroy;
};

Functions f;
int loaded = 0;  // 0 not tried, 1 loaded, -1 failed

bool load_libraries() {
  if (loaded != 0) return loaded > 0;
  // Marked as failed before the first attempt, so every early return below leaves that verdict
  // standing and later calls answer false without opening the libraries again.
  loaded = -1;
  void* cairo = host_open_library("libcairo.so.2");
  void* fontconfig = host_open_library("libfontconfig.so.1");
  if (cairo == nullptr || fontconfig == nullptr) return false;
  // The chain stops at the first function that isn't found, which leaves the rest of the table
  // null. Nothing in f may be called unless this function returned true.
  const bool found =
      host_library_function(cairo, "cairo_pdf_surface_create_for_stream",
                            f.pdf_surface_create_for_stream) &&
      host_library_function(cairo, "cairo_pdf_surface_set_size", f.pdf_surface_set_size) &&
      host_library_function(cairo, "cairo_pdf_surface_set_metadata", f.pdf_surface_set_metadata) &&
      host_library_function(cairo, "cairo_surface_finish", f.surface_finish) &&
      host_library_function(cairo, "cairo_surface_status", f.surface_status) &&
      host_library_function(cairo, "cairo_surface_destroy", f.surface_destroy) &&
      host_library_function(cairo, "cairo_create", f.create) &&
      host_library_function(cairo, "cairo_destroy", f.destroy) &&
      host_library_function(cairo, "cairo_status", f.status) &&
      host_library_function(cairo, "cairo_status_to_string", f.status_to_string) &&
      host_library_function(cairo, "cairo_show_page", f.show_page) &&
      host_library_function(cairo, "cairo_set_source_rgb", f.set_source_rgb) &&
      host_library_function(cairo, "cairo_set_font_face", f.set_font_face) &&
      host_library_function(cairo, "cairo_set_font_matrix", f.set_font_matrix) &&
      host_library_function(cairo, "cairo_get_scaled_font", f.get_scaled_font) &&
      host_library_function(cairo, "cairo_scaled_font_text_to_glyphs",
                            f.scaled_font_text_to_glyphs) &&
      host_library_function(cairo, "cairo_scaled_font_glyph_extents",
                            f.scaled_font_glyph_extents) &&
      host_library_function(cairo, "cairo_glyph_free", f.glyph_free) &&
      host_library_function(cairo, "cairo_show_text_glyphs", f.show_text_glyphs) &&
      host_library_function(cairo, "cairo_ft_font_face_create_for_pattern",
                            f.ft_font_face_create_for_pattern) &&
      host_library_function(fontconfig, "FcNameParse", f.name_parse) &&
      host_library_function(fontconfig, "FcConfigSubstitute", f.config_substitute) &&
      host_library_function(fontconfig, "FcDefaultSubstitute", f.default_substitute) &&
      host_library_function(fontconfig, "FcFontMatch", f.font_match) &&
      host_library_function(fontconfig, "FcPatternGetString", f.pattern_get_string) &&
      host_library_function(fontconfig, "FcPatternDestroy", f.pattern_destroy);
  if (found) loaded = 1;
  return found;
}

// One face of the font (regular or bold) with what is known of its glyphs.
struct Face {
  // Null in a cached entry means that the search for this family and weight failed.
  cairo_font_face_t* face = nullptr;
  std::string family;
  double advance = 0.6;  // the advance of its glyphs, in ems
  // Set once printer_pdf has measured the advance, so that later documents reuse it.
  bool measured = false;
  // Glyph numbers by character, including 0 for characters the font lacks. They depend on the font
  // and not on its size, so one table serves every scale.
  std::map<char32_t, unsigned long> glyphs;
};

// The faces found so far, by family and weight, for the run.
std::map<std::pair<std::string, bool>, Face> faces;

// Looks a face up by family and weight and asks fontconfig only the first time. Returned pointers
// stay valid while further faces are added, because std::map doesn't move its elements;
// printer_pdf relies on this when it holds the regular and the bold face together.
Face* find_face(const char* family, bool bold) {
  const auto key = std::make_pair(std::string(family), bold);
  const auto known = faces.find(key);
  if (known != faces.end()) return known->second.face != nullptr ? &known->second : nullptr;
  // The entry exists before the search begins. If a step below returns early, its null face
  // remains and answers the next request without another search.
  Face& face = faces[key];
  const std::string name = std::string(family) + (bold ? ":weight=bold" : ":weight=regular");
  FcPattern* pattern = f.name_parse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) return nullptr;
  // FcFontMatch expects both substitutions to have been applied to the pattern: first the
  // configuration's rules (null means the current configuration), then the defaults for whatever
  // is still unset.
  f.config_substitute(nullptr, pattern, FcMatchPattern);
  f.default_substitute(pattern);
  FcResult result = FcResultNoMatch;
  // This yields the closest font, not necessarily the family asked for, which is why the family
  // actually found is recorded below.
  FcPattern* match = f.font_match(nullptr, pattern, &result);
  f.pattern_destroy(pattern);
  if (match == nullptr) return nullptr;
  FcChar8* found = nullptr;
  // The string belongs to the matched pattern, so it is copied before the pattern is destroyed.
  if (f.pattern_get_string(match, FC_FAMILY, 0, &found) == FcResultMatch && found != nullptr) {
    face.family = reinterpret_cast<const char*>(found);
  }
  face.face = f.ft_font_face_create_for_pattern(match);
  f.pattern_destroy(match);
  return &face;
}

// The glyph of a character in the scaled font of the moment; 0 (the font's "missing" glyph)
// when the font lacks it.
unsigned long glyph_of(Face& face, cairo_scaled_font_t* scaled, char32_t code) {
  const auto known = face.glyphs.find(code);
  if (known != face.glyphs.end()) return known->second;
  std::string utf8;
  append_utf8(utf8, code);
  // With a null array on entry cairo allocates the glyphs itself, hence the glyph_free below.
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  unsigned long index = 0;
  // Only a one-to-one result counts. A conversion that fails, or that gives several glyphs for the
  // character, leaves the index at 0, and that answer is cached too.
  if (f.scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                   &glyphs, &count, nullptr, nullptr,
                                   nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1) {
    index = glyphs[0].index;
  }
  if (glyphs != nullptr) f.glyph_free(glyphs);
  face.glyphs[code] = index;
  return index;
}

// Cairo's write callback; the closure is the result's pdf string. Cairo may hold data back until
// the surface is finished, so the string is complete only after surface_finish.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The em advance of a face's glyphs, from its "M" at a size of 1000.
double measure_advance(cairo_t* cr, Face& face) {
  cairo_matrix_t m{1000, 0, 0, 1000, 0, 0};
  f.set_font_face(cr, face.face);
  f.set_font_matrix(cr, &m);
  cairo_scaled_font_t* scaled = f.get_scaled_font(cr);
  const unsigned long index = glyph_of(face, scaled, U'M');
  cairo_glyph_t glyph{index, 0, 0};
  cairo_text_extents_t extents{};
  f.scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
  return extents.x_advance > 0 ? extents.x_advance / 1000 : 0.6;
}

// A run of characters drawn with one scaled font: same line, cell width, size and style.
bool same_run(const PrintedCharacter& a, const PrintedCharacter& b) {
  return a.baseline == b.baseline && a.width == b.width && a.size == b.size && a.bold == b.bold &&
         a.italic == b.italic;
}

}  // namespace

// ok becomes true only at the very end; every earlier return carries an error text and no PDF
// data.
PrinterPdf printer_pdf(const PrintedDocument& document, const char* font_family) {
  PrinterPdf result;
  if (!load_libraries()) {
    result.error = "cairo oder fontconfig fehlt (Debian-Pakete libcairo2, fontconfig)";
    return result;
  }
  Face* regular = find_face(font_family, false);
  Face* bold = find_face(font_family, true);
  if (regular == nullptr || bold == nullptr) {
    result.error = std::string("keine Schrift für \"") + font_family + "\"";
    return result;
  }
  result.font = regular->family;
  // Cairo wants a size when the surface is created. The first page supplies it, or A4 if there are
  // no pages; each page then sets its own.
  const double first_width =
      document.pages.empty() ? paper_width(PaperSize::a4) : document.pages.front().width;
  const double first_height =
      document.pages.empty() ? paper_height(PaperSize::a4) : document.pages.front().height;
  cairo_surface_t* surface =
      f.pdf_surface_create_for_stream(append_to_string, &result.pdf, first_width, first_height);
  f.pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Zeitplanordnerei");
  cairo_t* cr = f.create(surface);
  for (Face* face : {regular, bold}) {
    if (!face->measured) face->advance = measure_advance(cr, *face);
    face->measured = true;
  }
  f.set_source_rgb(cr, 0, 0, 0);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
  for (const PrintedPage& page : document.pages) {
    // The size has to be set before anything is drawn on the page.
    f.pdf_surface_set_size(surface, page.width, page.height);
    const std::vector<PrintedCharacter>& chars = page.characters;
    for (size_t start = 0; start < chars.size();) {
      // A run holds at least one character, so the outer loop always advances.
      size_t end = start + 1;
      while (end < chars.size() && same_run(chars[start], chars[end])) ++end;
      const PrintedCharacter& first = chars[start];
      Face& face = first.bold ? *bold : *regular;
      // The font stretched or narrowed to the cell; italics slanted, as the needle printers
      // slant their letters.
      const double x_scale = first.width / face.advance;
      // The third value shifts x in proportion to y. As y grows downwards, the negative factor
      // leans the tops to the right: at size 10 it is -2, and a point 0.7 em above the baseline (y
      // = -0.7) moves right by 1.4. The first value fits the cell: width 7.2 with advance 0.6
      // gives 12, width 4.32 gives 7.2.
      cairo_matrix_t m{x_scale, 0, first.italic ? -0.2 * first.size : 0.0, first.size, 0, 0};
      f.set_font_face(cr, face.face);
      f.set_font_matrix(cr, &m);
      // Borrowed from the context, so it isn't released here; it is used only until the next run
      // sets another font.
      cairo_scaled_font_t* scaled = f.get_scaled_font(cr);
      glyphs.clear();
      clusters.clear();
      utf8.clear();
      for (size_t k = start; k < end; ++k) {
        const PrintedCharacter& c = chars[k];
        const unsigned long index = glyph_of(face, scaled, c.code);
        // Glyph 0 is still drawn, as the font's own mark for a missing character. The list names
        // each such character once, in order of first appearance.
        if (index == 0) {
          bool named = false;
          for (char32_t m_code : result.missing) named = named || m_code == c.code;
          if (!named) result.missing.push_back(c.code);
        }
        glyphs.push_back(cairo_glyph_t{index, c.x, c.baseline});
        const size_t before = utf8.size();
        append_utf8(utf8, c.code);
        // Ties the character's UTF-8 bytes to its single glyph, so that text can be searched and
        // copied in the PDF: "é" gives 2 bytes and 1 glyph. The clusters together must cover
        // exactly all bytes and glyphs of the run, or cairo reports an error.
        clusters.push_back(cairo_text_cluster_t{static_cast<int>(utf8.size() - before), 1});
      }
      f.show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                         static_cast<int>(glyphs.size()), clusters.data(),
                         static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
      start = end;
    }
    f.show_page(cr);
  }
  // Cairo's errors stick to the context, so one check here covers all the drawing above. It must
  // be read before the context is destroyed, and the surface's status only after finishing, which
  // writes the rest of the file.
  const cairo_status_t drawn = f.status(cr);
  f.destroy(cr);
  f.surface_finish(surface);
  const cairo_status_t finished = f.surface_status(surface);
  f.surface_destroy(surface);
  if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
    result.error = f.status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished);
    result.pdf.clear();
    return result;
  }
  result.ok = true;
  return result;
}

// Empty when nothing is missing. Otherwise each character follows as number and sign, é for
// instance as U+00E9 "é"; numbers below four digits are padded with zeros.
std::string printer_pdf_warning(const PrinterPdf& result) {
  if (result.missing.empty()) return {};
  std::string text = "Die Schrift " + result.font + " hat " +
                     (result.missing.size() == 1 ? "dieses Zeichen" : "diese Zeichen") + " nicht:";
  for (char32_t code : result.missing) {
    char number[16];
    std::snprintf(number, sizeof number, " U+%04X ", static_cast<unsigned>(code));
    text += number;
    text += "\"";
    append_utf8(text, code);
    text += "\"";
  }
  return text;
}

// Reads the two letters after the first underscore: "en_US.UTF-8" gives "US" and so letter. A name
// without an underscore, such as "C", or with nothing after it means A4.
PaperSize paper_of_locale_name(std::string_view name) {
  // The territories whose locales give letter paper (glibc's LC_PAPER tables).
  static const char* const letter_territories[] = {"US", "CA", "MX", "CL", "CO", "VE", "CR",
                                                   "GT", "NI", "PA", "PH", "PR", "SV", "BO"};
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return PaperSize::a4;
  const std::string_view territory = name.substr(underscore + 1, 2);
  for (const char* t : letter_territories) {
    if (territory == t) return PaperSize::letter;
  }
  return PaperSize::a4;
}

PaperSize printer_paper() {
  const char* name = nullptr;
  // The usual precedence of locale variables: the first that is set and not empty decides.
  for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) {
      name = value;
      break;
    }
  }
  if (name == nullptr) return PaperSize::a4;
  locale_t locale = newlocale(LC_PAPER_MASK, name, static_cast<locale_t>(nullptr));
  // The locale may not be installed on this machine; then its name alone decides.
  if (locale == static_cast<locale_t>(nullptr)) return paper_of_locale_name(name);
  // glibc gives the paper's width in millimetres as the value of the item itself.
  const auto width_mm =
      static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
  freelocale(locale);
  // Letter paper is 216 mm wide and A4 210 mm; any other width counts as A4.
  return width_mm == 216 ? PaperSize::letter : PaperSize::a4;
}
