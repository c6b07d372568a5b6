// Plain host files: a whole file replaced where it stands or where its link leads, a pipe written
// as it stands, no staging file left and no user's file touched on the way; reads with a limit.
#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class HostFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/vurede-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
  }
  void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::vector<std::string> names() {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }
};

TEST_F(HostFiles, ReplaceWritesTheFileOrWhereItsLinkLeads) {
  write(dir / "alt.ics", "alt");
  fs::permissions(dir / "alt.ics", fs::perms(0640));
  write(dir / "alt.ics.neu", "meins");  // a user's file of a name a staging might take
  fs::create_symlink("alt.ics", dir / "verweis.ics");
  fs::create_symlink("neu.ics", dir / "ins-leere.ics");
  struct Case {
    const char* path;
    const char* holder;  // the file that must hold the bytes afterwards
  } cases[] = {
      {"frisch.ics", "frisch.ics"},
      {"alt.ics", "alt.ics"},
      {"verweis.ics", "alt.ics"},
      {"ins-leere.ics", "neu.ics"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::string bytes = std::string("BEGIN:VCALENDAR ") + c.path;
    ASSERT_TRUE(host_replace_file((dir / c.path).string(), bytes, error)) << c.path << error;
    EXPECT_EQ(read(dir / c.holder), bytes) << c.path;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "verweis.ics"));
  EXPECT_TRUE(fs::is_symlink(dir / "ins-leere.ics"));
  EXPECT_EQ(fs::status(dir / "alt.ics").permissions(), fs::perms(0640));
  EXPECT_EQ(read(dir / "alt.ics.neu"), "meins");
  EXPECT_EQ(names(), (std::vector<std::string>{"alt.ics", "alt.ics.neu", "frisch.ics",
                                               "ins-leere.ics", "neu.ics", "verweis.ics"}));
}

TEST_F(HostFiles, ReplaceWritesAPipeAsItStandsAndRefusesWhatItMayNotWrite) {
  const fs::path pipe = dir / "rohr";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The reader is a child that copies the pipe into a file; an alarm ends it should the pipe
  // never be written.
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    alarm(10);
    const int in = open(pipe.c_str(), O_RDONLY);
    const int out = open((dir / "empfangen").c_str(), O_WRONLY | O_CREAT, 0600);
    char block[256];
    for (ssize_t n; (n = ::read(in, block, sizeof block)) > 0;) {
      if (::write(out, block, static_cast<size_t>(n)) != n) _exit(1);
    }
    _exit(0);
  }
  std::string error;
  EXPECT_TRUE(host_replace_file(pipe.string(), "durch das Rohr", error)) << error;
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_EQ(read(dir / "empfangen"), "durch das Rohr");
  EXPECT_TRUE(fs::is_fifo(pipe));

  fs::create_directory(dir / "ordner");
  EXPECT_FALSE(host_replace_file((dir / "ordner").string(), "x", error));
  EXPECT_FALSE(host_replace_file((dir / "fehlt" / "x.ics").string(), "x", error));
  if (geteuid() != 0) {  // root may write any file
    write(dir / "fest.ics", "alt");
    fs::permissions(dir / "fest.ics", fs::perms(0444));
    EXPECT_FALSE(host_replace_file((dir / "fest.ics").string(), "neu", error));
    EXPECT_EQ(read(dir / "fest.ics"), "alt");
  }
  EXPECT_TRUE(fs::is_directory(dir / "ordner"));
}

TEST_F(HostFiles, ReadStopsPastItsLimit) {
  write(dir / "zehn", "0123456789");
  struct Case {
    size_t limit;
    bool more;  // the file holds more than the limit
  } cases[] = {{SIZE_MAX, false}, {10, false}, {9, true}, {0, true}};
  for (const Case& c : cases) {
    std::string bytes, error;
    ASSERT_TRUE(host_read_file((dir / "zehn").string(), bytes, error, c.limit)) << error;
    EXPECT_EQ(bytes.size() > c.limit, c.more) << c.limit;
    if (!c.more) {
      EXPECT_EQ(bytes, "0123456789");
    }
  }
  std::string bytes, error;
  EXPECT_FALSE(host_read_file((dir / "fehlt").string(), bytes, error));
  EXPECT_FALSE(error.empty());
}

// Whole-file reads of what is no file: each is refused at once with ENXIO, where a plain read
// would wait for a writer for ever (a pipe that some other program holds open for writing too).
// A device is read as it stands.
TEST_F(HostFiles, ReadRefusesPipesSocketsAndDirectories) {
  ASSERT_EQ(mkfifo((dir / "rohr").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "offen").c_str(), 0600), 0);
  const int writer = open((dir / "offen").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "sockel").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(sock, 1), 0);
  fs::create_directory(dir / "ordner");
  fs::create_symlink("rohr", dir / "verweis");
  for (const char* name : {"rohr", "offen", "sockel", "ordner", "verweis"}) {
    std::string bytes, error;
    errno = 0;
    EXPECT_FALSE(host_read_file((dir / name).string(), bytes, error)) << name;
    EXPECT_EQ(errno, ENXIO) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  close(writer);
  close(sock);
  std::string bytes = "alt", error;
  EXPECT_TRUE(host_read_file("/dev/null", bytes, error)) << error;
  EXPECT_EQ(bytes, "");
}

}  // namespace
