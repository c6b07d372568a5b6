// Test helper: terminfo entries compiled by tic from source text into a temporary directory,
// which TERMINFO names while the helper lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

struct TicEntries {
  std::filesystem::path directory;
  bool compiled = false;
  std::string saved_terminfo;
  bool had_terminfo = false;

  // Compiles `source` (terminfo source, several entries allowed) with user-defined capabilities.
  explicit TicEntries(const std::string& source) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vurede-tic-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory = pattern;
    const std::filesystem::path file = directory / "entries.src";
    std::ofstream(file) << source;
    const std::string command =
        "tic -x -o '" + directory.string() + "' '" + file.string() + "' 2>/dev/null";
    compiled = std::system(command.c_str()) == 0;
    if (const char* old = std::getenv("TERMINFO")) {
      saved_terminfo = old;
      had_terminfo = true;
    }
    setenv("TERMINFO", directory.c_str(), 1);
  }
  ~TicEntries() {
    if (had_terminfo) {
      setenv("TERMINFO", saved_terminfo.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }
  TicEntries(const TicEntries&) = delete;
  TicEntries& operator=(const TicEntries&) = delete;

  // The compiled bytes of one entry, as tic filed it under its first letter.
  std::string bytes_of(const std::string& name) const {
    std::ifstream in(directory / name.substr(0, 1) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};
