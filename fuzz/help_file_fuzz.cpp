// Fuzz target: any bytes as "ter.hlp", read in memory. The reader walks the directory, loads
// topics, reads and renders their lines. Nothing may read or write outside its buffers, whatever
// the file says. The help display over such a file is help_display_fuzz, a slower target.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "helpviewer/help_file.h"

namespace {

// A directory may promise 65536 topics; a few hundred show every path of the reader.
constexpr int topics_read = 300;

void read_everything(std::string_view bytes) {
  HelpFile file;
  file.read = help_read_memory;
  file.context = &bytes;
  if (!help_open(file)) return;
  help_find_topic(file, "index", false);
  help_find_topic(file, "a", true);
  for (int topic = 0; topic <= file.highest_topic && topic < topics_read; ++topic) {
    HelpTopic loaded;
    if (!help_load_topic(file, topic, loaded)) break;
    if (loaded.title.size() > static_cast<size_t>(file.page_width)) std::abort();
    for (int line = 0; line < loaded.line_count; ++line) {
      std::string data;
      if (!help_read_line(file, loaded, line, data)) continue;
      HelpLine rendered;
      help_render_line(data, file.page_width, file.highest_topic, rendered);
      if (rendered.cells.size() > static_cast<size_t>(file.page_width)) std::abort();
      for (const auto& link : rendered.links) {
        if (link.target > file.highest_topic) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_everything(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
