// Fuzz support: one scratch directory as drive C: and the working directory for the whole run,
// and the file a fuzz input is written to before the program reads it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/dosfs.h"

// Sets up the scratch drive once; returns its host directory.
inline const std::filesystem::path& fuzz_drive() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vurede-fuzz-XXXXXX").string();
    std::filesystem::path made = mkdtemp(pattern.data());
    setenv("VUREDE_DRIVE_C", made.c_str(), 1);
    std::filesystem::current_path(made);
    dosfs_init();
    return made;
  }();
  return dir;
}

inline void fuzz_write_file(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(fuzz_drive() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string fuzz_read_file(const std::string& name) {
  std::ifstream in(fuzz_drive() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
