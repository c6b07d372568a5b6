// The help file's reader and writer over bytes. No state of its own.
#include "helpviewer/help_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/host_files.h"

#include "toolkit/text.h"

const std::string_view help_signature{"Hilfetexte fuer den Hilfebetrachter Ver 2.0\r\n\x07\x1a",
                                      47};

namespace {

// Reads exactly `count` bytes at `offset`. Offsets are summed in 64 bits by the callers, so a
// record offset near 4 GiB plus a line offset fails here instead of wrapping to the file's start.
bool read_exact(const HelpFile& file, uint64_t offset, unsigned char* out, size_t count) {
  if (file.read == nullptr || offset + count > UINT32_MAX) return false;
  return file.read(file.context, static_cast<uint32_t>(offset), out, count) == count;
}

uint32_t little_endian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void append_little_endian(std::string& out, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Walks the directory from entry 0; `visit` returns true to stop at the entry it was given.
// Returns the number of the entry it stopped at, or -1 when the walk ended without a stop.
template <typename Visit>
int walk_directory(const HelpFile& file, Visit visit) {
  HelpDirectoryWalk walk;
  // One entry for the whole walk: its name keeps the room of the longest one read.
  HelpEntry entry;
  while (help_next_entry(file, walk, entry)) {
    if (visit(walk.topic - 1, entry)) return walk.topic - 1;
  }
  return -1;
}

}  // namespace

size_t help_read_memory(void* context, uint32_t offset, unsigned char* out, size_t count) {
  const std::string_view& bytes = *static_cast<const std::string_view*>(context);
  if (offset >= bytes.size()) return 0;
  const size_t available = bytes.size() - offset;
  const size_t n = count < available ? count : available;
  std::memcpy(out, bytes.data() + offset, n);
  return n;
}

size_t help_read_stdio(void* context, uint32_t offset, unsigned char* out, size_t count) {
  std::FILE* stream = static_cast<std::FILE*>(context);
  if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return std::fread(out, 1, count, stream);
}

const char* help_fault_text(HelpFault fault) {
  static const char* const texts[] = {
      "ist in Ordnung",
      "fehlt",
      "ist nicht lesbar",
      "ist beschädigt oder keine Hilfedatei",
      "hat eine Seitenbreite, die nicht auf den Bildschirm passt",
  };
  return texts[fault <= help_fault_width ? fault : help_fault_damaged];
}

HelpFault help_check(HelpFile& file) {
  unsigned char header[help_header_size];
  if (!read_exact(file, 0, header, sizeof header)) return help_fault_damaged;
  if (std::memcmp(header, help_signature.data(), help_signature.size()) != 0) {
    return help_fault_damaged;
  }
  file.page_width = header[47];
  file.highest_topic = static_cast<int>(little_endian(header + 48, 2));
  if (file.page_width < help_min_width || file.page_width > help_max_width) return help_fault_width;
  return help_fault_none;
}

bool help_open(HelpFile& file) { return help_check(file) == help_fault_none; }

std::FILE* help_open_stream(const std::string& path, HelpFault& fault) {
  fault = help_fault_none;
  // A help file that is a pipe is no help file: it would hold the viewer in its open for ever.
  std::FILE* stream = host_open_stream(path);
  if (stream == nullptr) fault = errno == ENOENT ? help_fault_missing : help_fault_unreadable;
  return stream;
}

HelpFault help_check_stream(HelpFile& file, std::FILE* stream) {
  file.read = help_read_stdio;
  file.context = stream;
  const HelpFault fault = help_check(file);
  // A directory opens, but reading it fails.
  if (fault == help_fault_damaged && std::ferror(stream)) return help_fault_unreadable;
  return fault;
}

HelpFault help_file_fault(const std::string& path) {
  HelpFault fault = help_fault_none;
  std::FILE* stream = help_open_stream(path, fault);
  if (stream == nullptr) return fault;
  HelpFile file;
  fault = help_check_stream(file, stream);
  std::fclose(stream);
  return fault;
}

bool help_next_entry(const HelpFile& file, HelpDirectoryWalk& walk, HelpEntry& entry) {
  if (walk.topic > file.highest_topic) return false;
  unsigned char length = 0;
  if (!read_exact(file, walk.offset, &length, 1)) return false;
  unsigned char bytes[255 + 5];
  if (!read_exact(file, walk.offset + 1, bytes, length + 5u)) return false;
  entry.name.assign(reinterpret_cast<const char*>(bytes), length);
  entry.record_offset = little_endian(bytes + length, 4);
  entry.line_count = bytes[length + 4];
  walk.offset += length + 6u;
  ++walk.topic;
  return true;
}

bool help_entry(const HelpFile& file, int topic, HelpEntry& entry) {
  if (topic < 0 || topic > file.highest_topic) return false;
  return walk_directory(file, [&](int number, const HelpEntry& found) {
           if (number != topic) return false;
           entry = found;
           return true;
         }) == topic;
}

int help_find_topic(const HelpFile& file, const std::string& name, bool prefix) {
  std::string wanted = name;
  trim_right_in_place(wanted);
  if (wanted.empty()) return -1;
  // The directory's rule: a-z and ä ö ü in upper case, everything else as it is.
  wanted = upper_case(wanted);
  return walk_directory(file, [&](int, const HelpEntry& entry) {
    if (prefix) return entry.name.compare(0, wanted.size(), wanted) == 0;
    return entry.name == wanted;
  });
}

bool help_load_topic(const HelpFile& file, int topic, HelpTopic& loaded) {
  HelpEntry entry;
  if (!help_entry(file, topic, entry)) {
    loaded = HelpTopic{};
    return false;
  }
  help_load_entry(file, entry, loaded);
  return true;
}

void help_load_entry(const HelpFile& file, const HelpEntry& entry, HelpTopic& loaded) {
  // A fresh topic that keeps the room of the last one's line table.
  std::vector<uint32_t> line_offsets = std::move(loaded.line_offsets);
  line_offsets.clear();
  loaded = HelpTopic{};
  loaded.line_offsets = std::move(line_offsets);
  loaded.record_offset = entry.record_offset;
  unsigned char length = 0;
  unsigned char title[255];
  const uint64_t record = entry.record_offset;
  if (!read_exact(file, record, &length, 1) || !read_exact(file, record + 1, title, length)) {
    loaded.damaged = true;
    loaded.line_offsets.push_back(0);
    return;
  }
  // A title wider than the page shows as far as the page goes.
  loaded.title.assign(reinterpret_cast<const char*>(title),
                      length < file.page_width ? length : static_cast<size_t>(file.page_width));
  int lines = entry.line_count;
  if (lines > help_max_lines) {
    lines = help_max_lines;
    loaded.damaged = true;
  }
  uint32_t offset = length + 1u;
  loaded.line_offsets.push_back(offset);
  for (int line = 0; line < lines; ++line) {
    unsigned char m = 0;
    if (!read_exact(file, record + offset, &m, 1) || m > file.page_width + help_line_extra) {
      loaded.damaged = true;
      break;
    }
    offset += m + 1u;
    loaded.line_offsets.push_back(offset);
    loaded.line_count = line + 1;
  }
}

bool help_read_line(const HelpFile& file, const HelpTopic& topic, int line, std::string& data) {
  data.clear();
  if (line < 0 || line >= topic.line_count) return false;
  const uint64_t at = uint64_t{topic.record_offset} + topic.line_offsets[static_cast<size_t>(line)];
  unsigned char length = 0;
  unsigned char bytes[255];
  if (!read_exact(file, at, &length, 1) || !read_exact(file, at + 1, bytes, length)) {
    return false;
  }
  data.assign(reinterpret_cast<const char*>(bytes), length);
  return true;
}

void help_render_line(std::string_view data, int width, int highest_topic, HelpLine& line) {
  // The line starts empty but keeps the room of the last one rendered into it.
  line.cells.clear();
  line.links.clear();
  line.damaged = false;
  bool highlighted = false;
  // Tab stops count a link as its k + 4 bytes, not its k + 2 cells: `position` runs ahead of
  // the cell by two for every link, as the file's own layout counted.
  int position = 0;
  size_t i = 0;
  const auto put = [&](unsigned char character, HelpCellKind kind) {
    line.cells.push_back(HelpCell{character, kind});
  };
  const auto room = [&](int cells) { return static_cast<int>(line.cells.size()) + cells <= width; };
  while (i < data.size()) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == help_link_mark) {
      if (i + 1 >= data.size()) break;
      const int k = static_cast<unsigned char>(data[i + 1]);
      if (i + 4 + k > data.size()) break;
      const int target = static_cast<int>(
          little_endian(reinterpret_cast<const unsigned char*>(data.data() + i + 2 + k), 2));
      if (target > highest_topic || !room(k + 2)) break;
      put(' ', help_cell_text);
      line.links.push_back(HelpLink{static_cast<int>(line.cells.size()), k, target});
      for (int j = 0; j < k; ++j) put(static_cast<unsigned char>(data[i + 2 + j]), help_cell_link);
      put(' ', help_cell_text);
      position += k + 4;
      i += 4 + static_cast<size_t>(k);
      continue;
    }
    if (byte == help_tab) {
      const int fill = (position / 8 + 1) * 8 - position;
      if (!room(fill)) break;
      for (int j = 0; j < fill; ++j) put(' ', highlighted ? help_cell_highlight : help_cell_text);
      position += fill;
      ++i;
      continue;
    }
    if (!room(1)) break;
    if (byte == help_highlight_switch) {
      highlighted = !highlighted;
      put(' ', highlighted ? help_cell_highlight : help_cell_text);
    } else {
      put(byte, highlighted ? help_cell_highlight : help_cell_text);
    }
    ++position;
    ++i;
  }
  line.damaged = i < data.size();
}

std::string help_link_bytes(const std::string& text, int target) {
  std::string out;
  out += static_cast<char>(help_link_mark);
  out += static_cast<char>(text.size());
  out += text;
  append_little_endian(out, static_cast<uint32_t>(target), 2);
  return out;
}

std::string help_write_file(int page_width, const std::vector<HelpSourceTopic>& topics) {
  std::string out(help_signature);
  out += static_cast<char>(page_width);
  append_little_endian(out, static_cast<uint32_t>(topics.empty() ? 0 : topics.size() - 1), 2);
  size_t directory_size = 0;
  for (const auto& topic : topics) directory_size += upper_case(topic.name).size() + 6;
  uint32_t record = static_cast<uint32_t>(help_header_size + directory_size);
  std::string records;
  for (const auto& topic : topics) {
    const std::string name = upper_case(topic.name);
    out += static_cast<char>(name.size());
    out += name;
    append_little_endian(out, record + static_cast<uint32_t>(records.size()), 4);
    out += static_cast<char>(topic.lines.size());
    records += static_cast<char>(topic.title.size());
    records += topic.title;
    for (const auto& line : topic.lines) {
      records += static_cast<char>(line.size());
      records += line;
    }
  }
  return out + records;
}
