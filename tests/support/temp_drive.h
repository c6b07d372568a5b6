// Test support: a scratch directory that is drive C: and the working directory for the length of
// one test, with small helpers for reading and writing host files and reading the screen. Needs
// only the platform layer, so that the tests of every folder can use it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/screen.h"

// A scratch directory for one test, removed with all it holds: drive C: is `dir` (the scratch
// directory itself, or a folder `c_folder` made in it), and the working directory; drive D: is
// `d_folder` of the scratch directory (not made here), or C:'s directory when none is given;
// A:, B: and E: are absent. The drive table is read at the start.
struct TempDrive {
  std::filesystem::path base;
  std::filesystem::path dir;
  std::filesystem::path previous;

  explicit TempDrive(const std::string& c_folder = "", const std::string& d_folder = "") {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "vurede-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    base = std::filesystem::canonical(pattern);
    dir = c_folder.empty() ? base : base / c_folder;
    std::filesystem::create_directories(dir);
    setenv("VUREDE_DRIVE_C", dir.c_str(), 1);
    setenv("VUREDE_DRIVE_D", (d_folder.empty() ? dir : base / d_folder).c_str(), 1);
    for (const char* absent : {"VUREDE_DRIVE_A", "VUREDE_DRIVE_B", "VUREDE_DRIVE_E"})
      unsetenv(absent);
    std::filesystem::current_path(dir);
    dosfs_init();
  }
  ~TempDrive() {
    file_close_all();
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  std::filesystem::path host(const std::string& name) const { return dir / name; }

  // The names of the files in drive C:'s directory.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      out.insert(entry.path().filename().string());
    }
    return out;
  }
};

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fixture file of the source tree, e.g. fixture_path("book/tests/fixtures/fields.dat").
inline std::filesystem::path fixture_path(const std::string& relative) {
  return std::filesystem::path(VUREDE_SOURCE_DIR) / relative;
}

// `length` characters of the screen from (column, row), as CP437 bytes.
inline std::string screen_text(int column, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out += static_cast<char>(screen_cell(column + i, row).character);
  }
  return out;
}
