// The help file "ter.hlp": its byte layout, read through a byte source at offsets (the file is
// never loaded whole), and written from topics for the help compiler. No state: every read goes
// through the HelpFile record the caller holds. Nothing read is trusted: each read says whether
// the bytes it needed were there and made sense.
//
// Layout (numbers little-endian, texts CP437):
//   0  47 bytes signature    47  W, the page width    48  H (2 bytes), the highest topic number
//   50 directory of H + 1 entries: L, L bytes of upper-case name, record offset (4), line count n
//   record: T, T bytes of title, then n lines of a length byte m and m bytes of line data
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The 47 bytes every help file begins with.
extern const std::string_view help_signature;

inline constexpr size_t help_header_size = 50;
// Lines of one topic: the table of line offsets holds n + 1 entries of 250.
inline constexpr int help_max_lines = 249;
// A line's data may hold this much more than its W cells (link bytes that show no cell).
inline constexpr int help_line_extra = 20;
// The page widths whose window, buttons and search field fit the 80-column screen.
inline constexpr int help_min_width = 36;
inline constexpr int help_max_width = 75;

// Bytes with a meaning in line data.
inline constexpr unsigned char help_link_mark = 0;
inline constexpr unsigned char help_tab = 9;
inline constexpr unsigned char help_highlight_switch = 126;

// Reads up to `count` bytes at `offset` into `out`; returns how many it read.
using HelpReadFunction = size_t (*)(void* context, uint32_t offset, unsigned char* out,
                                    size_t count);

struct HelpFile {
  HelpReadFunction read = nullptr;
  void* context = nullptr;
  int page_width = 0;     // W
  int highest_topic = 0;  // H
};

struct HelpEntry {
  std::string name;  // upper case, as stored
  uint32_t record_offset = 0;
  int line_count = 0;  // n as stored
};

struct HelpTopic {
  std::string title;  // at most W characters (a longer title is cut)
  uint32_t record_offset = 0;
  int line_count = 0;  // the lines that can be shown: up to the first damaged one
  // line_count + 1 offsets of the lines from the record start (the last one ends the last line).
  std::vector<uint32_t> line_offsets;
  bool damaged = false;  // the record held less than its entry promised
};

// A source over bytes in memory (tests, the fuzzer); `context` points to a std::string_view.
size_t help_read_memory(void* context, uint32_t offset, unsigned char* out, size_t count);

// A source over an open std::FILE (the viewer); `context` is the FILE*.
size_t help_read_stdio(void* context, uint32_t offset, unsigned char* out, size_t count);

// Why a help file cannot be shown.
enum HelpFault : unsigned char {
  help_fault_none,
  help_fault_missing,     // no file of that name
  help_fault_unreadable,  // there, but it cannot be opened for reading
  help_fault_damaged,     // a short header or a wrong signature
  help_fault_width,       // a page width outside help_min_width to help_max_width
};

// What is wrong with a help file, in words that follow "Die Hilfedatei NAME" (UTF-8): "fehlt".
const char* help_fault_text(HelpFault fault);

// Checks the signature and reads W and H; help_fault_damaged or help_fault_width when the file
// cannot be shown.
HelpFault help_check(HelpFile& file);
// help_check without the reason: false for a wrong signature, a short header or a page width
// outside help_min_width to help_max_width.
bool help_open(HelpFile& file);

// Opens the help file at the host path `path` for reading; nullptr with help_fault_missing or
// help_fault_unreadable (a pipe, a missing right) when it cannot.
std::FILE* help_open_stream(const std::string& path, HelpFault& fault);

// help_check over an open stream, which `file` is set to read; a stream that fails to read is
// help_fault_unreadable.
HelpFault help_check_stream(HelpFile& file, std::FILE* stream);

// Whether the file at the host path `path` can be shown: opened and checked as the viewer does.
HelpFault help_file_fault(const std::string& path);

// Directory entry `topic` (0 to H). False when the number is outside or the directory breaks off.
// Each call walks the directory from entry 0; a reader of every entry walks it once with
// help_next_entry.
bool help_entry(const HelpFile& file, int topic, HelpEntry& entry);

// A place in the directory: the entry a walk reads next.
struct HelpDirectoryWalk {
  int topic = 0;
  uint64_t offset = help_header_size;
};
// Reads the entry at `walk` into `entry` and moves past it. False after entry H or where the
// directory breaks off.
bool help_next_entry(const HelpFile& file, HelpDirectoryWalk& walk, HelpEntry& entry);

// The topic number of `name` (cut of trailing blanks, put into upper case by the directory's
// rule), the name equal (`prefix` false) or beginning with it (`prefix` true); the first match
// wins. -1 when none matches or the text is empty.
int help_find_topic(const HelpFile& file, const std::string& name, bool prefix);

// Loads the title and the line-offset table of `topic`. A record that breaks off, a line longer
// than W + 20 or more than 249 lines leave the topic with the lines before the damage. False only
// when the directory entry cannot be read.
bool help_load_topic(const HelpFile& file, int topic, HelpTopic& loaded);
// Loads the topic of directory entry `entry` as help_load_topic does, without looking it up.
void help_load_entry(const HelpFile& file, const HelpEntry& entry, HelpTopic& loaded);

// The data of line `line` (0 to line_count - 1). False when the bytes are not there.
bool help_read_line(const HelpFile& file, const HelpTopic& topic, int line, std::string& data);

// How a rendered cell is drawn.
enum HelpCellKind : unsigned char { help_cell_text, help_cell_highlight, help_cell_link };

struct HelpCell {
  unsigned char character = ' ';
  HelpCellKind kind = help_cell_text;
};

struct HelpLink {
  int cell = 0;    // the first cell of the link text, from 0
  int length = 0;  // k
  int target = 0;  // topic number
};

struct HelpLine {
  std::vector<HelpCell> cells;  // at most W
  std::vector<HelpLink> links;
  bool damaged = false;  // the line broke a rule; `cells` holds what came before
};

// Renders line data into at most `width` cells: characters, highlight switches as one blank in
// the attribute after the switch, tabs to the next stop of 8 (a link counting its k + 4 bytes),
// links as a blank, the link text and a blank. Rendering stops before an item that would pass
// `width`, a link that breaks off, or one whose target lies beyond `highest_topic`.
void help_render_line(std::string_view data, int width, int highest_topic, HelpLine& line);

// One topic to be written.
struct HelpSourceTopic {
  std::string name;                // any case; stored in upper case
  std::string title;               // CP437
  std::vector<std::string> lines;  // line data, links already carrying their topic numbers
};

// The line data of a link: 0, k, the text and the target.
std::string help_link_bytes(const std::string& text, int target);

// The whole file for page width W and the topics in directory order. The caller has checked the
// rules of the format (the help compiler does); this only lays out the bytes.
std::string help_write_file(int page_width, const std::vector<HelpSourceTopic>& topics);
