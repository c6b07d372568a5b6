// help_compiler: turns the help sources into "ter.hlp".
//   help_compiler [-w WIDTH] -o OUTPUT SOURCE...
// Every broken rule is reported as "FILE:LINE: message"; nothing is written then.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "helpviewer/help_compiler.h"
#include "platform/host_files.h"

int main(int argc, char** argv) {
  int width = help_default_width;
  std::string output;
  std::vector<HelpSourceFile> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if ((argument == "-w" || argument == "-o") && i + 1 < argc) {
      if (argument == "-w") width = std::atoi(argv[++i]);
      if (argument == "-o") output = argv[++i];
      continue;
    }
    std::ifstream in(argument, std::ios::binary);
    if (!in) {
      std::cerr << argument << ": cannot be read\n";
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back(HelpSourceFile{argument, text.str()});
  }
  if (output.empty() || sources.empty()) {
    std::cerr << "usage: help_compiler [-w WIDTH] -o OUTPUT SOURCE...\n";
    return 2;
  }
  std::string bytes;
  std::vector<std::string> errors;
  if (!help_compile(sources, width, bytes, errors)) {
    for (const auto& error : errors) std::cerr << error << "\n";
    return 1;
  }
  // Replaced whole, so that a failed write never leaves half a help file.
  std::string error;
  if (!host_replace_file(output, bytes, error)) {
    std::cerr << output << ": cannot be written\n";
    return 1;
  }
  return 0;
}
