// DOS names as pure functions: which names DOS accepts, case and comparison keys, the short names
// a directory's host names get, and wildcards. No directory is touched.
#include "platform/dos_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/cp437.h"

namespace {

TEST(DosNames, WhichNamesDosAccepts) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"VUREDE.DAT", true},
      {"vurede.dat", true},
      {"ABCDEFGH.IJK", true},
      {"A", true},
      {"A.", true},
      {cp437("STRAßE.DAT"), true},
      {"ABCDEFGHI.DAT", false},  // base above 8
      {"A.DATA", false},         // extension above 3
      {"A.B.C", false},
      {".DAT", false},
      {"", false},
      {".", false},
      {"..", false},
      {"A+B.DAT", false},
      {"A B?.DAT", false},
      {"A*.DAT", false},
      {"A\\B", false},
      {"A:B", false},
      {"A\"B", false},
      {std::string("A\x01") + "B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_valid_name(c.name), c.valid) << c.name;
}

TEST(DosNames, CaseAndComparisonKeys) {
  EXPECT_EQ(dos_upper(cp437("straße äöü.dat")), cp437("STRAßE ÄÖÜ.DAT"));
  EXPECT_EQ(dos_lower(cp437("STRAßE ÄÖÜ.DAT")), cp437("straße äöü.dat"));
  EXPECT_EQ(dos_name_key("Name."), "NAME");
  EXPECT_EQ(dos_name_key("name.dat"), "NAME.DAT");
  EXPECT_EQ(dos_name_key(".."), "..");
}

TEST(DosNames, HostNamesInCp437AndBack) {
  std::string out;
  EXPECT_TRUE(
      dos_name_from_host("Stra\xC3\x9F"
                         "e.dat",
                         out));
  EXPECT_EQ(out, cp437("Straße.dat"));
  EXPECT_EQ(dos_name_to_host(out),
            "Stra\xC3\x9F"
            "e.dat");
  EXPECT_FALSE(
      dos_name_from_host("\xC5\x82\xC3\xB3"
                         "d\xC5\xBA.dat",
                         out))
      << "ł and ź lack codes";
  EXPECT_FALSE(dos_name_from_host("bad\xFF.dat", out)) << "no UTF-8";
  EXPECT_FALSE(dos_name_from_host("tab\t.dat", out)) << "a control character";
  EXPECT_EQ(dos_alias_chars("\xC5\x82\xC3\xB3"
                            "d\xC5\xBA"),
            "L" + cp437("ó") + "DZ");
  EXPECT_EQ(dos_alias_chars("Meeting notes 2024"), "MEETINGNOTES2024");
  EXPECT_EQ(dos_alias_chars("a+b[1]"), "A_B_1_");
}

TEST(DosNames, ShortNamesOfADirectory) {
  // Host names in byte order, as a directory listing gives them.
  const std::vector<std::string> host = {
      ".hidden",
      "Archiv.2020",
      "Meeting minutes.dat",
      "Meeting notes 2024.dat",
      "Stra\xC3\x9F"
      "e.dat",
      "TEST.dat",
      "Test.DAT",  // the same key as TEST.dat, which came first
      "a+b.dat",
      "name.",
      "readme.txt",
      "\xC5\x82\xC3\xB3"
      "d\xC5\xBA.dat",
      "\xE2\x82\xAC",  // "€" alone: nothing of it is left for the base
  };
  const std::vector<std::string> expected = {
      "",
      "ARCH~532.202",
      "MEET~21.DAT",
      "MEET~927.DAT",
      cp437("STRAßE.DAT"),
      "TEST.DAT",
      "TEST~472.DAT",
      "A_B~489.DAT",
      "NAME~691",
      "README.TXT",
      "L" + cp437("ó") + "DZ~301.DAT",
      "_~53",
  };
  EXPECT_EQ(dos_short_names(host), expected);
  EXPECT_EQ(dos_short_names(host), dos_short_names(host)) << "the same names every time";
}

// A short name stays with its host file whatever is added beside it: its number comes from the
// host name, and a name shown before is kept while it is free.
TEST(DosNames, ShortNamesDoNotMoveWhenFilesAreAdded) {
  auto alias_of = [](const std::vector<std::string>& names, const std::string& host,
                     const std::map<std::string, std::string>* remembered = nullptr) {
    const std::vector<std::string> dos = dos_short_names(names, remembered);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == host) return dos[i];
    return std::string();
  };
  const std::string bernd = alias_of({"Termine Bernd.dat"}, "Termine Bernd.dat");
  EXPECT_EQ(alias_of({"Termine Anna.dat", "Termine Bernd.dat"}, "Termine Bernd.dat"), bernd);
  EXPECT_NE(alias_of({"Termine Anna.dat", "Termine Bernd.dat"}, "Termine Anna.dat"), bernd);

  // Many names of one beginning: some meet on one number; the ones remembered keep theirs.
  std::vector<std::string> names;
  std::map<std::string, std::string> remembered;
  for (int i = 0; i < 300; ++i) {
    names.push_back("Termine " + std::to_string(1000 - i) + ".dat");
    std::sort(names.begin(), names.end());
    const std::vector<std::string> dos = dos_short_names(names, &remembered);
    EXPECT_EQ(std::set<std::string>(dos.begin(), dos.end()).size(), names.size()) << "unique";
    for (size_t k = 0; k < names.size(); ++k) {
      const auto known = remembered.find(names[k]);
      if (known != remembered.end()) {
        EXPECT_EQ(dos[k], known->second) << names[k];
      }
      remembered[names[k]] = dos[k];
      EXPECT_TRUE(dos_valid_name(dos[k])) << dos[k];
    }
  }
}

TEST(DosNames, Wildcards) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "VUREDE.DAT", true},
      {"*.*", "SUB", true},
      {"*", "SUB", true},
      {"*", "VUREDE.DAT", false},
      {"*.dat", "VUREDE.DAT", true},
      {"*.dat", "README.TXT", false},
      {"????.dat", "TEST.DAT", true},
      {"????.dat", "RO.DAT", true},
      {"????.dat", "VUREDE.DAT", false},
      {"t*.*", "TEST~1.DAT", true},
      {"v*e.dat", "VUREDE.DAT", true},
      {"vurede.dat", "VUREDE.DAT", true},
      {"VuReDe.DaT", "VUREDE.DAT", true},
      {"?.*", "AB.C", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dos_wildcard_match(dos_wildcard_cells(c.pattern), c.name), c.matches)
        << c.pattern << " " << c.name;
  }
}

}  // namespace
