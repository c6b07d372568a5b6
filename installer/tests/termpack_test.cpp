// The program archive: what goes in comes out (without set-uid, set-gid and sticky bits), an
// archive that would write outside the current directory is refused as a whole, by the reader and
// by the unpacking program itself, hostile names are shown escaped, the user's files are kept and
// a full disk is named as such in the exit status.
#include "installer/termpack.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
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
      {"vurede.dat", 0644, "\"1\",\"1\"", true},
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
    EXPECT_EQ(read[i].keep_existing, members[i].keep_existing);
  }
}

// A member's set-uid, set-gid and sticky bits never come out of the archive.
TEST(Termpack, OnlyThePermissionBitsComeBack) {
  for (unsigned mode : {07777u, 04755u, 02755u, 01777u, 0777u}) {
    std::vector<TermpackMember> read;
    std::string problem;
    ASSERT_TRUE(termpack_read(termpack_attach("stub", termpack_archive({{"x", mode, "x"}})), read,
                              problem));
    EXPECT_EQ(read[0].mode, mode & 0777) << std::oct << mode;
    EXPECT_FALSE(read[0].keep_existing) << std::oct << mode;
  }
}

TEST(Termpack, NamesAreShownWithTheirControlCharactersEscaped) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"vurede", "vurede"},
      {"grün.dat", "grün.dat"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"\x1b]0;pwned\x07\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      // C1 controls: CSI raw and as UTF-8 (U+009B), then a byte that begins no character.
      {"c1\x9b"
       "2J",
       "c1\\x9b2J"},
      {"c1\xc2\x9b"
       "2J",
       "c1\\xc2\\x9b2J"},
      {"cut\xe2\x82", "cut\\xe2\\x82"},
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
  };
  for (const Case& c : cases) EXPECT_EQ(termpack_display_name(c.name), c.shown) << c.shown;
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

// The unpacking program of the build, run in a directory of its own with an archive of the
// test's making; what it wrote to standard output and standard error is kept.
class TermpackProgram : public ::testing::Test {
 protected:
  fs::path base, into, archive;

  void SetUp() override {
    char pattern[] = "/tmp/termpack-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = fs::canonical(pattern);
    into = base / "into";
    archive = base / "termpack";
    fs::create_directories(into);
  }
  void TearDown() override { fs::remove_all(base); }

  // Packs `members` behind the unpacking program and runs it in `into` (after `prefix`, a shell
  // command such as a ulimit); gives its exit status, -1 when a signal ended it.
  int unpack(const std::vector<TermpackMember>& members, const std::string& prefix = "") {
    const fs::path stub = fs::path(VUREDE_BINARY_DIR) / "programs" / "termpack_stub";
    EXPECT_TRUE(fs::exists(stub)) << stub;
    {
      std::ofstream out(archive, std::ios::binary | std::ios::trunc);
      out << termpack_attach(read_file(stub), termpack_archive(members));
    }
    fs::permissions(archive, fs::perms(0755));
    const std::string command = "cd '" + into.string() + "' && " + prefix + "'" + archive.string() +
                                "' >'" + (base / "out").string() + "' 2>'" +
                                (base / "err").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out() { return read_file(base / "out"); }
  std::string err() { return read_file(base / "err"); }
};

// An archive holding a "../" member writes nothing, neither the good member before it nor the
// bad one above the current directory, and says it is damaged (72).
TEST_F(TermpackProgram, RefusesAParentMember) {
  EXPECT_EQ(unpack({{"good", 0644, "g"}, {"../escaped", 0644, "x"}}), termpack_damaged_status);
  EXPECT_FALSE(fs::exists(base / "escaped"));
  EXPECT_TRUE(fs::is_empty(into));
}

// Good members come out with their permission bits but never set-uid, set-gid or sticky; the
// user's files are written only where none stands yet.
TEST_F(TermpackProgram, UnpacksWithoutSpecialBitsAndKeepsTheUsersFiles) {
  {
    std::ofstream book(into / "vurede.dat", std::ios::binary);
    book << "the user's book";
  }
  EXPECT_EQ(unpack({{"vurede", 07777, "program"},
                    {"daten/term.prt", 0644, "127"},
                    {"vurede.dat", 0644, "sample", true},
                    {"term.prt", 0644, "delivered", true}}),
            0)
      << err();
  EXPECT_EQ(read_file(into / "vurede"), "program");
  EXPECT_EQ(read_file(into / "daten" / "term.prt"), "127");
  EXPECT_EQ(fs::status(into / "vurede").permissions(), fs::perms(0777));
  EXPECT_EQ(read_file(into / "vurede.dat"), "the user's book");
  EXPECT_EQ(read_file(into / "term.prt"), "delivered");
  EXPECT_NE(out().find("behalte vurede.dat"), std::string::npos) << out();
  EXPECT_NE(out().find("3 Dateien entpackt"), std::string::npos) << out();
}

// A name with control characters reaches the terminal escaped, whether it is refused (C0) or
// unpacked (DEL, C1).
TEST_F(TermpackProgram, ShowsHostileNamesEscaped) {
  EXPECT_EQ(unpack({{"\x1b]0;x\x07\x1b[2J", 0644, "x"}}), termpack_damaged_status);
  EXPECT_EQ(err().find('\x1b'), std::string::npos) << err();
  EXPECT_NE(err().find("\\x1b]0;x\\x07\\x1b[2J"), std::string::npos) << err();
  EXPECT_EQ(unpack({{"del\x7f\xc2\x9b"
                     "2J",
                     0644, "x"}}),
            0)
      << err();
  EXPECT_NE(out().find("entpacke del\\x7f\\xc2\\x9b2J"), std::string::npos) << out();
  EXPECT_EQ(out().find('\x7f'), std::string::npos) << out();
}

// A file that does not fit (here a file size limit of 8 KB, which the file system reports as it
// reports a full disk) ends the unpacking with the error number of a full disk, 61, not with a
// signal or the number of a damaged archive.
TEST_F(TermpackProgram, AFullDiskIsNamedInTheExitStatus) {
  EXPECT_EQ(unpack({{"small", 0644, "s"}, {"vurede", 0755, std::string(64 * 1024, 'v')}},
                   "ulimit -f 16 && "),
            61);
  EXPECT_NE(err().find("vurede"), std::string::npos) << err();
  EXPECT_FALSE(fs::exists(into / "vurede"));
}

}  // namespace
