// The terminfo reader over entries that tic compiles in the test: predefined and user-defined
// capabilities, both number formats, cancelled capabilities, the search path and broken files.
#include "platform/internal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/tic_entries.h"

namespace {

// Abbreviated from what the terminals' own entries say about colours and repetition.
const char* const sources = R"(
vurede-plain|no colours, cols#80, lines#24,
vurede-rep|with rep, colors#256, pairs#65536, rep=%p1%c\E[%p2%{1}%-%db,
vurede-norep|rep cancelled, rep@, use=vurede-rep,
vurede-tc|Tc as kitty and foot give it, colors#256, Tc, Sync=\EP=%p1%ds\E\\,
vurede-rgb|RGB as a number and a string, colors#0x1000000, RGB#8, Ss=\E[%p1%d q, XT,
)";

TEST(Terminfo, ReadsTheCompiledEntriesOfTic) {
  TicEntries tic(sources);
  ASSERT_TRUE(tic.compiled) << "tic failed";
  struct Case {
    const char* term;
    int colours;
    bool rep;
    const char* flag;         // a user-defined flag that must be there, or null
    const char* user_string;  // a user-defined string that must be there, or null
  } cases[] = {
      {"vurede-plain", -1, false, nullptr, nullptr},
      {"vurede-rep", 256, true, nullptr, nullptr},
      {"vurede-norep", 256, false, nullptr, nullptr},
      {"vurede-tc", 256, false, "Tc", "Sync"},
      // 16 million colours need the 32-bit number format.
      {"vurede-rgb", 0x1000000, false, "XT", "Ss"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    TermInfoEntry entry;
    ASSERT_TRUE(terminfo_load(c.term, entry));
    EXPECT_EQ(entry.names.substr(0, entry.names.find('|')), c.term);
    EXPECT_EQ(terminfo_number(entry, "colors"), c.colours);
    EXPECT_EQ(terminfo_has_string(entry, "rep"), c.rep);
    if (c.flag != nullptr) {
      EXPECT_TRUE(terminfo_flag(entry, c.flag));
    }
    if (c.user_string != nullptr) {
      EXPECT_TRUE(terminfo_has_string(entry, c.user_string));
    }
  }
  TermInfoEntry rgb;
  ASSERT_TRUE(terminfo_load("vurede-rgb", rgb));
  EXPECT_EQ(terminfo_number(rgb, "RGB"), 8);
  EXPECT_EQ(rgb.strings["Ss"], "\x1b[%p1%d q");
  EXPECT_FALSE(terminfo_flag(rgb, "Tc"));
  TermInfoEntry rep;
  ASSERT_TRUE(terminfo_load("vurede-rep", rep));
  EXPECT_EQ(rep.strings["rep"], "%p1%c\x1b[%p2%{1}%-%db");
  EXPECT_EQ(terminfo_number(rep, "lines"), -1);
}

// Every cut of a real entry is refused or read without reading past its end (the sanitizers
// watch); a name that is a path is never looked up.
TEST(Terminfo, RefusesBrokenFilesAndPathNames) {
  TicEntries tic(sources);
  ASSERT_TRUE(tic.compiled);
  const std::string whole = tic.bytes_of("vurede-rgb");
  ASSERT_GT(whole.size(), 100u);
  TermInfoEntry entry;
  EXPECT_TRUE(terminfo_parse(whole, entry));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    if (!terminfo_parse(std::string_view(whole).substr(0, length), entry)) {
      EXPECT_TRUE(entry.names.empty()) << length;
    }
  }
  std::string wrong_magic = whole;
  wrong_magic[0] = 'x';
  EXPECT_FALSE(terminfo_parse(wrong_magic, entry));
  std::filesystem::create_directories(tic.directory / "v" / "sub");
  std::filesystem::copy_file(tic.directory / "v" / "vurede-rgb", tic.directory / "v" / "sub" / "x");
  for (const char* name : {"v/sub/x", "../v/vurede-rgb", ".hidden", "", "vurede-none"}) {
    EXPECT_FALSE(terminfo_load(name, entry)) << name;
  }
  EXPECT_FALSE(terminfo_load(nullptr, entry));
}

// The entry of the program's own terminal, read once, keeps the predefined capabilities and of the
// user-defined ones those that choose the colours (RGB, Tc); the others are left out.
TEST(Terminfo, TheCurrentEntryKeepsWhatTheProgramAsksAbout) {
  TicEntries tic(
      "vurede-own|the program's own, colors#256, rep=%p1%c\\E[%p2%{1}%-%db, Tc, RGB#8, "
      "Ss=\\E[%p1%d q, XT,\n");
  ASSERT_TRUE(tic.compiled);
  const char* term = std::getenv("TERM");
  const std::string saved_term = term != nullptr ? term : "";
  setenv("TERM", "vurede-own", 1);
  const TermInfoEntry& entry = terminfo_current();
  setenv("TERM", saved_term.c_str(), 1);
  EXPECT_EQ(entry.names.substr(0, entry.names.find('|')), "vurede-own");
  EXPECT_EQ(terminfo_number(entry, "colors"), 256);
  EXPECT_TRUE(terminfo_has_string(entry, "rep"));
  EXPECT_TRUE(terminfo_flag(entry, "Tc"));
  EXPECT_EQ(terminfo_number(entry, "RGB"), 8);
  EXPECT_FALSE(terminfo_has_string(entry, "Ss"));
  EXPECT_FALSE(terminfo_flag(entry, "XT"));
  TermInfoEntry whole;
  ASSERT_TRUE(terminfo_load("vurede-own", whole));
  EXPECT_TRUE(terminfo_has_string(whole, "Ss") && terminfo_flag(whole, "XT"));
}

// $TERMINFO first; $TERMINFO_DIRS in its order, an empty element standing for the system's
// directories; subdirectories by first letter or by its code in hexadecimal.
TEST(Terminfo, FollowsTheSearchPath) {
  TicEntries first(sources);
  TicEntries second("vurede-rep|the second one, colors#88,\nvurede-only|only here, colors#16,\n");
  ASSERT_TRUE(first.compiled && second.compiled);
  unsetenv("TERMINFO");
  setenv("TERMINFO_DIRS", (second.directory.string() + "::" + first.directory.string()).c_str(), 1);
  TermInfoEntry entry;
  ASSERT_TRUE(terminfo_load("vurede-rep", entry));
  EXPECT_EQ(terminfo_number(entry, "colors"), 88);
  ASSERT_TRUE(terminfo_load("vurede-tc", entry));
  EXPECT_TRUE(terminfo_flag(entry, "Tc"));
  setenv("TERMINFO", first.directory.c_str(), 1);
  ASSERT_TRUE(terminfo_load("vurede-rep", entry));
  EXPECT_EQ(terminfo_number(entry, "colors"), 256);
  std::filesystem::rename(second.directory / "v", second.directory / "76");
  ASSERT_TRUE(terminfo_load("vurede-only", entry));
  EXPECT_EQ(terminfo_number(entry, "colors"), 16);
  unsetenv("TERMINFO_DIRS");
}

}  // namespace
