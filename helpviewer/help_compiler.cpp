// The help compiler over source texts in memory. No state of its own.
#include "helpviewer/help_compiler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

#include "helpviewer/help_file.h"
#include "platform/cp437.h"
#include "toolkit/text.h"

namespace {

// A link as the source wrote it, waiting for its target's number.
struct PendingLink {
  std::string text;    // CP437
  std::string target;  // CP437, as written
};

// One text line: literal CP437 pieces and links, in order.
struct SourceLine {
  std::vector<std::string> pieces;  // pieces[i] stands before links[i]; one more piece than links
  std::vector<PendingLink> links;
  std::string file;
  int number = 0;
};

// Lines keep source order, so a line's index here is its line number within the topic. Name and
// title are already converted from UTF-8, so their sizes count characters as code page 437 bytes.
struct SourceTopic {
  std::string name;  // CP437
  std::string title;
  bool has_title = false;
  std::vector<SourceLine> lines;
  std::string file;
  int number = 0;  // the line of its "@topic"
};

// The directory stores names and the search compares them by this rule.
std::string stored_name(const std::string& name) { return upper_case(name); }

// One message "FILE:LINE: text".
void add_error(std::vector<std::string>& errors, const std::string& file, int line,
               const std::string& text) {
  errors.push_back(file + ":" + std::to_string(line) + ": " + text);
}

// Splits a text line into pieces and links. False (with a message) for a "{" without its "}".
bool parse_text_line(const std::string& text, SourceLine& line, std::vector<std::string>& errors) {
  line.pieces.assign(1, "");
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      line.pieces.back() += '{';
      ++i;
    } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
      line.pieces.back() += '}';
      ++i;
    } else if (c == '{') {
      const size_t close = text.find('}', i + 1);
      if (close == std::string::npos) {
        add_error(errors, line.file, line.number,
                  "a link opened with \"{\" is not closed with \"}\"");
        return false;
      }
      const std::string inside = text.substr(i + 1, close - i - 1);
      const size_t bar = inside.find('|');
      PendingLink link;
      link.text = bar == std::string::npos ? inside : inside.substr(0, bar);
      link.target = bar == std::string::npos ? inside : inside.substr(bar + 1);
      trim_right_in_place(link.target);
      if (link.target.empty()) {
        add_error(errors, line.file, line.number, "a link names no topic");
        return false;
      }
      line.links.push_back(link);
      line.pieces.emplace_back();
      i = close;
    } else {
      line.pieces.back() += c;
    }
  }
  // Outside a link every "~" switches the highlight and shows as a blank: the file has no way
  // to show the character itself, so an odd count means a switch left on, or a tilde meant.
  size_t switches = 0;
  for (const auto& piece : line.pieces) switches += std::count(piece.begin(), piece.end(), '~');
  if (switches % 2 != 0) {
    add_error(errors, line.file, line.number,
              "an odd number of \"~\" leaves the highlight on to the end of the line (\"~\" "
              "always switches it and shows as a blank; for the character write \"Tilde\")");
    return false;
  }
  return true;
}

// Works backwards and stops at the first line with a link or any character but blank and TAB, so
// blank lines between paragraphs stay.
void drop_trailing_blank_lines(SourceTopic& topic) {
  while (!topic.lines.empty()) {
    const SourceLine& last = topic.lines.back();
    if (!last.links.empty() || last.pieces.size() != 1) break;
    if (last.pieces[0].find_first_not_of(" \t") != std::string::npos) break;
    topic.lines.pop_back();
  }
}

// Reads one source file into topics.
void read_source(const HelpSourceFile& source, std::vector<SourceTopic>& topics,
                 std::vector<std::string>& errors) {
  int number = 0;
  size_t start = 0;
  bool in_topic = false;
  // The "<=" allows one more pass with start at the end of the text. For "a\n" that pass finds an
  // empty last line and breaks below, so a final newline adds no line. Without a final newline,
  // start ends up one past the size and the loop stops.
  while (start <= source.text.size()) {
    size_t end = source.text.find('\n', start);
    if (end == std::string::npos) end = source.text.size();
    std::string utf8 = source.text.substr(start, end - start);
    const bool last = end == source.text.size();
    start = end + 1;
    ++number;
    if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
    if (last && utf8.empty()) break;
    // Skipped before the conversion, so a comment may hold characters that code page 437 lacks.
    // The line has already been counted, which keeps later messages on the right number.
    if (!utf8.empty() && utf8[0] == '#') continue;
    std::string text;
    char32_t missing = 0;
    if (!cp437_from_utf8(utf8, text, missing)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing));
      add_error(errors, source.name, number,
                std::string("the character ") + code + " has no code in code page 437");
      continue;
    }
    // rfind from position 0 can only match at the start, so this is a prefix test. The keyword has
    // six characters and one blank, hence the name begins at index 7.
    if (text.rfind("@topic", 0) == 0) {
      if (in_topic) drop_trailing_blank_lines(topics.back());
      SourceTopic topic;
      topic.name = text.size() > 7 ? text.substr(7) : "";
      trim_right_in_place(topic.name);
      topic.file = source.name;
      topic.number = number;
      // A name that is not empty means the text is longer than 7, so index 6 exists when it is
      // read. "@topics abc" passes the prefix test but fails here, because index 6 holds "s".
      if (topic.name.empty() || text[6] != ' ') {
        add_error(errors, source.name, number, "\"@topic\" needs a name after one blank");
      }
      // Added even after an error, so that the lines below it have a topic to go to and are
      // checked in the same run.
      topics.push_back(topic);
      in_topic = true;
      continue;
    }
    // in_topic starts false for each source, so a file cannot continue the last topic of the file
    // before it. Blank lines ahead of the first topic are ignored.
    if (!in_topic) {
      if (text.find_first_not_of(" \t") != std::string::npos) {
        add_error(errors, source.name, number, "text before the first \"@topic\"");
      }
      continue;
    }
    if (text.rfind("@title", 0) == 0) {
      SourceTopic& topic = topics.back();
      if (topic.has_title)
        add_error(errors, source.name, number, "a second \"@title\" for one topic");
      topic.title = text.size() > 7 ? text.substr(7) : "";
      topic.has_title = true;
      continue;
    }
    // For an empty line text[0] is the terminating null character, so blank lines pass on to be
    // stored as text lines.
    if (text[0] == '@') {
      add_error(errors, source.name, number, "unknown line \"" + utf8 + "\"");
      continue;
    }
    SourceLine line;
    line.file = source.name;
    line.number = number;
    if (parse_text_line(text, line, errors)) topics.back().lines.push_back(line);
  }
  if (in_topic) drop_trailing_blank_lines(topics.back());
}

// The cells a line shows, counted by the viewer's own rendering.
int shown_cells(const std::string& data, int highest_topic) {
  // The width is far beyond any page, so that an overlong line is counted in full and not cut at
  // the page edge.
  HelpLine rendered;
  help_render_line(data, 100000, highest_topic, rendered);
  return static_cast<int>(rendered.cells.size());
}

// The number of each topic by its stored name, with the rules of the topics themselves checked:
// the first is "index", names unique and short enough, each with a title that fits the page,
// no more lines than a topic holds.
std::map<std::string, int> number_topics(const std::vector<SourceTopic>& topics, int page_width,
                                         std::vector<std::string>& errors) {
  if (topics.size() > 65536) {
    add_error(errors, topics[65536].file, topics[65536].number, "more than 65536 topics");
  }
  if (stored_name(topics[0].name) != "INDEX") {
    add_error(errors, topics[0].file, topics[0].number,
              "the first topic must be \"index\", the page the viewer opens and F1 shows");
  }
  std::map<std::string, int> numbers;
  for (size_t i = 0; i < topics.size(); ++i) {
    const SourceTopic& topic = topics[i];
    const std::string name = stored_name(topic.name);
    if (name.size() > 255)
      add_error(errors, topic.file, topic.number, "topic name longer than 255");
    const auto [at, fresh] = numbers.emplace(name, static_cast<int>(i));
    if (!fresh) {
      const SourceTopic& first = topics[static_cast<size_t>(at->second)];
      add_error(errors, topic.file, topic.number,
                "topic \"" + topic.name + "\" is already defined at " + first.file + ":" +
                    std::to_string(first.number));
    }
    if (!topic.has_title) add_error(errors, topic.file, topic.number, "topic without \"@title\"");
    if (static_cast<int>(topic.title.size()) > page_width) {
      add_error(errors, topic.file, topic.number,
                "title of " + std::to_string(topic.title.size()) +
                    " characters is wider than the page width " + std::to_string(page_width));
    }
    if (static_cast<int>(topic.lines.size()) > help_max_lines) {
      const SourceLine& over = topic.lines[help_max_lines];
      add_error(errors, over.file, over.number,
                "topic \"" + topic.name + "\" has more than " + std::to_string(help_max_lines) +
                    " lines");
    }
  }
  return numbers;
}

// One text line as the file stores it, its links numbered, into `data`; checked against the page
// width. False when a link of it cannot be written (the line is then left out, the error given).
bool compile_line(const SourceLine& line, const std::map<std::string, int>& numbers,
                  int highest_topic, int page_width, std::string& data,
                  std::vector<std::string>& errors) {
  data = line.pieces[0];
  bool links_valid = true;
  for (size_t i = 0; i < line.links.size(); ++i) {
    const PendingLink& link = line.links[i];
    const auto found = numbers.find(stored_name(link.target));
    if (found == numbers.end()) {
      add_error(errors, line.file, line.number,
                "link to the unknown topic \"" + link.target + "\"");
      links_valid = false;
    } else if (link.text.size() > 255) {
      add_error(errors, line.file, line.number, "link text longer than 255");
      links_valid = false;
    } else {
      data += help_link_bytes(link.text, found->second);
    }
    data += line.pieces[i + 1];
  }
  if (!links_valid) return false;
  const int cells = shown_cells(data, highest_topic);
  if (cells > page_width) {
    add_error(errors, line.file, line.number,
              "line shows " + std::to_string(cells) + " cells, more than the page width " +
                  std::to_string(page_width));
  } else if (static_cast<int>(data.size()) > page_width + help_line_extra) {
    add_error(errors, line.file, line.number,
              "line takes " + std::to_string(data.size()) + " bytes, more than " +
                  std::to_string(page_width + help_line_extra) + " (links cost 2 each)");
  }
  return true;
}

}  // namespace

bool help_compile(const std::vector<HelpSourceFile>& sources, int page_width, std::string& output,
                  std::vector<std::string>& errors) {
  output.clear();
  errors.clear();
  if (page_width < help_min_width || page_width > help_max_width) {
    errors.push_back("page width " + std::to_string(page_width) + " is outside " +
                     std::to_string(help_min_width) + " to " + std::to_string(help_max_width));
    return false;
  }
  std::vector<SourceTopic> topics;
  for (const auto& source : sources) read_source(source, topics, errors);
  if (topics.empty()) {
    errors.push_back("no topic in the sources");
    return false;
  }
  const std::map<std::string, int> numbers = number_topics(topics, page_width, errors);
  const int highest = static_cast<int>(topics.size()) - 1;
  std::vector<HelpSourceTopic> compiled;
  for (const auto& topic : topics) {
    HelpSourceTopic out{topic.name, topic.title, {}};
    for (const auto& line : topic.lines) {
      std::string data;
      if (compile_line(line, numbers, highest, page_width, data, errors)) out.lines.push_back(data);
    }
    compiled.push_back(out);
  }
  if (!errors.empty()) return false;
  output = help_write_file(page_width, compiled);
  return true;
}
