// A printer list through a real CUPS: the test starts its own cupsd (Debian's cups package) on a
// private socket and spool directory, with two queues whose device appends each job to a file,
// and prints the marked list of tests/e2e/fixtures/lists from vurede through "|lp -o raw" (the
// bytes arrive unchanged), through "text|lp" (the text form arrives) and through "pdf|lp" (a PDF
// job arrives, which CUPS would print on any printer). The daemon is stopped
// on every way out, and dies with the test process; where cups cannot run the test is skipped
// with the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

const fs::path fixtures = fs::path(VUREDE_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / "lists";
const fs::path cupsd = "/usr/sbin/cupsd";
const fs::path cups_server_bin = "/usr/lib/cups";

// Runs a command to its end with CUPS_SERVER set; its exit status, -1 when it could not run.
int run(const std::vector<std::string>& argv, const std::string& server) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("CUPS_SERVER", server.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CupsPrinting : public vurede_e2e::VuredeTest {
 protected:
  fs::path cups;  // configuration, spool, logs, socket and the captured jobs
  std::string socket;
  pid_t daemon = -1;

  void SetUp() override {
    VuredeTest::SetUp();
    for (const fs::path& needed : {cupsd, fs::path("/usr/bin/lp"), fs::path("/usr/sbin/lpadmin"),
                                   cups_server_bin / "filter"}) {
      if (!fs::exists(needed)) {
        GTEST_SKIP() << "cups cannot run here: " << needed << " is missing (Debian packages "
                     << "cups and cups-client)";
      }
    }
    char pattern[] = "/tmp/vurede-cups-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    cups = pattern;
    socket = (cups / "cups.sock").string();
    write_configuration();
    start_daemon();
    if (daemon < 0) return;  // skipped inside
    for (const char* queue : {"raw", "text", "pdf"}) {
      ASSERT_EQ(run({"lpadmin", "-p", std::string("vurede_") + queue, "-E", "-v",
                     "capture:" + (cups / (std::string(queue) + ".out")).string()},
                    socket),
                0)
          << "lpadmin failed: " << log_tail();
    }
  }

  void TearDown() override {
    screen.reset();
    stop_daemon();
    if (!cups.empty()) {
      std::error_code ignored;
      fs::remove_all(cups, ignored);
    }
    VuredeTest::TearDown();
  }

  void write_configuration() {
    for (const char* dir : {"spool", "cache", "state", "log", "tmp", "bin", "bin/backend"}) {
      fs::create_directories(cups / dir);
    }
    vurede_e2e::write_file(cups / "cupsd.conf",
                           "Listen " + socket +
                               "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    // A private ServerBin: the system's filters and helpers, and one backend of our own that
    // appends each job to the file its device URI names. (A file: device prints nothing on a
    // queue without a driver.)
    vurede_e2e::write_file(
        cups / "cups-files.conf",
        "FileDevice Yes\nServerRoot " + cups.string() + "\nServerBin " + (cups / "bin").string() +
            "\nRequestRoot " + (cups / "spool").string() + "\nCacheDir " +
            (cups / "cache").string() + "\nStateDir " + (cups / "state").string() + "\nTempDir " +
            (cups / "tmp").string() + "\nErrorLog " + (cups / "log" / "error_log").string() +
            "\nAccessLog " + (cups / "log" / "access_log").string() + "\nPageLog " +
            (cups / "log" / "page_log").string() + "\n");
    for (const char* part : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"}) {
      if (fs::exists(cups_server_bin / part)) {
        fs::create_directory_symlink(cups_server_bin / part, cups / "bin" / part);
      }
    }
    const fs::path backend = cups / "bin" / "backend" / "capture";
    vurede_e2e::write_file(
        backend,
        "#!/bin/sh\n"
        "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; "
        "exit 0; fi\n"
        "out=\"${DEVICE_URI#capture:}\"\n"
        "echo \"$CONTENT_TYPE\" >\"$out.type\"\n"
        "if [ $# -ge 6 ]; then cat \"$6\" >>\"$out\"; else cat >>\"$out\"; fi\n");
    // Owner only: cupsd runs such a backend as the user it runs as itself.
    fs::permissions(backend, fs::perms::owner_all);
  }

  void start_daemon() {
    const pid_t parent = getpid();
    daemon = fork();
    ASSERT_GE(daemon, 0);
    if (daemon == 0) {
      // The daemon goes with the test, also when the test dies.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string conf = (cups / "cupsd.conf").string();
      const std::string files = (cups / "cups-files.conf").string();
      execl(cupsd.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      int status = 0;
      if (waitpid(daemon, &status, WNOHANG) == daemon) {
        daemon = -1;
        GTEST_SKIP() << "cups cannot run here: cupsd ended at start: " << log_tail();
      }
      if (fs::exists(socket) && run({"lpstat", "-r"}, socket) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop_daemon();
    GTEST_SKIP() << "cups cannot run here: cupsd did not answer within 10 s: " << log_tail();
  }

  void stop_daemon() {
    if (daemon <= 0) return;
    kill(daemon, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      int status = 0;
      if (waitpid(daemon, &status, WNOHANG) == daemon) {
        daemon = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(daemon, SIGKILL);
    waitpid(daemon, nullptr, 0);
    daemon = -1;
  }

  std::string log_tail() {
    const std::string log = vurede_e2e::read_file(cups / "log" / "error_log");
    return log.size() > 600 ? log.substr(log.size() - 600) : log;
  }

  // The marked list of marked.dat on a needle printer with page length 60, through `port`.
  void print_marked_list(const std::string& port) {
    vurede_e2e::write_file(directory / "term.prt", vurede_e2e::settings_with_printer(0, 60));
    fs::copy_file(fixtures / "marked.dat", directory / "marked.dat");
    start({}, {"CUPS_SERVER=" + socket, "VUREDE_LPT1=" + port});
    load_data("C:\\MARKED.DAT", 6);
    remember_main_screen();
    send_names({"D", "d"});
    ASSERT_TRUE(wait_shows("1.Typ Drucker")) << dump();
    send_names({"Return"});
    ASSERT_TRUE(wait_shows("Markierte Datensätze")) << dump();
    send_names({"Down", "Return"});
    ASSERT_TRUE(wait_shows(" Bitte Taste !  Dateiende !! ")) << dump();
    send_names({"x"});
    ASSERT_TRUE(wait_main_menu()) << dump();
  }

  // The captured job of a queue once CUPS has finished it: the file is there and the queue holds
  // no job any more.
  std::string job_of(const char* queue) {
    const fs::path out = cups / (std::string(queue) + ".out");
    const std::string queue_empty = std::string("test -z \"$(lpstat -o vurede_") + queue + ")\"";
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(out) && run({"sh", "-c", queue_empty}, socket) == 0) {
        return vurede_e2e::read_file(out);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "no job arrived on " << queue << ": " << log_tail();
    return "";
  }
};

TEST_F(CupsPrinting, RawQueueGetsTheBytesUnchanged) {
  print_marked_list("|lp -d vurede_raw -o raw");
  EXPECT_EQ(job_of("raw"), vurede_e2e::read_file(fixtures / "needle60_marked.prn"));
}

TEST_F(CupsPrinting, TextFormThroughLpGetsTheText) {
  print_marked_list("text|lp -d vurede_text");
  EXPECT_EQ(job_of("text"), vurede_e2e::read_file(fixtures / "needle60_marked.txt"));
}

TEST_F(CupsPrinting, PdfFormThroughLpGetsAPdfJob) {
  print_marked_list("pdf|lp -d vurede_pdf");
  const std::string job = job_of("pdf");
  EXPECT_EQ(job.substr(0, 5), "%PDF-");
  EXPECT_EQ(vurede_e2e::read_file(cups / "pdf.out.type"), "application/pdf\n");
  const fs::path copy = cups / "job.pdf";
  vurede_e2e::write_file(copy, job);
  FILE* text = popen(("pdftotext -layout '" + copy.string() + "' -").c_str(), "r");
  ASSERT_NE(text, nullptr);
  std::string read_back;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, text)) > 0;) read_back.append(buffer, n);
  pclose(text);
  EXPECT_NE(read_back.find("T E R M I N L I S T E"), std::string::npos) << read_back;
}

}  // namespace
