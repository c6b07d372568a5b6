// File number 1 and the printer ports: the reader of whole files, the writer that stages beside
// its target, and the destinations of the ports, on a temporary drive.
#include "platform/file_channel.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "tests/support/run_error_of.h"
#include "tests/support/temp_drive.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::string& bytes) { write_bytes(path, bytes); }
std::string read_file(const fs::path& path) { return read_bytes(path); }

}  // namespace

namespace {

// Drive C: on a fresh temporary directory, holding Daten\VUREDE.DAT.
class ChannelTest : public ::testing::Test {
 protected:
  TempDrive drive{"c"};
  const fs::path base = drive.base, c_root = drive.dir;

  void SetUp() override {
    fs::create_directories(c_root / "Daten");
    write_file(c_root / "Daten" / "vurede.dat", "\"01\"");
  }
};

// The input file's bytes come unchanged, whatever they are, past the block the channel reads at
// a time; the item reader (item_reader.h) makes items of them, and ends them at a DOS end byte.
TEST_F(ChannelTest, ReadRestGivesTheFileUnchanged) {
  std::string bytes = "\"05\",\"12\"\r\n\x1a after the end byte\n";
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 % 256);
  write_file(c_root / "items.dat", bytes);
  file_open_input("C:\\ITEMS.DAT");
  EXPECT_EQ(file_read_rest(), bytes);
  EXPECT_EQ(file_read_rest(), "") << "nothing is left";
  file_close_all();

  write_file(c_root / "empty.dat", "");
  file_open_input("C:\\EMPTY.DAT");
  EXPECT_EQ(file_read_rest(), "");

  // Opening another file closes the first.
  write_file(c_root / "items.dat", "a,b");
  file_open_input("C:\\ITEMS.DAT");
  file_open_input("C:\\ITEMS.DAT");
  EXPECT_EQ(file_read_rest(), "a,b");
  EXPECT_EQ(error_of([] { file_write_bytes(","); }), 54);
  file_close_all();
  EXPECT_FALSE(file_is_open());
  EXPECT_EQ(error_of([] { file_read_rest(); }), 52);
  file_open_output("C:\\ITEMS.DAT");
  EXPECT_EQ(error_of([] { file_read_rest(); }), 54);
  file_close_all();
}

// A data or settings file that is a named pipe (with or without a program holding it open for
// writing, or behind a link), a socket or a directory is error 75 at once, and nothing stays
// open: a plain open would wait for a writer, a plain read for bytes, for ever.
TEST_F(ChannelTest, WhatIsNoFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((c_root / "rohr.dat").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((c_root / "offen.dat").c_str(), 0600), 0);
  const int writer = open((c_root / "offen.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  fs::create_symlink("rohr.dat", c_root / "verweis.dat");
  fs::create_directory(c_root / "ordner.dat");
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (c_root / "sockel.dat").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const char* name :
       {"C:\\ROHR.DAT", "C:\\OFFEN.DAT", "C:\\VERWEIS.DAT", "C:\\SOCKEL.DAT", "C:\\ORDNER.DAT"}) {
    file_open_input("C:\\DATEN\\VUREDE.DAT");
    EXPECT_EQ(error_of([name] { file_open_input(name); }), error_access_denied) << name;
    EXPECT_FALSE(file_is_open()) << name;
  }
  close(writer);
  close(sock);
  // The data file beside them still opens, and a missing one is still 53.
  file_open_input("C:\\DATEN\\VUREDE.DAT");
  EXPECT_EQ(file_read_rest(), "\"01\"");
  EXPECT_EQ(error_of([] { file_open_input("C:\\FEHLT.DAT"); }), error_file_not_found);
  file_close_all();
}

// The files of a directory whose names begin with "." (where a half-written file would be).
std::vector<std::string> hidden_files(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename());
  return out;
}

TEST_F(ChannelTest, WriterStagesBesideTheTarget) {
  const fs::path target = c_root / "Daten" / "vurede.dat";
  auto write_record = [] {
    file_write_bytes("\"05\",\"Zahnarzt, 10 Uhr\"");
    file_write_bytes(",-12\r\n");
    file_write_bytes(std::string("\x1b@\x00", 3));
  };
  const std::string expected = std::string("\"05\",\"Zahnarzt, 10 Uhr\",-12\r\n\x1b@\x00", 32);

  // Without a commit the target stays as it was and no new file is left behind.
  file_open_output("C:\\DATEN\\VUREDE.DAT");
  write_record();
  EXPECT_EQ(read_file(target), "\"01\"");
  file_close_all();
  EXPECT_EQ(read_file(target), "\"01\"");
  EXPECT_TRUE(hidden_files(target.parent_path()).empty());

  // Opening another file before the commit throws the new text away too.
  file_open_output("C:\\DATEN\\VUREDE.DAT");
  write_record();
  file_open_input("C:\\DATEN\\VUREDE.DAT");
  file_close_all();
  EXPECT_EQ(read_file(target), "\"01\"");
  EXPECT_TRUE(hidden_files(target.parent_path()).empty());

  // With the commit the target holds exactly the bytes written.
  chmod(target.c_str(), 0640);
  file_open_output("c:\\daten\\Vurede.Dat");
  write_record();
  file_commit();
  EXPECT_FALSE(file_is_open());
  EXPECT_EQ(read_file(target), expected);
  EXPECT_TRUE(hidden_files(target.parent_path()).empty());
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A new file is created in lower case; a large text goes through in blocks.
  file_open_output("C:\\DATEN\\NEU.DAT");
  const std::string block(200000, 'x');
  file_write_bytes(block);
  file_commit();
  EXPECT_EQ(read_file(c_root / "Daten" / "neu.dat"), block);

  EXPECT_EQ(error_of([] { file_commit(); }), 52);
}

class PrinterTest : public ChannelTest {
 protected:
  void TearDown() override {
    unsetenv("VUREDE_LPT1");
    unsetenv("VUREDE_LPT2");
    unsetenv("VUREDE_LPT3");
  }
};

TEST_F(PrinterTest, PortsReachTheirDestinations) {
  const std::string bytes = std::string("\x1b@\r\n\x84\x00\xff\n", 8);
  // A file destination is appended to.
  const fs::path file = base / "printer.out";
  write_file(file, "before|");
  setenv("VUREDE_LPT1", file.c_str(), 1);
  for (const char* port : {"LPT1:", "prn", "lpt1"}) {
    file_open_printer(port);
    file_write_bytes(bytes);
    file_close_all();
  }
  EXPECT_EQ(read_file(file), "before|" + bytes + bytes + bytes);

  // A command receives the bytes on its standard input.
  const fs::path piped = base / "piped.out";
  setenv("VUREDE_LPT2", ("|cat >" + piped.string()).c_str(), 1);
  file_open_printer("Lpt2:");
  file_write_bytes(bytes);
  file_write_bytes("\r\n");
  file_close_all();
  EXPECT_EQ(read_file(piped), bytes + "\r\n");

  // Unset: lpt3.prn in the working directory.
  file_open_printer("LPT3");
  file_write_bytes("x");
  file_close_all();
  EXPECT_EQ(read_file(c_root / "lpt3.prn"), "x");

  // A command that ends before the bytes are written.
  setenv("VUREDE_LPT2", "|true", 1);
  file_open_printer("LPT2");
  EXPECT_EQ(error_of([] { file_write_bytes(std::string(1 << 20, 'x')); }), 25);
  file_close_all();

  const struct {
    const char* port;
    int error;
  } refused[] = {{"LPT4", 68}, {"COM1:", 68}, {"", 68}, {"LPT1::", 68}, {"C:\\X.DAT", 68}};
  for (const auto& test : refused) {
    SCOPED_TRACE(test.port);
    EXPECT_EQ(error_of([&] { file_open_printer(test.port); }), test.error);
  }
  setenv("VUREDE_LPT1", (base / "no" / "such" / "dir").c_str(), 1);
  EXPECT_EQ(error_of([] { file_open_printer("LPT1"); }), 57);
  EXPECT_FALSE(file_is_open());
}

// One printout, one opening of a file destination: a file moved away (to hand it on) or deleted
// after a printout gets nothing of the next one, which makes the destination anew.
TEST_F(PrinterTest, EveryPrintoutOpensAFileDestinationAnew) {
  const fs::path file = base / "printer.out";
  setenv("VUREDE_LPT1", file.c_str(), 1);
  auto printout = [](const std::string& bytes) {
    file_open_printer("LPT1:");
    file_write_bytes(bytes);
    file_finish_printer();
  };
  printout("eins");
  EXPECT_FALSE(file_is_open());
  fs::rename(file, base / "moved.out");
  printout("zwei");
  fs::remove(file);
  printout("drei");
  EXPECT_EQ(read_file(base / "moved.out"), "eins");
  EXPECT_EQ(read_file(file), "drei");
}

// A relative destination, the default one included, means the directory the program started
// in, wherever the DOS drives have taken the working directory since.
TEST_F(PrinterTest, RelativeDestinationsStayInTheStartDirectory) {
  fs::create_directories(c_root / "Archiv");
  dosfs_change_directory("C:\\ARCHIV");
  ASSERT_EQ(fs::current_path(), c_root / "Archiv");
  file_open_printer("LPT3");
  file_write_bytes("x");
  file_finish_printer();
  setenv("VUREDE_LPT2", "text:liste.txt", 1);
  file_open_printer("LPT2");
  file_write_bytes("y\r\n");
  file_finish_printer();
  EXPECT_EQ(read_file(c_root / "lpt3.prn"), "x");
  EXPECT_EQ(read_file(c_root / "liste.txt"), "y\n");
  EXPECT_FALSE(fs::exists(c_root / "Archiv" / "lpt3.prn"));
  EXPECT_FALSE(fs::exists(c_root / "Archiv" / "liste.txt"));
}

// A named pipe nobody reads, or a command that is none, is a printer that is not there: error 57
// at once, not a program frozen in its open or a printout that vanishes. A pipe that is read
// takes the whole printout, however slowly its reader takes it.
TEST_F(PrinterTest, DestinationsThatCannotTakeAPrintoutAreRefusedAtOnce) {
  const fs::path fifo = base / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& destination : {fifo.string(), "text:" + fifo.string(), std::string("|"),
                                         std::string("|  "), std::string("text|")}) {
    SCOPED_TRACE(destination);
    setenv("VUREDE_LPT1", destination.c_str(), 1);
    EXPECT_EQ(error_of([] { file_open_printer("LPT1"); }), 57);
    EXPECT_FALSE(file_is_open());
  }

  const fs::path out = base / "read.out";
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    execl("/bin/sh", "sh", "-c",
          ("sleep 0.2; exec cat <" + fifo.string() + " >" + out.string()).c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  setenv("VUREDE_LPT1", fifo.c_str(), 1);
  // The reader opens its end a moment later: until then the pipe is a printer not yet on.
  int error = 57;
  for (int i = 0; i < 500 && error == 57; ++i) {
    error = error_of([] { file_open_printer("LPT1"); });
    if (error == 57) usleep(10000);
  }
  ASSERT_EQ(error, 0);
  const std::string bytes(1 << 20, 'z');
  file_write_bytes(bytes);
  file_finish_printer();
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_EQ(read_file(out), bytes);
}

// Closing the channel waits a moment for a printer command: one that fails or cannot be started
// is reported (a failing lp must not lose printouts silently), one that hangs is left running.
TEST_F(PrinterTest, ClosingWaitsForTheCommandAndReportsItsFailure) {
  const struct {
    std::string command;
    int error;  // of the close; 0 none
  } cases[] = {
      {"|cat >/dev/null", 0},          {"|false", 25},
      {"|cat >/dev/full", 25},         {"|kill -TERM $$", 25},
      {"|keinbefehl-vurede-test", 57}, {"|exit 126", 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    setenv("VUREDE_LPT1", c.command.c_str(), 1);
    // The error may come at the write already, when the command has ended by then.
    const int error = error_of([] {
      file_open_printer("LPT1");
      file_write_bytes("\x1b@\r\n");
      file_close_all();
    });
    EXPECT_EQ(error, c.error);
    // As the error handler does: the close after the error reports nothing again.
    EXPECT_EQ(error_of([] { file_close_all(); }), 0);
    EXPECT_FALSE(file_is_open());
  }

  // A command that hangs: the close comes back after its few seconds, without an error, and the
  // command runs on.
  const fs::path pid_file = base / "sleep.pid";
  setenv("VUREDE_LPT1", ("|echo $$ >" + pid_file.string() + "; exec sleep 100").c_str(), 1);
  file_open_printer("LPT1");
  file_write_bytes("x");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of([] { file_close_all(); }), 0);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_LT(waited, std::chrono::seconds(20));
  const pid_t sleeper = static_cast<pid_t>(std::stol(read_file(pid_file)));
  EXPECT_EQ(kill(sleeper, 0), 0) << "still running";
  kill(sleeper, SIGKILL);
  // Reaped at a later close.
  for (int i = 0; i < 100 && kill(sleeper, 0) == 0; ++i) {
    usleep(10000);
    file_close_all();
  }
  EXPECT_NE(kill(sleeper, 0), 0) << "reaped, not a zombie";
}

}  // namespace
