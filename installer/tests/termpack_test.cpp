// The program archive: what goes in comes out, and an archive that would write outside the
// current directory is refused as a whole, by the reader and by the unpacking program itself.
#include "installer/termpack.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Termpack, MembersComeBackAsTheyWent) {
  const std::vector<TermpackMember> members = {
      {"vurede", 0755,
       std::string("\x7f"
                   "ELF\0\r\n",
                   7)},
      {"term.prt", 0644, "127\r\n"},
      {"leer", 0600, ""},
      {"hilfe/ter.hlp", 0644, std::string(5000, 'h')},
  };
  const std::string file = termpack_attach("#!stub\n", termpack_archive(members));
  std::vector<TermpackMember> read;
  std::string problem;
  ASSERT_TRUE(termpack_read(file, read, problem)) << problem;
  ASSERT_EQ(read.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(read[i].name, members[i].name);
    EXPECT_EQ(read[i].mode, members[i].mode);
    EXPECT_EQ(read[i].bytes, members[i].bytes);
  }
}

TEST(Termpack, NamesOutsideTheCurrentDirectoryAreRefused) {
  for (const char* good : {"vurede", "a/b", "ter.hlp", ".hidden", "a..b"}) {
    EXPECT_TRUE(termpack_valid_name(good)) << good;
  }
  for (const char* bad : {"", "/etc/passwd", "../vurede", "..", ".", "a/../../b", "a/..", "./a",
                          "a//b", "a/", "..\\vurede", "c:\\x", "a\nb"}) {
    EXPECT_FALSE(termpack_valid_name(bad)) << bad;
    // An empty name cannot stand in an archive: its length 0 is the end mark.
    if (*bad == '\0') continue;
    // One bad member spoils the whole archive, also when good ones come first.
    const std::string file =
        termpack_attach("stub", termpack_archive({{"good", 0644, "g"}, {bad, 0644, "x"}}));
    std::vector<TermpackMember> read;
    std::string problem;
    EXPECT_FALSE(termpack_read(file, read, problem)) << bad;
    EXPECT_TRUE(read.empty());
  }
}

TEST(Termpack, DamagedArchivesAreRefused) {
  const std::string good = termpack_attach("stub", termpack_archive({{"vurede", 0755, "abc"}}));
  std::vector<TermpackMember> read;
  std::string problem;
  EXPECT_FALSE(termpack_read("just a program", read, problem));
  EXPECT_FALSE(termpack_read("", read, problem));
  // Cut inside the member: the trailer is put back after the cut.
  std::string cut = good.substr(0, good.size() - 16 - 6);
  cut += good.substr(good.size() - 16);
  EXPECT_FALSE(termpack_read(cut, read, problem));
  // A trailer that points past the end.
  std::string wrong = good;
  wrong[wrong.size() - 16] = '\x7f';
  EXPECT_FALSE(termpack_read(wrong, read, problem));
  EXPECT_TRUE(read.empty());
}

// The unpacking program of the build with an archive holding a "../" member: it writes nothing,
// neither the good member before it nor the bad one above the current directory.
TEST(Termpack, TheUnpackingProgramRefusesAParentMember) {
  const fs::path stub = fs::path(VUREDE_BINARY_DIR) / "programs" / "termpack_stub";
  ASSERT_TRUE(fs::exists(stub)) << stub;
  char pattern[] = "/tmp/termpack-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path base = fs::canonical(pattern);
  fs::create_directories(base / "into");
  const fs::path archive = base / "termpack";
  {
    std::ofstream out(archive, std::ios::binary);
    out << termpack_attach(read_file(stub),
                           termpack_archive({{"good", 0644, "g"}, {"../escaped", 0644, "x"}}));
  }
  fs::permissions(archive, fs::perms(0755));
  const std::string command =
      "cd '" + (base / "into").string() + "' && '" + archive.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_FALSE(fs::exists(base / "escaped"));
  EXPECT_TRUE(fs::is_empty(base / "into"));

  // The same program with good members unpacks them, with their mode bits.
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out << termpack_attach(read_file(stub), termpack_archive({{"vurede", 0755, "program"},
                                                              {"daten/term.prt", 0644, "127"}}));
  }
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(base / "into" / "vurede"), "program");
  EXPECT_EQ(read_file(base / "into" / "daten" / "term.prt"), "127");
  EXPECT_EQ(fs::status(base / "into" / "vurede").permissions() & fs::perms::all, fs::perms(0755));
  fs::remove_all(base);
}

}  // namespace
