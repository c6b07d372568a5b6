// Drives, DOS paths and directory listings, on a temporary drive of the host.
#include "platform/dosfs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <csignal>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/file_channel.h"
#include "platform/run_error.h"
#include "tests/support/run_error_of.h"
#include "tests/support/temp_drive.h"

namespace fs = std::filesystem;

namespace {

// The parent directory must exist already: a stream that cannot open raises nothing here. An
// existing file is cut to nothing before the new bytes go in.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A missing file reads as an empty string, just like an empty one, so tests that care about
// presence ask fs::exists as well.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Drive C: and D: on two fresh temporary directories, A:, B: and E: absent. C: holds
//   Daten/ (vurede.dat, Test.DAT, Sub/), readme.TXT, and the process starts in C:'s root.
class DosfsTest : public ::testing::Test {
 protected:
  // Must stay the first member: the paths below are initialised from it, and members are built in
  // the order of their declaration.
  TempDrive drive{"c", "d"};
  const fs::path base = drive.base, c_root = drive.dir, d_root = drive.base / "d";

  void SetUp() override {
    // The host names mix upper and lower case on purpose, so a lookup passes only if it finds the
    // host's own spelling.
    fs::create_directories(c_root / "Daten" / "Sub");
    fs::create_directories(d_root);
    write_file(c_root / "Daten" / "vurede.dat", "\"01\"");
    write_file(c_root / "Daten" / "Test.DAT", "");
    write_file(c_root / "readme.TXT", "");
    // Drives and the starting directory are worked out here from the environment and the working
    // directory. A test that changes either of them has to call this again before the change
    // counts.
    dosfs_init();
  }

  std::string c(const std::string& relative) const {
    // An empty name is handled apart because joining a path with "" appends a separator, and
    // normalising keeps it: the root with a trailing slash would not compare equal to the root
    // without one.
    return relative.empty() ? c_root.string() : (c_root / relative).string();
  }
};

TEST_F(DosfsTest, DrivesFollowEnvironmentAndWorkingDirectory) {
  // Drives are numbered from A: as 0, so 2 is C:, 3 is D: and 4 is E:.
  EXPECT_TRUE(dosfs_drive_present(2));
  EXPECT_TRUE(dosfs_drive_present(3));
  EXPECT_FALSE(dosfs_drive_present(0));
  EXPECT_FALSE(dosfs_drive_present(4));
  EXPECT_EQ(dosfs_current_drive(), 2);
  // A drive's root is the empty string. Deeper directories come without a leading backslash too,
  // as in DATEN\SUB.
  EXPECT_EQ(dosfs_current_directory(2), "");

  // Started deep inside C: the directory is known in DOS spelling.
  fs::current_path(c_root / "Daten" / "Sub");
  dosfs_init();
  EXPECT_EQ(dosfs_current_drive(), 2);
  EXPECT_EQ(dosfs_current_directory(2), "DATEN\\SUB");

  // The longest match wins: D: inside C:.
  setenv("VUREDE_DRIVE_D", c("Daten").c_str(), 1);
  dosfs_init();
  // The process stands in Daten/Sub, which lies in C: as DATEN\SUB and in D: as SUB. D:'s root is
  // the longer path, so D: becomes current, and C: starts at its root.
  EXPECT_EQ(dosfs_current_drive(), 3);
  EXPECT_EQ(dosfs_current_directory(3), "SUB");
  EXPECT_EQ(dosfs_current_directory(2), "");

  // Outside every drive: C:, at its root, and the working directory goes there.
  setenv("VUREDE_DRIVE_D", d_root.c_str(), 1);
  fs::current_path(base);
  dosfs_init();
  EXPECT_EQ(dosfs_current_drive(), 2);
  EXPECT_EQ(fs::current_path(), c_root);

  // error_of gives the number of the run error its callable raises, or 0 when none is raised. The
  // refused calls must also leave the current drive alone, which is checked after them.
  EXPECT_EQ(error_of([] { dosfs_select_drive(0); }), 71);
  EXPECT_EQ(error_of([] { dosfs_current_directory(4); }), 71);
  EXPECT_EQ(dosfs_current_drive(), 2);

  // A drive whose directory is missing on the host is not ready.
  setenv("VUREDE_DRIVE_A", (base / "floppy").c_str(), 1);
  dosfs_init();
  EXPECT_FALSE(dosfs_drive_present(0));
  EXPECT_EQ(error_of([] { dosfs_host_path("A:\\X.DAT"); }), 71);
}

TEST_F(DosfsTest, PathsResolveComponentByComponent) {
  struct Case {
    std::string start;  // current directory of C: before the lookup
    std::string dos_path;
    std::string host;  // relative to C:'s root, "D:" prefix for D:'s root; or an error number
    int error;
  };
  // For example, from \DATEN\SUB the path ..\..\..\README.TXT reaches the root after two steps,
  // stays there on the third, and then finds readme.TXT. A last component that does not exist is
  // no error and gets a lower-case host name, as NeuDat.DAT becomes neudat.dat. A missing
  // directory before it is 53, a malformed name 64 and an absent drive 71. "1:" counts as a
  // malformed name because it is no letter, while "Z:" is an absent drive.
  const Case cases[] = {
      {"\\", "C:\\", "", 0},
      {"\\", "C:\\DATEN\\VUREDE.DAT", "Daten/vurede.dat", 0},
      {"\\", "c:daten\\vurede.dat", "Daten/vurede.dat", 0},
      {"\\DATEN", "c:vurede.dat", "Daten/vurede.dat", 0},
      {"\\DATEN", "C:\\readme.txt", "readme.TXT", 0},
      {"\\", "dAtEn\\TeSt.dAt", "Daten/Test.DAT", 0},
      {"\\DATEN\\SUB", "..\\..\\..\\README.TXT", "readme.TXT", 0},
      {"\\DATEN\\SUB", "..\\..\\..", "", 0},
      {"\\DATEN\\SUB", ".\\..\\.", "Daten", 0},
      {"\\DATEN\\SUB", "\\", "", 0},
      {"\\", "C:\\DATEN\\NeuDat.DAT", "Daten/neudat.dat", 0},
      {"\\", "C:\\DATEN\\", "Daten", 0},
      {"\\", "C:\\DATEN\\\\SUB", "Daten/Sub", 0},
      {"\\", "D:\\TERM.PRT", "D:term.prt", 0},
      {"\\", "C:\\NOWHERE\\X.DAT", "", 53},
      {"\\", "C:\\DATEN\\VUREDE.DAT\\X", "", 53},
      {"\\", "C:\\DATEN\\A*B.DAT", "", 64},
      {"\\", "C:\\DATEN\\A?.DAT", "", 64},
      {"\\", "C:\\DATEN\\A+B.DAT", "", 64},
      {"\\", "C:\\TOOLONGNAME.DAT", "", 64},
      {"\\", "C:\\X.DATA", "", 64},
      {"\\", "C:\\A.B.C", "", 64},
      {"\\", "C:\\.DAT", "", 64},
      {"\\", "1:\\X", "", 64},
      {"\\", "A:\\X.DAT", "", 71},
      {"\\", "e:x.dat", "", 71},
      {"\\", "Z:\\X.DAT", "", 71},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.start + " then " + test.dos_path);
    // Every start is given from the root, so the directory left by the case before has no
    // influence.
    dosfs_change_directory("C:" + test.start);
    std::string host;
    const int error = error_of([&] { host = dosfs_host_path(test.dos_path); });
    EXPECT_EQ(error, test.error);
    // After an expected error no path was assigned, so there is nothing to compare.
    if (test.error != 0) continue;
    // "D:term.prt" loses its first two characters and is joined to D:'s root; all other entries
    // are relative to C:'s root.
    const std::string expected =
        test.host.rfind("D:", 0) == 0 ? (d_root / test.host.substr(2)).string() : c(test.host);
    // Normalising works on the text alone, so paths to files that do not exist yet can be compared
    // too.
    EXPECT_EQ(fs::path(host).lexically_normal(), fs::path(expected).lexically_normal());
  }
}

TEST_F(DosfsTest, CurrentDirectoryPerDriveAndWorkingDirectory) {
  dosfs_change_directory("daten\\sub");
  EXPECT_EQ(dosfs_current_directory(2), "DATEN\\SUB");
  EXPECT_EQ(fs::current_path(), c_root / "Daten" / "Sub");

  // Another drive's directory changes without moving the working directory.
  fs::create_directories(d_root / "Briefe");
  // Each drive remembers its own directory. Only a change on the current drive moves the working
  // directory of the process.
  dosfs_change_directory("D:briefe");
  EXPECT_EQ(dosfs_current_directory(3), "BRIEFE");
  EXPECT_EQ(fs::current_path(), c_root / "Daten" / "Sub");

  // Selecting a drive moves the process to the directory remembered for it, here the one set while
  // C: was still current.
  dosfs_select_drive(3);
  EXPECT_EQ(fs::current_path(), d_root / "Briefe");
  // A path without a drive letter is resolved on the current drive, from its current directory.
  EXPECT_EQ(fs::path(dosfs_host_path("x.dat")), d_root / "Briefe" / "x.dat");
  dosfs_select_drive(2);
  EXPECT_EQ(fs::current_path(), c_root / "Daten" / "Sub");

  // ".." never leaves a drive's root.
  dosfs_change_directory("..\\..\\..\\..");
  EXPECT_EQ(dosfs_current_directory(2), "");
  EXPECT_EQ(fs::current_path(), c_root);

  // A failed change leaves everything as it was.
  dosfs_change_directory("DATEN");
  // Three ways to fail: a missing directory, a file where a directory is needed, and an absent
  // drive. The remembered directory and the working directory are both checked afterwards.
  EXPECT_EQ(error_of([] { dosfs_change_directory("\\NOWHERE"); }), 53);
  EXPECT_EQ(error_of([] { dosfs_change_directory("\\README.TXT"); }), 53);
  EXPECT_EQ(error_of([] { dosfs_change_directory("A:\\"); }), 71);
  EXPECT_EQ(dosfs_current_directory(2), "DATEN");
  EXPECT_EQ(fs::current_path(), c_root / "Daten");

  // No 64-character limit.
  fs::path deep = c_root;
  std::string dos;
  // The DOS path grows to 86 characters: ten parts of 7 and two of 8, each with its backslash.
  for (int i = 0; i < 12; ++i) {
    deep /= "level" + std::to_string(i);
    dos += "\\LEVEL" + std::to_string(i);
  }
  fs::create_directories(deep);
  dosfs_change_directory(dos);
  // The backslash is put in front because the current directory is reported without it, while the
  // path built above starts with one.
  EXPECT_EQ("\\" + dosfs_current_directory(2), dos);
  EXPECT_EQ(fs::current_path(), deep);

  // Save and restore of the places.
  const DosfsPlaces places = dosfs_save_places();
  dosfs_change_directory("D:\\");
  dosfs_select_drive(3);
  dosfs_change_directory("C:\\");
  EXPECT_TRUE(dosfs_restore_places(places));
  EXPECT_EQ(dosfs_current_drive(), 2);
  EXPECT_EQ("\\" + dosfs_current_directory(2), dos);
  EXPECT_EQ(dosfs_current_directory(3), "BRIEFE");
  EXPECT_EQ(fs::current_path(), deep);
}

TEST_F(DosfsTest, UnreadableDirectoryIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory; the errno table covers 75";
  fs::create_directories(c_root / "Secret");
  // Without any permission bits the directory can be neither entered nor listed, so changing to it
  // and searching it must both give 75.
  chmod((c_root / "Secret").c_str(), 0);
  EXPECT_EQ(error_of([] { dosfs_change_directory("SECRET"); }), 75);
  EXPECT_EQ(dosfs_current_directory(2), "");
  EXPECT_EQ(fs::current_path(), c_root);
  EXPECT_EQ(error_of([] { dosfs_find("C:\\SECRET\\*.*", 16); }), 75);
  // Gives the owner access again; a recursive removal of the tree could not list the directory
  // otherwise.
  chmod((c_root / "Secret").c_str(), 0700);
}

TEST(DriveName, AToEOnly) {
  EXPECT_EQ(dosfs_drive_name(0), "A:");
  EXPECT_EQ(dosfs_drive_name(4), "E:");
  // Numbers just outside the range 0 to 4 give an empty name, not an error.
  EXPECT_EQ(dosfs_drive_name(5), "");
  EXPECT_EQ(dosfs_drive_name(-1), "");
}

TEST(RunErrorFromErrno, HostErrorsMapToErrorNumbers) {
  const struct {
    int error;
    int number;
  } table[] = {
      {ENOENT, 53}, {ENOTDIR, 53}, {EEXIST, 58}, {ENOTEMPTY, 58}, {EXDEV, 74},
      {ENOSPC, 61}, {EDQUOT, 61},  {EROFS, 70},  {EACCES, 75},    {EPERM, 75},
      {EISDIR, 75}, {EIO, 57},     {EPIPE, 25},  {ENOMEDIUM, 71}, {ENAMETOOLONG, 64},
      {ENODEV, 68}, {EMFILE, 67},
  };
  // Several host errors share one number, so the mapping cannot be turned round: ENOENT and
  // ENOTDIR both give 53. A read-only file system (70) is kept apart from missing permission (75).
  for (const auto& row : table) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(run_error_from_errno(row.error), row.number);
  }
}

TEST_F(DosfsTest, FileOperationsRaiseTheirErrors) {
  write_file(c_root / "ro.dat", "old");
  // On the host, removing a file depends on the permissions of its directory, not on those of the
  // file. The 75 expected for deleting this one therefore has to come from a look at the file's
  // own mode.
  chmod((c_root / "ro.dat").c_str(), 0444);
  struct Case {
    const char* what;
    std::function<void()> operation;
    int error;
  };
  const Case cases[] = {
      {"open missing file", [] { file_open_input("C:\\MISSING.DAT"); }, 53},
      {"open in missing directory", [] { file_open_input("C:\\NODIR\\X.DAT"); }, 53},
      {"open a directory", [] { file_open_input("C:\\DATEN"); }, 75},
      {"open on absent drive", [] { file_open_input("B:\\X.DAT"); }, 71},
      {"open bad name", [] { file_open_input("C:\\BAD|NAME"); }, 64},
      {"create bad name", [] { file_open_output("C:\\A*.DAT"); }, 64},
      {"write over read-only file", [] { file_open_output("C:\\RO.DAT"); }, 75},
      {"delete read-only file", [] { dosfs_delete("C:\\RO.DAT"); }, 75},
      {"delete missing file", [] { dosfs_delete("C:\\MISSING.DAT"); }, 53},
      {"read with nothing open", [] { file_read_rest(); }, 52},
      {"write with nothing open", [] { file_write_bytes(","); }, 52},
      {"disk full",
       [] {
         // Writing to this device fails with ENOSPC, which run_error_from_errno turns into 61. It
         // is given as a host path with forward slashes, not as a DOS path.
         file_open_append("/dev/full");
         file_write_bytes("x");
       },
       61},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The cases with nothing open need this: a file opened by an earlier case would otherwise
    // still be there to read or write.
    file_close_all();
    EXPECT_EQ(error_of(test.operation), test.error);
  }
  // The refused open for output must not have emptied the file.
  EXPECT_EQ(read_file(c_root / "ro.dat"), "old");
  // A read-only file system (70) has a test of its own below.

  EXPECT_TRUE(dosfs_exists("C:\\ReadMe.Txt"));
  // A missing directory on the way makes the answer false, where dosfs_host_path would raise 53.
  EXPECT_FALSE(dosfs_exists("C:\\NODIR\\README.TXT"));
  dosfs_delete("C:\\README.TXT");
  EXPECT_FALSE(fs::exists(c_root / "readme.TXT"));
  EXPECT_FALSE(dosfs_exists("C:\\README.TXT"));
  EXPECT_GT(dosfs_free_space(2), 0);
}

// A read-only file system is a write-protected disk (70) for every way of writing, while a file
// that is itself read-only stays 75. Needs a tmpfs mount, which only a privileged test may make.
TEST_F(DosfsTest, ReadOnlyFileSystemIsWriteProtection) {
  const fs::path e_root = base / "e";
  fs::create_directories(e_root);
  // Mounted writable first, since the files have to be created before the remount makes the whole
  // file system read-only. A refused mount ends the test here, with nothing to undo.
  if (mount("tmpfs", e_root.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs mount here";
  write_file(e_root / "alt.dat", "old");
  write_file(e_root / "ro.dat", "old");
  chmod((e_root / "ro.dat").c_str(), 0444);
  // The result is only kept for now and checked in the last line. A fatal assertion here would
  // leave the function with the file system still mounted.
  const bool read_only = mount("tmpfs", e_root.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "") == 0;
  setenv("VUREDE_DRIVE_E", e_root.c_str(), 1);
  dosfs_init();
  const struct {
    const char* what;
    std::function<void()> operation;
  } cases[] = {
      {"write over a file", [] { file_open_output("E:\\ALT.DAT"); }},
      {"write over a read-only file", [] { file_open_output("E:\\RO.DAT"); }},
      {"create a file", [] { file_open_output("E:\\NEU.DAT"); }},
      {"delete a file", [] { dosfs_delete("E:\\ALT.DAT"); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    file_close_all();
    // RO.DAT gives 70 as well, though its own mode would mean 75: the state of the file system
    // comes before that of the file.
    EXPECT_EQ(error_of(test.operation), 70);
  }
  // A file still open on the mount would make umount fail as busy.
  file_close_all();
  EXPECT_EQ(read_file(e_root / "alt.dat"), "old");
  umount(e_root.c_str());
  // Other tests count on E: being absent.
  unsetenv("VUREDE_DRIVE_E");
  EXPECT_TRUE(read_only);
}

// The names a listing gives, each as "NAME/attribute".
std::vector<std::string> listing(const std::string& pattern, int attribute) {
  // The attribute is a sum of DOS bits: 1 for read-only, 16 for a directory and 32 for archive, so
  // a read-only file shows as 33. The result is sorted by bytes because the order of a listing is
  // not what is tested.
  std::vector<std::string> out;
  for (const DosEntry& e : dosfs_find(pattern, attribute))
    out.push_back(e.name + "/" + std::to_string(e.attribute));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(DosfsTest, FindListsDosNames) {
  const fs::path d = c_root / "Daten";
  write_file(d / "readme.txt", "");
  write_file(d / "Meeting notes 2024.dat", "");
  write_file(d / "Meeting minutes.dat", "");
  // Names that begin with a dot get no DOS name. Neither this file nor the directory .git below
  // may turn up in a listing.
  write_file(d / ".hidden", "");
  write_file(d / "a+b.dat", "");
  // Both names come down to TEST.DAT. "TEST.dat" sorts first by bytes and takes the plain name,
  // which leaves TEST~472.DAT for "Test.DAT".
  write_file(d / "TEST.dat", "");  // differs from Test.DAT only in case
  write_file(d / "Straße.dat", "");
  // The literal is split because a "d" straight after \xB3 would be read as another digit of the
  // hexadecimal escape.
  write_file(d / "\xC5\x82\xC3\xB3"
                 "d\xC5\xBA.dat",
             "");  // łódź.dat
  write_file(d / "ro.dat", "");
  chmod((d / "ro.dat").c_str(), 0444);
  fs::create_directories(d / "Archiv.2020");
  fs::create_directories(d / ".git");
  // A link whose target does not exist is left out of the listing.
  symlink("/nonexistent", (d / "broken.dat").c_str());

  // The source is UTF-8 while listings are in code page 437, so the expected names have to be
  // converted.
  const std::string ss = cp437("ß");
  const std::string o_acute = cp437("ó");
  std::vector<std::string> all = {
      "./16",
      "../16",
      "A_B~489.DAT/32",
      "ARCH~532.202/16",
      "L" + o_acute + "DZ~301.DAT/32",
      "MEET~21.DAT/32",
      "MEET~927.DAT/32",
      "README.TXT/32",
      "RO.DAT/33",
      "STRA" + ss + "E.DAT/32",
      "SUB/16",
      "TEST.DAT/32",
      "TEST~472.DAT/32",
      "VUREDE.DAT/32",
  };
  // The list above is not in byte order: "./16" stands before "../16", but a dot sorts before a
  // slash. The lists in the table below are compared as they stand, so new entries there must be
  // put in byte order.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(listing("C:\\DATEN\\*.*", 16), all);
  // A path ending in a backslash lists the directory as *.* does.
  EXPECT_EQ(listing("C:\\DATEN\\", 16), all);

  // Attribute 0 gives files only, read-only ones included, and 16 adds directories to them. "*"
  // without a dot matches only names without an extension, so VUREDE.DAT is missing there. A
  // missing directory gives an empty list, while an absent drive raises 71.
  const struct {
    std::string pattern;
    int attribute;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\DATEN\\vurede.dat", 0, {"VUREDE.DAT/32"}},
      {"C:\\DATEN\\VuReDe.DaT", 33, {"VUREDE.DAT/32"}},
      {"C:\\DATEN\\*.txt", 0, {"README.TXT/32"}},
      {"C:\\DATEN\\t*.*", 0, {"TEST.DAT/32", "TEST~472.DAT/32"}},
      {"C:\\DATEN\\????.dat", 0, {"RO.DAT/33", "TEST.DAT/32"}},
      {"C:\\DATEN\\*", 16, {"../16", "./16", "SUB/16"}},
      {"C:\\DATEN\\*.*",
       0,
       {"A_B~489.DAT/32", "L" + o_acute + "DZ~301.DAT/32", "MEET~21.DAT/32", "MEET~927.DAT/32",
        "README.TXT/32", "RO.DAT/33", "STRA" + ss + "E.DAT/32", "TEST.DAT/32", "TEST~472.DAT/32",
        "VUREDE.DAT/32"}},  // no directories, so neither "." nor ".."
      {"C:\\DATEN\\..", 16, {"../16"}},
      {"C:\\DATEN\\s*.*", 0, {"STRA" + ss + "E.DAT/32"}},
      {"C:\\DATEN\\*.nix", 16, {}},
      {"C:\\NOWHERE\\*.*", 16, {}},
      {"C:\\*.*", 16, {"DATEN/16", "README.TXT/32"}},  // no ".." at the root
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.pattern);
    EXPECT_EQ(listing(test.pattern, test.attribute), test.names);
  }
  EXPECT_EQ(error_of([] { dosfs_find("A:\\*.*", 16); }), 71);

  // Short names lead back to their host entries, and the host name comes with the entry.
  EXPECT_EQ(fs::path(dosfs_host_path("C:\\DATEN\\MEET~927.DAT")), d / "Meeting notes 2024.dat");
  EXPECT_EQ(fs::path(dosfs_host_path("c:\\daten\\test~472.dat")), d / "Test.DAT");
  EXPECT_EQ(fs::path(dosfs_host_path("c:\\daten\\a_b~489.dat")), d / "a+b.dat");
  dosfs_change_directory("C:\\DATEN\\ARCH~532.202");
  EXPECT_EQ(fs::current_path(), d / "Archiv.2020");
  for (const DosEntry& e : dosfs_find("C:\\DATEN\\MEET~21.DAT", 0))
    EXPECT_EQ(e.host_name, "Meeting minutes.dat");
}

}  // namespace

// The installer's directory operations: an old program directory with plain files, a link to a
// file outside, a link to a directory outside and a subdirectory.
class DosfsTreeTest : public DosfsTest {
 protected:
  // The directory "outside" lies beside the drive roots, so only the links in the old directory
  // lead to it.
  fs::path old_dir, outside;

  void SetUp() override {
    // Has to come first: it creates C:'s root and sets up the drives. Files added after it are
    // still found by the lookups.
    DosfsTest::SetUp();
    old_dir = c_root / "vurede";
    outside = base / "outside";
    fs::create_directories(old_dir / "sub");
    fs::create_directories(outside / "dir");
    write_file(old_dir / "vurede", "old program");
    write_file(old_dir / "term.prt", "old settings");
    write_file(old_dir / "sub" / "kept.dat", "kept");
    write_file(outside / "precious.txt", "precious");
    write_file(outside / "dir" / "inner.txt", "inner");
    fs::create_symlink(outside / "precious.txt", old_dir / "extern");
    fs::create_symlink(outside / "dir", old_dir / "dirlink");
  }
};

TEST_F(DosfsTreeTest, DeletingOldFilesTakesOnlyTheNamedPlainFilesInside) {
  write_file(old_dir / "Termine.DAT", "the user's book");
  const std::vector<std::string> names = {"VUREDE",  "term.prt", "extern",
                                          "dirlink", "sub",      "kept.dat"};
  // Only VUREDE and term.prt count. "extern" and "dirlink" are links, "sub" is a directory, and
  // kept.dat lies one level deeper, where the search does not go.
  EXPECT_EQ(dosfs_delete_plain_files("C:\\VUREDE", names), 2);
  EXPECT_FALSE(fs::exists(old_dir / "vurede"));
  EXPECT_FALSE(fs::exists(old_dir / "term.prt"));
  EXPECT_EQ(read_file(old_dir / "Termine.DAT"), "the user's book");
  EXPECT_TRUE(fs::is_symlink(old_dir / "extern"));
  EXPECT_TRUE(fs::is_symlink(old_dir / "dirlink"));
  EXPECT_EQ(read_file(outside / "precious.txt"), "precious");
  EXPECT_EQ(read_file(outside / "dir" / "inner.txt"), "inner");
  EXPECT_EQ(read_file(old_dir / "sub" / "kept.dat"), "kept");
  // Nothing left to delete: none went.
  EXPECT_EQ(dosfs_delete_plain_files("C:\\VUREDE", names), 0);
}

TEST_F(DosfsTreeTest, ADirectoryThatIsALinkIsNeitherAnOldVersionNorEmptied) {
  fs::create_symlink(outside, c_root / "linked");
  EXPECT_TRUE(dosfs_is_plain_directory("C:\\VUREDE"));
  EXPECT_FALSE(dosfs_is_plain_directory("C:\\LINKED"));
  EXPECT_FALSE(dosfs_is_plain_directory("C:\\README.TXT"));
  // The name would be found if the link were followed, so the refusal must come from the directory
  // itself. It is an error and not a count of 0.
  EXPECT_EQ(error_of([] { dosfs_delete_plain_files("C:\\LINKED", {"precious.txt"}); }), 75);
  EXPECT_EQ(read_file(outside / "precious.txt"), "precious");
}

TEST_F(DosfsTreeTest, MakingADirectoryThatExistsIsError58) {
  dosfs_make_directory("C:\\NEU");
  EXPECT_TRUE(fs::is_directory(c_root / "neu"));
  EXPECT_EQ(error_of([] { dosfs_make_directory("C:\\neu"); }), 58);
  // A plain file of that name is in the way just as a directory is.
  EXPECT_EQ(error_of([] { dosfs_make_directory("C:\\README.TXT"); }), 58);
}

TEST_F(DosfsTreeTest, CopyReplacesALinkAtTheTargetAndKeepsTheModeBits) {
  write_file(c_root / "termpack", "program bytes");
  // These bits must differ from those of a newly written data file, or the check of the copy's
  // mode below would prove nothing.
  fs::permissions(c_root / "termpack", fs::perms(0755));
  // The old directory's link "extern" stands where a file of the same name is copied to.
  fs::rename(c_root / "termpack", c_root / "extern");
  dosfs_copy_file("C:\\EXTERN", "C:\\VUREDE\\EXTERN");
  EXPECT_FALSE(fs::is_symlink(old_dir / "extern"));
  EXPECT_EQ(read_file(old_dir / "extern"), "program bytes");
  // Shows that the link itself was replaced: a copy written through it would have ended up in this
  // file.
  EXPECT_EQ(read_file(outside / "precious.txt"), "precious");
  EXPECT_EQ(fs::status(old_dir / "extern").permissions() & fs::perms::all, fs::perms(0755));

  // Larger than one block of 4096 bytes, an empty file, and a file onto itself.
  std::string large(10000, 'x');
  // The first byte of the second block is different, so a block that is lost, repeated or swapped
  // shows up. The 10000 bytes make two full blocks and a rest of 1808.
  large[4096] = 'y';
  write_file(c_root / "large.bin", large);
  write_file(c_root / "empty", "");
  dosfs_copy_file("C:\\LARGE.BIN", "C:\\VUREDE\\LARGE.BIN");
  dosfs_copy_file("C:\\EMPTY", "C:\\VUREDE\\EMPTY");
  // Both spellings lead to the same host file, which must keep its contents: opening it as the
  // target first would empty the source.
  dosfs_copy_file("C:\\LARGE.BIN", "C:\\large.bin");
  EXPECT_EQ(read_file(old_dir / "large.bin"), large);
  EXPECT_TRUE(fs::exists(old_dir / "empty"));
  EXPECT_EQ(fs::file_size(old_dir / "empty"), 0u);
  EXPECT_EQ(read_file(c_root / "large.bin"), large);
  EXPECT_EQ(error_of([] { dosfs_copy_file("C:\\MISSING", "C:\\VUREDE\\MISSING"); }), 53);
  EXPECT_EQ(error_of([] { dosfs_copy_file("C:\\EMPTY", "C:\\VUREDE\\SUB"); }), 75);
}

// A copy killed half-way leaves its staging file behind: the next start must not take it for a
// killed save and present it as rescued data. Here the file size limit kills the copy (SIGXFSZ)
// after its first block.
TEST_F(DosfsTreeTest, ACopyKilledHalfWayIsNoRescuedSave) {
  write_file(c_root / "quelle", std::string(3 * 4096, 'x'));
  // The size limit and the deadly signal must hit a process of their own, not the test program.
  const pid_t copier = fork();
  ASSERT_GE(copier, 0);
  if (copier == 0) {
    // An ignored signal would be inherited across fork, and the write would then fail with an
    // error instead of killing the process.
    signal(SIGXFSZ, SIG_DFL);
    const struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // An exception must not carry the child back into the test runner.
    try {
      dosfs_copy_file("C:\\QUELLE", "C:\\VUREDE\\KOPIE");
    } catch (...) {
    }
    // Reached only if the copy was not killed, which the check of the status then reports. _exit
    // also skips the destructors, so the child cannot clean up the directory its parent still
    // uses.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(copier, &status, 0), copier);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  // Nothing else in this directory begins with a dot, so such a name can only be the staging file.
  // Without one the checks that follow would pass for no reason.
  bool staged = false;
  for (const auto& e : fs::directory_iterator(old_dir))
    staged = staged || e.path().filename().string()[0] == '.';
  ASSERT_TRUE(staged) << "the copy left its staging file";
  // An empty result means that nothing was rescued. Neither a saved copy nor the half-written
  // target may appear in the directory.
  EXPECT_TRUE(file_settle_staging(old_dir.string()).empty());
  EXPECT_FALSE(fs::exists(old_dir / "vurede.sav"));
  EXPECT_FALSE(fs::exists(old_dir / "kopie"));
}
