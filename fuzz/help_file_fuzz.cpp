// Fuzz target: any bytes as "ter.hlp", read in memory. The reader walks the directory, loads
// topics, reads and renders their lines. Nothing may read or write outside its buffers, whatever
// the file says, and a topic looked up by its number is the one the walk found. The help display
// over such a file is help_display_fuzz, a slower target.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "helpviewer/help_file.h"

namespace {

// A directory may promise 65536 topics; a few hundred show every path of the reader.
constexpr int topics_read = 300;

bool same_topic(const HelpTopic& a, const HelpTopic& b) {
  return a.title == b.title && a.record_offset == b.record_offset && a.line_count == b.line_count &&
         a.line_offsets == b.line_offsets && a.damaged == b.damaged;
}

void read_everything(std::string_view bytes) {
  HelpFile file;
  file.read = help_read_memory;
  file.context = &bytes;
  if (!help_open(file)) return;
  help_find_topic(file, "index", false);
  help_find_topic(file, "a", true);
  // One walk over the directory; looking each topic up by number would walk it again for each.
  HelpDirectoryWalk walk;
  HelpEntry entry;
  HelpTopic loaded;
  std::string data;
  HelpLine rendered;
  while (walk.topic < topics_read && help_next_entry(file, walk, entry)) {
    help_load_entry(file, entry, loaded);
    if (loaded.title.size() > static_cast<size_t>(file.page_width)) std::abort();
    if (loaded.line_offsets.size() != static_cast<size_t>(loaded.line_count) + 1) std::abort();
    for (int line = 0; line < loaded.line_count; ++line) {
      if (!help_read_line(file, loaded, line, data)) continue;
      help_render_line(data, file.page_width, file.highest_topic, rendered);
      if (rendered.cells.size() > static_cast<size_t>(file.page_width)) std::abort();
      for (const auto& link : rendered.links) {
        if (link.target > file.highest_topic) std::abort();
      }
    }
  }
  // The last topic walked to, looked up by its number, is the same topic.
  if (walk.topic > 0) {
    HelpTopic looked_up;
    if (!help_load_topic(file, walk.topic - 1, looked_up)) std::abort();
    if (!same_topic(looked_up, loaded)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_everything(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
