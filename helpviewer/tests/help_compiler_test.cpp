// The help compiler: a sound source read back through the reader, each broken rule reported
// with its file and line, and the delivered help texts compiled as the build compiles them.
#include "helpviewer/help_compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "helpviewer/help_file.h"
#include "platform/cp437.h"

namespace {

// A compiled help file held in memory with the reader set over it. The parts refer to each other:
// `file.context` points to `view`, and `view` into `bytes`, so an Opened has to stay where it was
// filled. A copy's context would still point to the `view` of the first object. For this reason
// the helpers take it by reference.
struct Opened {
  std::string bytes;
  std::string_view view;
  HelpFile file;
};

// `bytes` has to be in its final place before `view` is taken from it. Only the source is set
// here; `page_width` and `highest_topic` stay 0 until the caller runs help_open.
void open_bytes(Opened& opened, std::string bytes) {
  opened.bytes = std::move(bytes);
  opened.view = opened.bytes;
  opened.file.read = help_read_memory;
  opened.file.context = &opened.view;
}

// Loads the topic anew on every call, so a test can ask for lines in any order. The checks are
// EXPECT because googletest's ASSERT macros need a function that returns void.
std::string line_of(const Opened& opened, int topic_number, int line) {
  HelpTopic topic;
  EXPECT_TRUE(help_load_topic(opened.file, topic_number, topic));
  std::string data;
  EXPECT_TRUE(help_read_line(opened.file, topic, line, data));
  return data;
}

TEST(HelpCompilerTest, ASoundSourceReadsBack) {
  // Topic `index` links to topics that are defined only in the second source, so names can be
  // resolved only after every source is read. `{Über}` has no `|` and serves as both text and
  // target, and `{{x}}` stands for literal braces.
  const std::string source =
      "# Kommentar\n"
      "@topic index\n"
      "@title Inhalt\n"
      "Siehe {die Uhr|uhr} und {Über}.\n"
      "~wichtig~\tweiter {{x}}\n"
      "\n"
      "\n";
  // Line ends are mixed on purpose: a carriage return kept in the name `uhr` would stop the link
  // in the first source from finding it. The topic has a title and no text, which is allowed and
  // gives 0 lines.
  const std::string second =
      "@topic uhr\r\n"
      "@title Die Uhr\r\n"
      "@topic Über\n"
      "@title Über\n"
      "zurück: {index}\n";
  std::string bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(help_compile({{"a.txt", source}, {"b.txt", second}}, 40, bytes, errors))
      << (errors.empty() ? "" : errors[0]);
  Opened opened;
  open_bytes(opened, bytes);
  ASSERT_TRUE(help_open(opened.file));
  EXPECT_EQ(opened.file.page_width, 40);
  EXPECT_EQ(opened.file.highest_topic, 2);
  // The directory stores names in upper case and CP437, so the lower-case search text is converted
  // to CP437 first and must still match `Über`, the third topic, number 2.
  EXPECT_EQ(help_find_topic(opened.file, cp437("über"), false), 2);
  HelpTopic topic;
  ASSERT_TRUE(help_load_topic(opened.file, 0, topic));
  EXPECT_EQ(topic.title, "Inhalt");
  EXPECT_EQ(topic.line_count, 2) << "blank lines at the end are dropped";
  EXPECT_EQ(line_of(opened, 0, 0), "Siehe " + help_link_bytes("die Uhr", 1) + " und " +
                                       help_link_bytes(cp437("Über"), 2) + ".");
  EXPECT_EQ(line_of(opened, 0, 1), "~wichtig~\tweiter {x}");
  ASSERT_TRUE(help_load_topic(opened.file, 1, topic));
  EXPECT_EQ(topic.line_count, 0);
  EXPECT_EQ(line_of(opened, 2, 0), cp437("zurück: ") + help_link_bytes("index", 0));
}

TEST(HelpCompilerTest, EveryBrokenRuleNamesItsLine) {
  const std::string head = "@topic index\n@title Inhalt\n";
  std::string many_lines = head;
  for (int i = 0; i < 250; ++i) many_lines += "z\n";
  struct Case {
    const char* what;
    std::string source;
    std::string message;  // the start of the first message
  };
  // The widths are chosen to miss the limit by one cell. After 33 characters a tab runs to the
  // stop at 40 and `x` is cell 41; the link `abcdef` shows 6 + 2 blanks, also 41. In the last case
  // 13 links show 13 * 3 = 39 cells, which fit, but take 13 * 5 = 65 bytes against 40 + 20, so
  // only the byte rule can report it.
  const Case cases[] = {
      {"a line wider than the page", head + std::string(41, 'x') + "\n",
       "s.txt:3: line shows 41 cells, more than the page width 40"},
      {"a tab that carries the line past the page", head + std::string(33, 'x') + "\tx\n",
       "s.txt:3: line shows 41 cells"},
      {"a link whose blanks carry it past the page",
       head + std::string(33, 'x') + "{abcdef|index}\n", "s.txt:3: line shows 41 cells"},
      {"more than 249 lines", many_lines, "s.txt:252: topic \"index\" has more than 249 lines"},
      {"a name twice, in another case", head + "@topic INDEX\n@title Noch einmal\n",
       "s.txt:3: topic \"INDEX\" is already defined at s.txt:1"},
      {"a link to no topic", head + "siehe {Uhr|uhr}\n",
       "s.txt:3: link to the unknown topic \"uhr\""},
      {"a link never closed", head + "siehe {Uhr|index\n",
       "s.txt:3: a link opened with \"{\" is not closed"},
      {"a link without a target", head + "siehe {Uhr|}\n", "s.txt:3: a link names no topic"},
      {"a title wider than the page", "@topic index\n@title " + std::string(41, 'T') + "\n",
       "s.txt:1: title of 41 characters is wider than the page width 40"},
      {"no title", "@topic index\nText\n", "s.txt:1: topic without \"@title\""},
      {"two titles", head + "@title Zwei\n", "s.txt:3: a second \"@title\""},
      {"the index not first", "@topic uhr\n@title Uhr\n@topic index\n@title Inhalt\n",
       "s.txt:1: the first topic must be \"index\""},
      {"text before any topic", "Vorwort\n" + head, "s.txt:1: text before the first \"@topic\""},
      {"a topic without a name", "@topic\n", "s.txt:1: \"@topic\" needs a name"},
      {"an unknown command", head + "@titel Uhr\n", "s.txt:3: unknown line \"@titel Uhr\""},
      {"an odd number of highlight switches", head + "~wichtig~ und ~auch\n",
       "s.txt:3: an odd number of \"~\" leaves the highlight on"},
      {"a tilde meant as the character", head + "Tasten @, | und ~ nicht\n",
       "s.txt:3: an odd number of \"~\""},
      {"a character without a CP437 code", head + "Preis in \xE2\x82\xAC\n",
       "s.txt:3: the character U+20AC has no code in code page 437"},
      {"too many bytes for the line buffer",
       head + "{a|index}{a|index}{a|index}{a|index}{a|index}{a|index}{a|index}{a|index}"
              "{a|index}{a|index}{a|index}{a|index}{a|index}\n",
       "s.txt:3: line takes 65 bytes, more than 60"},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that the check for empty output shows that a failed compile clears it.
    std::string bytes = "left over";
    std::vector<std::string> errors;
    EXPECT_FALSE(help_compile({{"s.txt", c.source}}, 40, bytes, errors)) << c.what;
    ASSERT_FALSE(errors.empty()) << c.what;
    // Only the start of the first message is compared, so a case may leave out the end of its
    // text; further messages are not looked at.
    EXPECT_EQ(errors[0].substr(0, c.message.size()), c.message) << c.what << ": " << errors[0];
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
  std::string bytes;
  std::vector<std::string> errors;
  // 76 is one more than help_max_width.
  EXPECT_FALSE(help_compile({{"s.txt", head}}, 76, bytes, errors));
  EXPECT_FALSE(help_compile({{"s.txt", "# nichts\n"}}, 40, bytes, errors));
  // Comparing the whole vector also shows that nothing the width call may have put into it is
  // still there.
  EXPECT_EQ(errors, std::vector<std::string>{"no topic in the sources"});
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode hands the compiler the bytes as they are stored, line ends included. A file that
  // cannot be opened gives an empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The delivered help texts compiled as the build compiles them.
void compile_delivered(Opened& delivered) {
  // An ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
  // well.
  std::vector<std::filesystem::path> paths;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(VUREDE_SOURCE_DIR) + "/helpviewer/texts")) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  // A directory is listed in no fixed order, while topic numbers follow the order of the sources
  // and `index` has to come first.
  std::sort(paths.begin(), paths.end());
  ASSERT_FALSE(paths.empty());
  std::vector<HelpSourceFile> sources;
  for (const auto& path : paths) sources.push_back({path.filename().string(), read_file(path)});
  std::string bytes;
  std::vector<std::string> errors;
  ASSERT_TRUE(help_compile(sources, help_default_width, bytes, errors))
      << (errors.empty() ? "" : errors[0]);
  open_bytes(delivered, bytes);
  ASSERT_TRUE(help_open(delivered.file));
}

TEST(HelpCompilerTest, TheDeliveredTextsCompileAndEveryTopicIsReached) {
  Opened delivered;
  ASSERT_NO_FATAL_FAILURE(compile_delivered(delivered));
  EXPECT_EQ(help_find_topic(delivered.file, "index", false), 0);
  // Every topic can be reached from the index by links.
  std::set<int> reached{0};
  std::vector<int> queue{0};
  while (!queue.empty()) {
    const int number = queue.back();
    queue.pop_back();
    HelpTopic topic;
    ASSERT_TRUE(help_load_topic(delivered.file, number, topic));
    // A damaged topic holds only the lines before the damage, so links after it would be missed
    // and their targets wrongly reported as unreachable.
    EXPECT_FALSE(topic.damaged);
    for (int line = 0; line < topic.line_count; ++line) {
      std::string data;
      ASSERT_TRUE(help_read_line(delivered.file, topic, line, data));
      HelpLine rendered;
      help_render_line(data, delivered.file.page_width, delivered.file.highest_topic, rendered);
      EXPECT_FALSE(rendered.damaged);
      for (const auto& link : rendered.links) {
        // A topic is queued only when its number is new to `reached`, so the walk ends even though
        // topics link back to each other.
        if (reached.insert(link.target).second) queue.push_back(link.target);
      }
    }
  }
  for (int number = 0; number <= delivered.file.highest_topic; ++number) {
    HelpEntry entry;
    ASSERT_TRUE(help_entry(delivered.file, number, entry));
    EXPECT_TRUE(reached.count(number)) << "no link leads to " << utf8_from_cp437(entry.name);
  }
}

// Where each blank cell of a line comes from: the text itself, or the blank that a highlight
// switch or a side of a link shows.
enum class Blank { none, text, edge };

// Walks the line data as the renderer does, but records where blanks come from. Links must be
// whole, with length, text and target present, since the bytes after the mark are read without a
// check.
std::vector<Blank> blank_origins(const std::string& data) {
  std::vector<Blank> cells;
  int position = 0;
  for (size_t i = 0; i < data.size();) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == help_link_mark) {
      const int k = static_cast<unsigned char>(data[i + 1]);
      cells.push_back(Blank::edge);
      cells.insert(cells.end(), static_cast<size_t>(k), Blank::none);
      cells.push_back(Blank::edge);
      // Tab stops count a link by its bytes, k + 4, though it shows k + 2 cells. A link `Uhr` at
      // the line start shows 5 cells but moves `position` to 7, so a following tab adds 1 blank,
      // not 3.
      position += k + 4;
      i += 4 + static_cast<size_t>(k);
    } else if (byte == help_tab) {
      // A tab that stands on a stop moves a full 8 cells on: position 8 gives 16 - 8 = 8, position
      // 33 gives 7.
      const int fill = (position / 8 + 1) * 8 - position;
      cells.insert(cells.end(), static_cast<size_t>(fill), Blank::text);
      position += fill;
      ++i;
    } else {
      cells.push_back(byte == help_highlight_switch ? Blank::edge
                      : byte == ' '                 ? Blank::text
                                                    : Blank::none);
      ++position;
      ++i;
    }
  }
  return cells;
}

// The blank a switch or a link shows is the one the sentence needs: a run of blanks that holds
// such a blank is one cell wide, unless the text itself wrote two or more blanks there (a table's
// columns, an indented line).
TEST(HelpCompilerTest, NoDoubleBlankBesideAHighlightOrALinkInTheDeliveredTexts) {
  Opened delivered;
  ASSERT_NO_FATAL_FAILURE(compile_delivered(delivered));
  // The check itself, on lines that break the rule and lines that keep it.
  const struct {
    std::string data;
    bool doubled;
  } samples[] = {
      {"der ~Hilfe~ der", true},
      {"der~Hilfe~der", false},
      {"zum " + help_link_bytes("Inhalt", 0) + ".", true},
      {"zum" + help_link_bytes("Inhalt", 0) + ".", false},
      {"~wichtig~" + help_link_bytes("x", 0), true},
      {"  " + help_link_bytes("File", 0) + "   Dateien", false},
  };
  // Splits the cells into runs of blanks and counts each run by origin. `der ~Hilfe` has one text
  // blank and one edge, so it is doubled; two edges side by side are too. Three text blanks after
  // a link pass, being a column gap.
  auto doubled = [](const std::string& data) {
    const std::vector<Blank> cells = blank_origins(data);
    for (size_t i = 0; i < cells.size();) {
      if (cells[i] == Blank::none) {
        ++i;
        continue;
      }
      int text = 0, edge = 0;
      for (; i < cells.size() && cells[i] != Blank::none; ++i)
        (cells[i] == Blank::edge ? edge : text)++;
      // A run without an edge is never reported, and `text < 2` lets through the gaps the text
      // wrote itself.
      if (edge > 0 && edge + text >= 2 && text < 2) return true;
    }
    return false;
  };
  for (const auto& sample : samples) {
    EXPECT_EQ(doubled(sample.data), sample.doubled) << utf8_from_cp437(sample.data);
  }
  for (int number = 0; number <= delivered.file.highest_topic; ++number) {
    HelpTopic topic;
    ASSERT_TRUE(help_load_topic(delivered.file, number, topic));
    for (int line = 0; line < topic.line_count; ++line) {
      std::string data;
      ASSERT_TRUE(help_read_line(delivered.file, topic, line, data));
      HelpLine rendered;
      help_render_line(data, delivered.file.page_width, delivered.file.highest_topic, rendered);
      // The failure message shows the rendered cells, because the raw data holds link marks,
      // lengths and target numbers that cannot be read as text.
      std::string shown;
      for (const auto& cell : rendered.cells) shown += static_cast<char>(cell.character);
      EXPECT_FALSE(doubled(data)) << utf8_from_cp437(topic.title) << ", line " << line + 1 << ": \""
                                  << utf8_from_cp437(shown) << "\"";
    }
  }
}

}  // namespace
