// vurede --heute and --erinnern end to end: the agenda of a fixture book under a fixed clock on
// a pipe and on a terminal, the settings' data file and country, the refusals; the reminder as
// a real notification server (dunst under Xvfb) received it on a private session bus, watched
// with dbus-monitor, and the reminder printed when there is no bus, no server or one that never
// answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::have_program;
using vurede_e2e::Outcome;
using vurede_e2e::read_file;
using vurede_e2e::shell_quoted;
using vurede_e2e::write_file;
namespace fs = std::filesystem;

// One data-file record as the program writes it; the texts are given in UTF-8.
std::string record(const std::string& day, const std::string& month, const std::string& e1,
                   const std::string& e2 = "", const std::string& mark = "") {
  return cp437("\"" + day + "\",\"" + month + "\",\"" + e1 + "\",\"" + e2 + "\",\"\",\"\"\r\n\"" +
               mark + "\"\r\n");
}

// Around the year change 2026/27: umlauts, a mark, a short month, a day with a leading blank,
// markup characters, and two records that name no day of these years.
std::string fixture_book() {
  return record("30", "12", "Zahnarzt, 10 Uhr", "Dr. Müller") +
         record("31", "12", "Silvesterfeier bei Jürgen", "", "#") +
         record("02", "1", "Kurze Form") + record(" 5", "01", "Steuer & Co <wichtig>", "", "#") +
         record("31", "04", "ungültig") + record("29", "02", "Schalttag");
}

// The delivered settings with another data file name and country (lines 13 and 14 of the file).
std::string settings_for(const std::string& name, int country) {
  std::string in = read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt");
  std::string out;
  int number = 0;
  size_t start = 0;
  while (start < in.size()) {
    size_t end = in.find('\n', start);
    end = end == std::string::npos ? in.size() : end + 1;
    std::string line = in.substr(start, end - start);
    ++number;
    if (number == 13) line = "\"LPT1:\",\"" + name + "\",1,30,20,\"C:\"\r\n";
    if (number == 14) line = "1," + std::to_string(country) + "\r\n";
    out += line;
    start = end;
  }
  return out;
}

const char* const fixture_agenda =
    "Mittwoch, 30.12.2026\n"
    "  - Zahnarzt, 10 Uhr\n"
    "    Dr. Müller\n"
    "Donnerstag, 31.12.2026  Silvester\n"
    "  # Silvesterfeier bei Jürgen\n"
    "Freitag, 01.01.2027  Neujahr\n"
    "Samstag, 02.01.2027\n"
    "  - Kurze Form\n"
    "Dienstag, 05.01.2027\n"
    "  # Steuer & Co <wichtig>\n";

class AgendaTest : public ::testing::Test {
 protected:
  fs::path directory;

  void SetUp() override {
    char pattern[] = "/tmp/vurede-agenda-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = fs::canonical(pattern);
    write_file(directory / "term.prt", settings_for("termine", 1));
    write_file(directory / "termine.dat", fixture_book());
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }

  std::string faketime_library() {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                  "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                  "/usr/lib/faketime/libfaketime.so.1"}) {
      if (access(candidate, R_OK) == 0) return candidate;
    }
    return "libfaketime.so.1";
  }

  // Runs vurede with `arguments` in the fixture's directory, drive C: there, stdout and stderr
  // to files, the clock at `when`; `environment` is put before the command as it stands.
  Outcome vurede(const std::string& arguments, const std::string& environment = "LANG=C.UTF-8",
                 const std::string& when = "2026-12-30 08:00:00") {
    return run(shell_quoted(pty_built_program("programs/vurede")) + " " + arguments, environment,
               when);
  }

  // The same for any command line.
  Outcome run(const std::string& command, const std::string& environment,
              const std::string& when = "2026-12-30 08:00:00") {
    const std::string line =
        "cd " + shell_quoted(directory.string()) +
        " && env -u DBUS_SESSION_BUS_ADDRESS -u NO_COLOR -u LC_ALL -u LC_CTYPE HOME=" +
        shell_quoted(directory.string()) + " VUREDE_DRIVE_C=" + shell_quoted(directory.string()) +
        " XDG_RUNTIME_DIR=" + shell_quoted(directory.string()) +
        " LD_PRELOAD=" + faketime_library() +
        " FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME=" + shell_quoted("@" + when) + " " + environment +
        " " + command + " > run.out 2> run.err";
    Outcome result;
    const int status = std::system(line.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(directory / "run.out");
    result.err = read_file(directory / "run.err");
    fs::remove(directory / "run.out");
    fs::remove(directory / "run.err");
    return result;
  }

  // Every file of the fixture's directory with its bytes, to show that nothing was written.
  std::string directory_state() {
    std::string state;
    for (const auto& entry : fs::directory_iterator(directory)) {
      state += entry.path().filename().string() + "=" + read_file(entry.path()) + "\n";
    }
    return state;
  }
};

TEST_F(AgendaTest, TodayPrintsTheWeekOfTheSettingsDataFile) {
  const std::string before = directory_state();
  const Outcome week = vurede("--heute");
  EXPECT_EQ(week.status, 0) << week.err;
  EXPECT_EQ(week.err, "");
  EXPECT_EQ(week.out, fixture_agenda);
  EXPECT_EQ(directory_state(), before) << "nothing is written";

  // TAGE, --datum and --datei in any order; 29 February only in a leap year.
  const Outcome leap = vurede("--datum 28.02.2028 --heute 1");
  EXPECT_EQ(leap.out, "Dienstag, 29.02.2028\n  - Schalttag\n") << leap.err;
  const Outcome common = vurede("--heute 1 --datum 28.02.2027");
  EXPECT_EQ(common.out, "Keine Termine vom Sonntag, 28.02.2027 bis Montag, 01.03.2027\n");
  EXPECT_EQ(common.status, 0);
  write_file(directory / "anderes.dat", record("30", "12", "Aus der anderen Datei"));
  const Outcome other = vurede("--heute 0 --datei anderes.dat");
  EXPECT_EQ(other.out, "Mittwoch, 30.12.2026\n  - Aus der anderen Datei\n") << other.err;
}

TEST_F(AgendaTest, TodayFollowsTheLocaleTheCountryAndTheTerminal) {
  // Without a UTF-8 locale the screen's fallbacks: Latin-1 bytes, or ASCII look-alikes.
  const Outcome latin1 = vurede("--heute 0", "LANG=de_DE.ISO-8859-1");
  EXPECT_EQ(latin1.out, "Mittwoch, 30.12.2026\n  - Zahnarzt, 10 Uhr\n    Dr. M\xFCller\n");
  const Outcome ascii = vurede("--heute 0", "LANG=C");
  EXPECT_EQ(ascii.out, "Mittwoch, 30.12.2026\n  - Zahnarzt, 10 Uhr\n    Dr. Muller\n");

  // The country of the settings: Switzerland has its own 1 August.
  write_file(directory / "term.prt", settings_for("termine", 2));
  const Outcome swiss = vurede("--heute 0 --datum 01.08.2027");
  EXPECT_EQ(swiss.out, "Sonntag, 01.08.2027  Bundesfeier\n");
  write_file(directory / "term.prt", settings_for("termine", 1));
  EXPECT_EQ(vurede("--heute 0 --datum 01.08.2027").out, "Keine Termine am Sonntag, 01.08.2027\n");

  // On a terminal the date lines are bold, unless NO_COLOR says otherwise; the terminal's modes
  // stay as they were, and nothing takes the screen.
  for (const bool no_color : {false, true}) {
    PtyOptions options;
    options.program = pty_built_program("programs/vurede");
    options.args = {"--heute", "1"};
    options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string(),
                   no_color ? "NO_COLOR=1" : "NO_COLOR"};
    pty_fake_time(options, "2026-12-30 08:00:00");
    options.directory = directory.string();
    PtyHandle screen(pty_start(options));
    ASSERT_TRUE(screen);
    int status = -1;
    ASSERT_TRUE(pty_wait_exit(*screen, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
    EXPECT_FALSE(pty_altscreen(*screen));
    const std::string& log = pty_output_log(*screen);
    const std::string bold_line = "\x1b[1mMittwoch, 30.12.2026\x1b[0m";
    EXPECT_EQ(log.find(bold_line) != std::string::npos, !no_color) << log;
    EXPECT_EQ(log.find("\x1b[") == std::string::npos, no_color) << log;
    EXPECT_EQ(pty_row_text(*screen, 2).substr(0, 20), "  - Zahnarzt, 10 Uhr");
    EXPECT_EQ(pty_cell(*screen, 1, 1).bold, !no_color);
  }
}

TEST_F(AgendaTest, RefusalsAndADamagedDataFile) {
  struct Case {
    const char* what;
    std::string arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"an unknown argument", "--heute --morgen",
       "vurede: unbekanntes Argument \"--morgen\" (Hilfe mit: vurede --help)\n"},
      {"too many days", "--heute 367",
       "vurede: TAGE ist eine Zahl von 0 bis 366 (Hilfe mit: vurede --help)\n"},
      {"no such day", "--heute --datum 29.02.2027",
       "vurede: --datum braucht ein Datum TT.MM.JJJJ von 1901 bis 2099, nicht \"29.02.2027\" "
       "(Hilfe mit: vurede --help)\n"},
      {"both commands", "--heute --erinnern",
       "vurede: --heute und --erinnern gehen nur einzeln (Hilfe mit: vurede --help)\n"},
      {"a missing --datei", "--heute --datei fehlt.dat",
       "vurede: Datendatei fehlt.dat: No such file or directory\n"},
      // A named pipe would hold the read for ever.
      {"a pipe as --datei", "--heute --datei rohr.dat",
       "vurede: Datendatei rohr.dat: Fehler 75 (Datei gegen Zugriff gesperrt !)\n"},
  };
  ASSERT_EQ(mkfifo((directory / "rohr.dat").c_str(), 0600), 0);
  for (const Case& c : cases) {
    const Outcome outcome = vurede(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.what;
    EXPECT_EQ(outcome.err, c.error) << c.what;
    EXPECT_EQ(outcome.out, "") << c.what;
  }

  // The data file of the settings missing, and no settings at all.
  fs::remove(directory / "termine.dat");
  Outcome missing = vurede("--heute");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "vurede: Datendatei C:\\termine.dat: Fehler 53 (Angegebene Datei wurde nicht gefunden "
            "bzw. Drucker nicht eingeschaltet !)\n");
  fs::remove(directory / "term.prt");
  missing = vurede("--erinnern");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "vurede: Einstellungen term.prt: Fehler 53 (Angegebene Datei wurde nicht gefunden bzw. "
            "Drucker nicht eingeschaltet !)\n");
  // Settings that are a named pipe: refused as a file that cannot be opened.
  ASSERT_EQ(mkfifo((directory / "term.prt").c_str(), 0600), 0);
  missing = vurede("--heute");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "vurede: Einstellungen term.prt: Fehler 75 (Datei gegen Zugriff gesperrt !)\n");

  // A file that breaks off inside its third record: the two before it are shown, the damage is
  // named with its error number.
  const std::string book = fixture_book();
  write_file(directory / "kaputt.dat", book.substr(0, book.find("Kurze")));
  const Outcome damaged = vurede("--heute --datei kaputt.dat");
  EXPECT_EQ(damaged.status, 2);
  EXPECT_EQ(damaged.out,
            "Mittwoch, 30.12.2026\n  - Zahnarzt, 10 Uhr\n    Dr. Müller\n"
            "Donnerstag, 31.12.2026  Silvester\n  # Silvesterfeier bei Jürgen\n"
            "Freitag, 01.01.2027  Neujahr\n");
  EXPECT_NE(damaged.err.find("vurede: Datendatei kaputt.dat ist beschädigt: Fehler 62 ("),
            std::string::npos)
      << damaged.err;
  EXPECT_NE(damaged.err.find("; es folgen die 2 Einträge davor\n"), std::string::npos)
      << damaged.err;
}

TEST_F(AgendaTest, InstalledLauncherFindsTheHomeAndSetsNothingUp) {
  const fs::path prefix = directory / "prefix";
  ASSERT_EQ(std::system(("cmake --install " + shell_quoted(VUREDE_BINARY_DIR) + " --prefix " +
                         shell_quoted(prefix.string()) + " >/dev/null")
                            .c_str()),
            0);
  const std::string launcher = shell_quoted((prefix / "bin" / "vurede").string());
  // The user's own directory with the fixture's settings and book; drive C: is that directory.
  const Outcome week = run(launcher + " --heute", "LANG=C.UTF-8 VUREDE_DRIVE_C= VUREDE_HOME=" +
                                                      shell_quoted(directory.string()));
  EXPECT_EQ(week.status, 0) << week.err;
  EXPECT_EQ(week.out, fixture_agenda);
  // Before the first start there is nothing to read, and nothing is made for it.
  const fs::path none = directory / "noch-nicht";
  const Outcome early =
      run(launcher + " --erinnern", "LANG=C.UTF-8 VUREDE_HOME=" + shell_quoted(none.string()));
  EXPECT_EQ(early.status, 2);
  EXPECT_EQ(early.err, "vurede: noch keine Einstellungen in " + none.string() +
                           " (vurede einmal ohne --heute starten)\n");
  EXPECT_FALSE(fs::exists(none));
}

// A process of the test, ended by the fixture whatever happens.
struct Child {
  pid_t pid = -1;
};

// A private session bus with its own configuration (no service activation, monitoring allowed),
// and beside it an X server, the notification server and the bus monitor, each started by the
// test and stopped at its end.
class ReminderTest : public AgendaTest {
 protected:
  std::vector<Child> children;
  std::string bus_address;

  void TearDown() override {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      kill(it->pid, SIGTERM);
      int status = 0;
      waitpid(it->pid, &status, 0);
    }
    AgendaTest::TearDown();
  }

  // Starts `argv` with `environment` added, standard output to `out`.
  void spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             const fs::path& out) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      const int err = open((out.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    children.push_back({pid});
  }

  static bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }

  void start_bus() {
    write_file(directory / "bus.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir=" +
                   directory.string() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    spawn({"dbus-daemon", "--config-file=" + (directory / "bus.conf").string(), "--nofork",
           "--nopidfile", "--print-address=1"},
          {}, directory / "bus.address");
    ASSERT_TRUE(wait_until(
        [&] { return read_file(directory / "bus.address").find('\n') != std::string::npos; }));
    bus_address = read_file(directory / "bus.address");
    bus_address.pop_back();
  }

  bool name_owned(const std::string& name) {
    const std::string line = "dbus-send --bus=" + shell_quoted(bus_address) +
                             " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                             "org.freedesktop.DBus.NameHasOwner string:" +
                             name + " 2>/dev/null | grep -q 'boolean true'";
    return std::system(line.c_str()) == 0;
  }

  void start_notification_server() {
    spawn({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, {},
          directory / "display");
    ASSERT_TRUE(wait_until(
        [&] { return read_file(directory / "display").find('\n') != std::string::npos; }));
    std::string display = read_file(directory / "display");
    display.pop_back();
    fs::create_directories(directory / "config");
    spawn({"dunst"},
          {"DISPLAY=:" + display, "DBUS_SESSION_BUS_ADDRESS=" + bus_address,
           "HOME=" + directory.string(), "XDG_CONFIG_HOME=" + (directory / "config").string()},
          directory / "dunst.log");
    ASSERT_TRUE(wait_until([&] { return name_owned("org.freedesktop.Notifications"); }))
        << read_file(directory / "dunst.log.err");
  }

  // dbus-monitor on the bus, for the calls of Notify; it is watching once the bus told it that
  // it lost its name (a monitor holds none).
  void start_monitor() {
    spawn({"dbus-monitor", "--address", bus_address,
           "interface='org.freedesktop.Notifications',member='Notify'"},
          {}, directory / "monitor.log");
    ASSERT_TRUE(wait_until([&] {
      return read_file(directory / "monitor.log").find("NameLost") != std::string::npos;
    }));
  }

  Outcome remind(const std::string& when, const std::string& arguments = "") {
    return vurede("--erinnern " + arguments,
                  "LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS=" + shell_quoted(bus_address), when);
  }
};

TEST_F(ReminderTest, NotificationServerReceivesTodayAndTomorrowsMarked) {
  if (!have_program("Xvfb") || !have_program("dunst") || !have_program("dbus-daemon")) {
    GTEST_SKIP() << "needs xvfb, dunst and dbus-daemon (tools/debian-packages)";
  }
  start_bus();
  start_notification_server();
  start_monitor();

  const Outcome today = remind("2026-12-30 08:00:00");
  EXPECT_EQ(today.status, 0) << today.err;
  EXPECT_EQ(today.out + today.err, "") << "a notice shown prints nothing";
  // Tomorrow's marked record follows today's; dunst reads markup, so "&" and "<" come as
  // entities and show as themselves.
  const Outcome eve = remind("2027-01-04 08:00:00");
  EXPECT_EQ(eve.status, 0) << eve.err;
  EXPECT_TRUE(wait_until([&] {
    const std::string log = read_file(directory / "monitor.log");
    return log.find("Steuer") != std::string::npos;
  }));
  const std::string log = read_file(directory / "monitor.log");
  const std::string first_call =
      "   string \"vurede\"\n"
      "   uint32 0\n"
      "   string \"x-office-calendar\"\n"
      "   string \"Mittwoch, 30.12.2026\"\n"
      "   string \"- Zahnarzt, 10 Uhr\n"
      "  Dr. Müller\n"
      "Morgen, Donnerstag, 31.12.2026:\n"
      "# Silvesterfeier bei Jürgen\"\n";
  EXPECT_NE(log.find(first_call), std::string::npos) << log;
  const std::string second_call =
      "   string \"Montag, 04.01.2027\"\n"
      "   string \"Morgen, Dienstag, 05.01.2027:\n"
      "# Steuer &amp; Co &lt;wichtig&gt;\"\n";
  EXPECT_NE(log.find(second_call), std::string::npos) << log;
}

TEST_F(ReminderTest, PrintedWhenThereIsNoBusOrNoServer) {
  // No bus: the address names a socket that is not there.
  bus_address = "unix:path=" + (directory / "kein-bus").string();
  const auto started = std::chrono::steady_clock::now();
  Outcome printed = remind("2026-12-30 08:00:00");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.err,
            "vurede: kein Sitzungsbus (D-Bus) erreichbar; die Erinnerung steht hier\n");
  const std::string reminder =
      "Mittwoch, 30.12.2026\n- Zahnarzt, 10 Uhr\n  Dr. Müller\n"
      "Morgen, Donnerstag, 31.12.2026:\n# Silvesterfeier bei Jürgen\n";
  EXPECT_EQ(printed.out, reminder);

  // A day with nothing to remind of sends nothing and says so.
  const Outcome nothing = remind("2027-01-07 08:00:00");
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "Keine Termine am Donnerstag, 07.01.2027\n");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));

  if (!have_program("dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon (tools/debian-packages)";
  // A bus without a notification server (and without activation of one).
  start_bus();
  printed = remind("2026-12-30 08:00:00");
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(
      printed.err,
      "vurede: kein Benachrichtigungsdienst auf dem Sitzungsbus; die Erinnerung steht hier\n");
  EXPECT_EQ(printed.out, reminder);

  // A server that takes the name and never answers: the reminder is printed after the few
  // seconds the program waits, not after the bus's own 25.
  if (!have_program("dbus-test-tool")) GTEST_SKIP() << "needs dbus-tests (tools/debian-packages)";
  spawn({"dbus-test-tool", "black-hole", "--name=org.freedesktop.Notifications"},
        {"DBUS_SESSION_BUS_ADDRESS=" + bus_address}, directory / "black-hole.log");
  ASSERT_TRUE(wait_until([&] { return name_owned("org.freedesktop.Notifications"); }));
  const auto asked = std::chrono::steady_clock::now();
  printed = remind("2026-12-30 08:00:00");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(
      printed.err,
      "vurede: kein Benachrichtigungsdienst auf dem Sitzungsbus; die Erinnerung steht hier\n");
  EXPECT_EQ(printed.out, reminder);
}

}  // namespace
