// The delivered help file against the main menu: every item, as its pull-down prints it, leads to
// its own topic by the viewer's search, and a viewer that cannot show its file is reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "helpviewer/help_file.h"
#include "platform/cp437.h"
#include "shell/main_loop.h"
#include "toolkit/text.h"

namespace {

// The item's name as printed, without the function key at its end ("Speichern Datei  F4").
std::string item_name(std::string item) {
  const size_t key = item.rfind(" F");
  if (key != std::string::npos && key + 2 < item.size() &&
      item.find_first_not_of("0123456789", key + 2) == std::string::npos) {
    item.erase(key);
  }
  while (!item.empty() && item.back() == ' ') item.pop_back();
  return item;
}

TEST(HelpTopics, EveryMenuItemFindsItsTopicByExactNameAndByItsBeginning) {
  const std::string path = std::string(VUREDE_BINARY_DIR) + "/programs/ter.hlp";
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
  ASSERT_TRUE(stream) << path;
  HelpFile file;
  file.read = help_read_stdio;
  file.context = stream.get();
  ASSERT_TRUE(help_open(file));
  int items = 0;
  for (const std::string& pulldown : pulldowns()) {
    size_t start = 0;
    for (size_t end = pulldown.find('#'); end != std::string::npos;
         start = end + 1, end = pulldown.find('#', start)) {
      const std::string item = pulldown.substr(start, end - start);
      if (item == "-") continue;
      ++items;
      const std::string name = item_name(item);
      const std::string shown = utf8_from_cp437(name);
      // The search field takes what the user types: the name as printed, in any case.
      for (const std::string& typed : {name, lower_case(name)}) {
        const int exact = help_find_topic(file, typed, false);
        const int prefix = help_find_topic(file, typed, true);
        ASSERT_GE(exact, 0) << "Space, \"" << utf8_from_cp437(typed) << "\": nothing found";
        EXPECT_EQ(prefix, exact) << "\"" << shown << "\" typed finds another topic first";
        HelpTopic topic;
        ASSERT_TRUE(help_load_topic(file, exact, topic));
        EXPECT_NE(topic.title.find(name), std::string::npos)
            << "\"" << shown << "\" leads to \"" << utf8_from_cp437(topic.title) << "\"";
      }
    }
  }
  EXPECT_EQ(items, 25);
}

}  // namespace
