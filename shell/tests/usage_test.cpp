// "vurede --help" in the character set of the locale, as the screen has it.
#include "shell/usage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What print_usage_if_asked writes to the standard output for `argument` under `lc_all`.
std::string usage_output(const char* argument, const char* lc_all) {
  setenv("LC_ALL", lc_all, 1);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  std::FILE* capture = std::tmpfile();
  dup2(fileno(capture), STDOUT_FILENO);
  char program[] = "vurede";
  std::string arg = argument;
  char* argv[] = {program, arg.data(), nullptr};
  const bool asked = print_usage_if_asked(2, argv);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  unsetenv("LC_ALL");
  std::string out;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) out += static_cast<char>(c);
  std::fclose(capture);
  return asked ? out : "(not asked)";
}

TEST(Usage, HelpFollowsTheLocale) {
  const struct {
    const char* lc_all;
    std::string word;  // "Schwarzweiß" as that locale spells it
  } cases[] = {
      {"C.UTF-8", "Schwarzwei\xc3\x9f"},
      {"de_DE.ISO-8859-1", "Schwarzwei\xdf"},
      {"de_DE.ISO-8859-15", "Schwarzwei\xdf"},
      {"C", "Schwarzweiss"},
      {"POSIX", "Schwarzweiss"},
  };
  for (const auto& c : cases) {
    const std::string out = usage_output("--help", c.lc_all);
    EXPECT_NE(out.find(c.word), std::string::npos) << c.lc_all << "\n" << out;
    EXPECT_NE(out.find("\n  TERM "), std::string::npos) << c.lc_all << ": line ends unchanged";
  }
  EXPECT_EQ(usage_output("--version", "C"), "vurede (Zeitplanordnerei) 5.0\n");
  EXPECT_EQ(usage_output("/m", "C"), "(not asked)");
}

}  // namespace
