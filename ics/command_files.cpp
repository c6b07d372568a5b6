// The data file's directory, name rule and time stamp for the commands of vurede-ics.
#include "ics/command_files.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/dosfs.h"

namespace fs = std::filesystem;

bool ics_enter_directory_of(const std::string& host_file, fs::path& directory) {
  std::error_code error;
  // Made absolute first, so that a bare "a.dat" has the working directory as its parent and not an
  // empty path.
  directory = fs::absolute(fs::path(host_file), error).parent_path();
  if (error || !fs::is_directory(directory, error)) return false;
  setenv("VUREDE_DRIVE_C", directory.c_str(), 1);
  dosfs_init();
  return true;
}

bool ics_data_file_stem(const std::string& file_name, std::string& stem) {
  // "a.dat" is the shortest name that passes; the check also keeps size() - 4 below from wrapping
  // around.
  if (file_name.size() < 5) return false;
  std::string extension = file_name.substr(file_name.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  stem = file_name.substr(0, file_name.size() - 4);
  // "Buch.DAT" passes with the stem "Buch", "a.b.dat" fails on the inner dot; `stem` is already
  // overwritten even when the answer is false.
  return extension == ".dat" && stem.size() <= 8 && stem.find('.') == std::string::npos &&
         dosfs_valid_name(stem + ".dat");
}

std::string ics_utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The stamp takes 16 characters and the closing null.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}
