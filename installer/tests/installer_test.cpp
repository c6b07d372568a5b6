// The installer's checks: the drive texts of the command line, the name of the program
// directory and the directories whose files are never deleted.
#include "installer/install_flow.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace fs = std::filesystem;

namespace {

// Checks the installer's three pure decisions without running its screens: two tests go through
// tables of texts, and the third builds a small directory tree, because its answer depends on
// which directory a path really leads to. Each table check prints its input, so a failing row can
// be told from the others.
TEST(InstallerDrives, CommandLineDriveTexts) {
  struct Case {
    const char* tail;
    const char* source;
    const char* target;
  } cases[] = {
      {"", "", "c:"},        {"b: d:", "b:", "d:"}, {"a:", "a:", "c:"},
      {"a: b:", "b:", "c:"}, {"b: a:", "b:", "c:"}, {"e: c: d:", "", "e:"},
      {"d: c:", "", "d:"},   {"A: E:", "a:", "e:"}, {"/x b:d:", "b:", "d:"},
  };
  for (const Case& c : cases) {
    std::string source;
    // "z:" is no drive the function knows, so a target left unset would show up; the empty source
    // shows whether it stays untouched.
    std::string target = "z:";
    read_drives(c.tail, source, target);
    EXPECT_EQ(source, c.source) << "tail \"" << c.tail << "\"";
    EXPECT_EQ(target, c.target) << "tail \"" << c.tail << "\"";
  }
}

TEST(InstallerProgramDirectory, OneDosDirectoryNameOfOneToEightCharacters) {
  // "termin01" has exactly eight characters, the upper limit; "neunzehn9" below has nine.
  for (const char* good : {"vurede", "V", "termin01", "Ab_-1"}) {
    EXPECT_TRUE(valid_program_directory(good)) << good;
  }
  const std::string bad[] = {
      "",    ".",   "..",   "...", "a.b", "vurede.", "\\",  "a\\b",    "/",       "a/b",
      "c:",  ":",   "*",    "vu*", "?",   "v?rede",  " ",   " vurede", "vu rede", "neunzehn9",
      "a;b", "a|b", "a\"b", "<>",  "[x]", "a+b",     "a,b", "a=b",     "\x01",    "\t"};
  for (const std::string& name : bad) {
    EXPECT_FALSE(valid_program_directory(name)) << "\"" << name << "\"";
  }
}

TEST(InstallerProgramDirectory, NeverEmptiesARootTheHomeOrTheSource) {
  char pattern[] = "/tmp/installer-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // mkdtemp has replaced the X's in `pattern` with the real name; canonical then resolves any link
  // in the path leading there.
  const fs::path base = fs::canonical(pattern);
  fs::create_directories(base / "home" / "vurede");
  fs::create_directories(base / "dist");
  // A second name for the home directory: comparing path texts would miss it.
  fs::create_directory_symlink(base / "home", base / "home-link");
  const std::vector<std::string> protected_dirs = {"/", (base / "home").string(),
                                                   (base / "dist").string()};
  // Protection covers the listed directory itself, not what lies below it, or "/" would forbid
  // every target.
  EXPECT_TRUE(may_empty_directory((base / "home" / "vurede").string(), protected_dirs));
  EXPECT_FALSE(may_empty_directory((base / "home").string(), protected_dirs));
  EXPECT_FALSE(may_empty_directory((base / "home-link").string(), protected_dirs));
  // The path goes down into "vurede" and back up, so it names the home directory again.
  EXPECT_FALSE(may_empty_directory((base / "home" / "vurede" / "..").string(), protected_dirs));
  EXPECT_FALSE(may_empty_directory((base / "dist").string(), protected_dirs));
  EXPECT_FALSE(may_empty_directory("/", protected_dirs));
  fs::remove_all(base);
}

}  // namespace
