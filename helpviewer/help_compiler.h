// The help compiler: readable help sources (UTF-8 text) to the bytes of "ter.hlp", with every
// rule of the help file checked and each break reported with the source line it stands on.
// No state.
//
// Source form, one or more topics per file, the files taken in the order given:
//   # a comment (a line that begins with "#")
//   @topic NAME        begins a topic; the first topic of all must be "index"
//   @title TITLE       its title line
//   any other line     a text line: "~" switches the highlight, a TAB goes to the next stop,
//                      {text|name} is a link to the topic NAME shown as "text", {name} shows the
//                      name itself; "{{" and "}}" stand for "{" and "}"
// Each switch and each side of a link shows as one blank cell: "der~Hilfe~der" reads "der Hilfe
// der". The "~" of a line outside its links come in pairs (the file cannot show a tilde there).
// Blank lines at the end of a topic are dropped.
#pragma once

#include <string>
#include <vector>

struct HelpSourceFile {
  std::string name;  // for the messages
  std::string text;  // UTF-8
};

// The page width of the delivered help file.
inline constexpr int help_default_width = 70;

// Compiles the sources for page width `page_width` into `output`. False when a rule is broken:
// `errors` then holds one message a break, "FILE:LINE: what is wrong", and `output` is empty.
bool help_compile(const std::vector<HelpSourceFile>& sources, int page_width, std::string& output,
                  std::vector<std::string>& errors);
