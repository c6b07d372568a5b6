// The ways out of the main program and its children, end to end: the program end with and
// without printer reset, the save prompt only after a change, a printer that fails, a signal
// with unsaved work, the DOS shell and the hand-over to the installation module. Each checks
// that the terminal is given back as it was found.
#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::VuredeTest;
namespace fs = std::filesystem;

const std::string zahnarzt = "\"05\",\"12\",\"Zahnarzt\",\"\",\"\",\"\"\r\n\"\"\r\n";

class VuredeEnd : public VuredeTest {
 protected:
  // The closing screen, a key, and the end of the process with status 0 and the tty restored.
  void expect_clean_end() {
    ASSERT_TRUE(wait_shows(" Bis zum nächsten Mal !! ")) << dump();
    pty_send(*screen, "x");
    int status = -1;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
    EXPECT_FALSE(pty_altscreen(*screen));
  }

  void set_printer_type(int type) {
    std::string settings = vurede_e2e::read_file(directory / "term.prt");
    // Line 15 of the settings file is printer_settings entry 1.
    size_t at = 0;
    for (int line = 1; line < 15; ++line) at = settings.find("\r\n", at) + 2;
    settings.replace(at, settings.find("\r\n", at) - at, std::to_string(type));
    vurede_e2e::write_file(directory / "term.prt", settings);
  }
};

TEST_F(VuredeEnd, EndingWithoutChangesAsksNothing) {
  start();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Programmende ")) << dump();
  type("p");  // " Programmende  ohne Druckerreset      "
  expect_clean_end();
  EXPECT_FALSE(fs::exists(directory / "lpt1.out"));
}

TEST_F(VuredeEnd, PrinterResetSendsTheResetOfThePrinterType) {
  struct Case {
    int type;
    std::string bytes;
  } cases[] = {{0, "\x1b@\r\n"},
               {1,
                "\x1b"
                "E\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    set_printer_type(c.type);
    std::error_code ignored;
    fs::remove(directory / "lpt1.out", ignored);
    start();
    keys({"Alt+X"});
    ASSERT_TRUE(wait_shows(" Ende des Programmes mit Druckerreset ")) << dump();
    type("e");
    expect_clean_end();
    EXPECT_EQ(vurede_e2e::read_file(directory / "lpt1.out"), c.bytes);
  }
}

TEST_F(VuredeEnd, PrinterThatFailsIsAnErrorAndTheProgramGoesOn) {
  start({}, {"VUREDE_LPT1=" + (directory / "weg" / "lpt1.out").string()});
  keys({"Esc"});
  type("e");
  ASSERT_TRUE(
      wait_shows(" Angegebene Datei wurde nicht gefunden bzw. Drucker nicht eingeschaltet ! "))
      << dump();
  EXPECT_EQ(text_at(31, 9, 19), " Fehlernummer :  57");
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();
  // "Ende" again, now without the reset.
  keys({"Esc"});
  type("p");
  expect_clean_end();
}

// Printer commands at the reset of the program end: one that fails and one that cannot be
// started are reported by the error handler (the program goes on); one that hangs is waited for
// a few seconds with the printing notice, then left running, and the program ends.
TEST_F(VuredeEnd, PrinterCommandsThatFailOrHang) {
  const struct {
    const char* command;
    const char* number;
  } failing[] = {{"|false", " Fehlernummer :  25"},
                 {"|cat >/dev/full", " Fehlernummer :  25"},
                 {"|keinbefehl-vurede-test", " Fehlernummer :  57"}};
  for (const auto& c : failing) {
    SCOPED_TRACE(c.command);
    start({}, {std::string("VUREDE_LPT1=") + c.command});
    keys({"Esc"});
    type("e");
    ASSERT_TRUE(wait_shows("Fehlernummer")) << dump();
    EXPECT_EQ(text_at(31, 9, 19), c.number);
    pty_send(*screen, "x");
    ASSERT_TRUE(wait_main_menu()) << dump();
    keys({"Esc"});
    type("p");
    expect_clean_end();
    screen.reset();
  }

  start({}, {"VUREDE_LPT1=|echo $$ >sleep.pid; exec sleep 100"});
  keys({"Esc"});
  type("e");
  ASSERT_TRUE(wait_shows(" Es wird gedruckt ! ")) << dump();
  ASSERT_TRUE(wait_shows(" Bis zum nächsten Mal !! ", 10000)) << dump();
  const pid_t sleeper =
      static_cast<pid_t>(std::stol(vurede_e2e::read_file(directory / "sleep.pid")));
  EXPECT_EQ(kill(sleeper, 0), 0) << "left running";
  pty_send(*screen, "x");
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  kill(sleeper, SIGKILL);
}

// SIGTERM while the program waits for a hanging printer command is served at once.
TEST_F(VuredeEnd, SignalWhileWaitingForAPrinterCommand) {
  start({}, {"VUREDE_LPT1=|echo $$ >sleep.pid; exec sleep 100"});
  enter_record("5", "12", "Zahnarzt");
  keys({"Esc"});
  type("e");
  ASSERT_TRUE(wait_shows(" Es wird gedruckt ! ")) << dump();
  kill(pty_pid(*screen), SIGTERM);
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(*screen, status, 2000)) << dump();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), zahnarzt);
  EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
  kill(static_cast<pid_t>(std::stol(vurede_e2e::read_file(directory / "sleep.pid"))), SIGKILL);
}

TEST_F(VuredeEnd, SavePromptOnlyAfterAChange) {
  start();
  // Opening the entry form counts as a change, even when it is cancelled.
  keys({"F2"});
  ASSERT_TRUE(wait_shows(" Vuredeeingabe ")) << dump();
  leave({"Esc", "Esc"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  keys({"Esc"});
  type("p");
  ASSERT_TRUE(wait_shows(" { Aktuelle Datei verändert ! } ")) << dump();
  EXPECT_TRUE(shows(" Aktuelle Datei vor dem Verlassen sichern    "));
  EXPECT_TRUE(shows(" Programmende ohne aktuelle Datei zu sichern "));
  type("z");  // back to the main program
  ASSERT_TRUE(wait_main_menu()) << dump();
  keys({"Esc"});
  type("p");
  ASSERT_TRUE(wait_shows(" { Aktuelle Datei verändert ! } ")) << dump();
  type("p");  // end without saving
  expect_clean_end();
  EXPECT_FALSE(fs::exists(directory / "vurede.dat"));
}

TEST_F(VuredeEnd, SaveAtTheEndWritesTheBook) {
  start();
  enter_record("5", "12", "Zahnarzt");
  keys({"Esc"});
  type("p");
  ASSERT_TRUE(wait_shows(" { Aktuelle Datei verändert ! } ")) << dump();
  type("a");
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  keys({"Return"});
  expect_clean_end();
  EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.dat"), zahnarzt);
}

// The signal table: every ending signal from outside, with no child and while a child (the DOS
// shell) has the terminal, writes the rescue and gives the terminal back.
TEST_F(VuredeEnd, SignalWithUnsavedWorkWritesTheRescueFile) {
  for (bool with_child : {false, true}) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
      SCOPED_TRACE(std::string(with_child ? "with" : "without") + " a child, signal " +
                   std::to_string(signal_number));
      std::error_code ignored;
      fs::remove(directory / "vurede.sav", ignored);
      start({}, {"COMSPEC=/bin/sh", "PS1=$ "});
      enter_record("5", "12", "Zahnarzt");
      if (with_child) {
        type("P");
        type("i");  // "Ins Dos gehen"
        ASSERT_TRUE(wait_shows("$ ")) << dump();
        // Ctrl+C typed in the shell is the shell's: the program goes on waiting.
        pty_send(*screen, "\x03");
        pty_wait_quiet(*screen, 300);
        ASSERT_TRUE(pty_running(*screen));
      }
      kill(pty_pid(*screen), signal_number);
      int status = -1;
      ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
      EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), zahnarzt);
      EXPECT_FALSE(fs::exists(directory / "vurede.dat")) << "the data file is not touched";
      EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
      EXPECT_FALSE(pty_altscreen(*screen));
      EXPECT_NE(pty_output_log(*screen).find("vurede.sav"), std::string::npos)
          << "the place is told on the standard error";
      screen.reset();
    }
  }
}

// A second SIGTERM while the program waits for a child still leaves the rescue: the first one is
// served at once, not after the child.
TEST_F(VuredeEnd, SecondSignalWhileAChildRunsStillRescues) {
  start({}, {"COMSPEC=/bin/sh", "PS1=$ "});
  enter_record("5", "12", "Zahnarzt");
  type("P");
  type("i");
  ASSERT_TRUE(wait_shows("$ ")) << dump();
  kill(pty_pid(*screen), SIGTERM);
  kill(pty_pid(*screen), SIGTERM);
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), zahnarzt);
  EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
}

// Two sessions hung up one after the other: the second rescue takes a new name, and the next
// start names both, with their record counts, before the main menu.
TEST_F(VuredeEnd, RescuesKeepTheirOwnNamesAndAreNamedAtStart) {
  const std::string second = zahnarzt + "\"06\",\"12\",\"Friseur\",\"\",\"\",\"\"\r\n\"\"\r\n";
  for (int session = 1; session <= 2; ++session) {
    launch();
    ASSERT_TRUE(wait_shows("Zur Weitergabe", 10000)) << dump();
    pty_send(*screen, " ");
    if (session == 2) {
      ASSERT_TRUE(wait_shows(" { Gerettete Daten } ")) << dump();
      pty_send(*screen, " ");
    }
    ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
    enter_record("5", "12", "Zahnarzt");
    if (session == 2) enter_record("6", "12", "Friseur");
    kill(pty_pid(*screen), SIGHUP);
    int status = -1;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    screen.reset();
  }
  EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), zahnarzt);
  EXPECT_EQ(vurede_e2e::read_file(directory / "vured001.sav"), second);
  launch();
  ASSERT_TRUE(wait_shows("Zur Weitergabe", 10000)) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" { Gerettete Daten } ")) << dump();
  EXPECT_TRUE(shows("C:\\VURED001.SAV                                  2 Datensätze")) << dump();
  EXPECT_TRUE(shows("C:\\VUREDE.SAV                                    1 Datensatz")) << dump();
  EXPECT_FALSE(shows(" Programm - Info ")) << "the notice comes before the main menu";
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
}

TEST_F(VuredeEnd, SignalWithoutChangesWritesNothing) {
  start();
  kill(pty_pid(*screen), SIGTERM);
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_FALSE(fs::exists(directory / "vurede.sav"));
  EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
}

// A hang-up while the entry form stands open on an empty book: the empty record being entered
// is no work to rescue, and the next start names no rescue.
TEST_F(VuredeEnd, HangUpInTheEntryFormOfAnEmptyBookWritesNothing) {
  start();
  keys({"F2"});
  ASSERT_TRUE(wait_shows(" Vuredeeingabe ")) << dump();
  kill(pty_pid(*screen), SIGHUP);
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  for (const auto& entry : fs::directory_iterator(directory))
    EXPECT_NE(entry.path().extension(), ".sav") << entry.path();
  EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
}

// A window made too small shows its notice with the way out: other keys do nothing, ESC or
// Ctrl+C ends the program, the unsaved record rescued and the terminal given back.
TEST_F(VuredeEnd, SmallWindowNoticeEndsWithEscOrCtrlC) {
  for (const char* way_out : {"\x1b", "\x03"}) {
    SCOPED_TRACE(way_out[0] == '\x1b' ? "ESC" : "Ctrl+C");
    std::error_code ignored;
    fs::remove(directory / "vurede.sav", ignored);
    start({}, {"TMUX=/tmp/tmux-0/default,1,0"});
    enter_record("5", "12", "Zahnarzt");
    pty_resize(*screen, 70, 20);
    ASSERT_TRUE(wait_shows("ESC oder Strg+C beendet das Programm.")) << dump();
    pty_send(*screen, "q\x04\x1c");
    pty_wait_quiet(*screen, 300);
    ASSERT_TRUE(pty_running(*screen));
    pty_send(*screen, way_out);
    int status = -1;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), zahnarzt);
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
    EXPECT_FALSE(pty_altscreen(*screen));
    screen.reset();
  }
}

TEST_F(VuredeEnd, DosShellAndBackWithTheScreenWholeAndTheBookKept) {
  start({}, {"COMSPEC=/bin/sh", "PS1=$ "});
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  type("P");
  type("i");  // "Ins Dos gehen"
  ASSERT_TRUE(wait_shows(
      "   Achtung !!    Rückkehr ins Programm durch die Eingabe von >>> exit <<<  !!   "))
      << dump();
  PtyScreen& s = *screen;
  EXPECT_EQ(pty_row_text(s, 1).substr(0, 10), "   Achtung");
  EXPECT_EQ(pty_cell(s, 4, 1).attribute(), 0x70) << "black on light grey";
  EXPECT_FALSE(pty_altscreen(s));
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << "the shell gets a normal tty";
  ASSERT_TRUE(wait_shows("$ ")) << dump();
  pty_send(s, "echo hallo > shell.txt\r");
  ASSERT_TRUE(pty_wait_for(s, [this] { return fs::exists(directory / "shell.txt"); })) << dump();
  pty_send(s, "exit\r");
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_TRUE(shows(" Anzahl   :  366 - 1 "));
  EXPECT_EQ(vurede_e2e::read_file(directory / "shell.txt"), "hallo\n");
  EXPECT_TRUE(pty_altscreen(s));
  // The book is the one from before: it saves as it was entered.
  keys({"F4"});
  keys({"Return"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.dat"), zahnarzt);
}

TEST_F(VuredeEnd, DosShellThatCannotStart) {
  start({}, {"COMSPEC=/weg/sh"});
  type("P");
  type("i");
  ASSERT_TRUE(wait_shows(" Kein Speicher frei ! ")) << dump();
  EXPECT_TRUE(shows(" Achtung ! "));
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();
}

// The program directory of a copy of vurede, with an installation module that notes what it
// was handed and starts vurede again.
class VuredeChain : public VuredeEnd {
 protected:
  void SetUp() override {
    VuredeEnd::SetUp();
    fs::create_directory(directory / "prog");
    fs::copy_file(pty_built_program("programs/vurede"), directory / "prog" / "vurede");
  }
  // The module notes `note` (shell words, expanded) in chain.txt.
  void write_module(const std::string& note = "chain=$VUREDE_CHAIN_RETURN args=$#") {
    const fs::path module = directory / "prog" / "inst.chn";
    vurede_e2e::write_file(module,
                           "#!/bin/sh\n"
                           "echo \"" +
                               note +
                               "\" >> chain.txt\n"
                               "exec \"$(dirname \"$0\")/vurede\"\n");
    fs::permissions(module, fs::perms::owner_all);
  }
  void launch_copy(int rows = 25) { start_copy(directory / "prog" / "vurede", rows); }
};

TEST_F(VuredeChain, InstallHandsOverAndComesBackWithoutTitle) {
  write_module();
  launch_copy();
  type("E");
  type("i");
  // The module ran and started vurede again, which goes straight to the main menu.
  ASSERT_TRUE(pty_wait_for(*screen, [this] { return fs::exists(directory / "chain.txt"); }))
      << dump();
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_FALSE(shows("Z E I T P L A N"));
  EXPECT_EQ(vurede_e2e::read_file(directory / "chain.txt"), "chain=1 args=0\n");
  EXPECT_EQ(pty_cell(*screen, 40, 12).attribute(), 0x7F) << "the settings are read again";
  // Its own children do not see the flag: a second hand-over notes it anew.
  type("E");
  type("i");
  ASSERT_TRUE(pty_wait_for(*screen, [this] {
    return vurede_e2e::read_file(directory / "chain.txt").size() > 15;
  })) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "chain.txt"), "chain=1 args=0\nchain=1 args=0\n");
}

// A window that grew at start keeps its size across the hand-over; the program at the end of the
// chain gives the old size back.
TEST_F(VuredeChain, WindowSizeBackCrossesTheHandOver) {
  write_module("size=$VUREDE_WINDOW_SIZE_BACK");
  launch_copy(24);
  using Requests = std::vector<std::string>;
  EXPECT_EQ(pty_resize_requests(*screen), Requests{"25;80"});
  type("E");
  type("i");
  ASSERT_TRUE(pty_wait_for(*screen, [this] { return fs::exists(directory / "chain.txt"); }))
      << dump();
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "chain.txt"), "size=24;80\n");
  // Neither shrunk in between nor asked again.
  EXPECT_EQ(pty_resize_requests(*screen), Requests{"25;80"});
  kill(pty_pid(*screen), SIGTERM);
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
  EXPECT_EQ(pty_resize_requests(*screen), (Requests{"25;80", "24;80"}));
}

TEST_F(VuredeChain, InstallOffersToSaveAChangedBookFirst) {
  write_module();
  launch_copy();
  enter_record("5", "12", "Zahnarzt");
  type("E");
  type("i");
  ASSERT_TRUE(wait_shows(" { Aktuelle Datei verändert ! } ")) << dump();
  type("z");  // back: nothing handed over
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_FALSE(fs::exists(directory / "chain.txt"));
  EXPECT_TRUE(shows(" Anzahl   :  366 - 1 "));
  type("E");
  type("i");
  ASSERT_TRUE(wait_shows(" { Aktuelle Datei verändert ! } ")) << dump();
  type("a");  // save first
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] { return fs::exists(directory / "chain.txt"); }))
      << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.dat"), zahnarzt);
}

// A help viewer that notes each start and switches the mouse reporting off, as a child that
// resets the mouse driver would.
void write_viewer(const fs::path& prog) {
  vurede_e2e::write_file(prog / "nachsehen",
                         "#!/bin/sh\n"
                         "printf '\\033[?1003l\\033[?1006lHILFE'\n"
                         "echo \"help args=$#\" >> help.txt\n"
                         "sleep 0.3\n");
  fs::permissions(prog / "nachsehen", fs::perms::owner_all);
}

TEST_F(VuredeChain, HelpFromTheMenuAndFromADialog) {
  write_viewer(directory / "prog");
  launch_copy();
  ASSERT_EQ(pty_mouse_mode(*screen), 3);
  // An empty book: F1 starts the viewer at once.
  keys({"F1"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] { return fs::exists(directory / "help.txt"); }))
      << dump();
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_EQ(pty_mouse_mode(*screen), 3) << "the mouse settings are handed over again";
  EXPECT_EQ(vurede_e2e::read_file(directory / "help.txt"), "help args=0\n");

  // With records the choice comes first; ESC starts nothing.
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  keys({"F1"});
  ASSERT_TRUE(wait_shows(" { Hilfsfunktion laden } ")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "help.txt").size(), 12u);
  // "Daten erst sichern", the save cancelled: the viewer starts all the same.
  keys({"F1"});
  ASSERT_TRUE(wait_shows(" { Hilfsfunktion laden } ")) << dump();
  type("d");
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] {
    return vurede_e2e::read_file(directory / "help.txt").size() == 24;
  })) << dump();
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_FALSE(fs::exists(directory / "vurede.dat"));

  // F1 in the directory dialog: the dialog's screen comes back as it was.
  type("F");
  type("d");
  ASSERT_TRUE(wait_shows(" Direktory einlesen : ")) << dump();
  std::vector<std::string> before;
  for (int row = 1; row <= 25; ++row) before.push_back(pty_row_text(*screen, row));
  keys({"F1"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] {
    return vurede_e2e::read_file(directory / "help.txt").size() == 36;
  })) << dump();
  pty_wait_quiet(*screen, 300);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(pty_row_text(*screen, row), before[static_cast<size_t>(row - 1)]) << "row " << row;
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
}

TEST_F(VuredeChain, HelpViewerMissing) {
  launch_copy();
  keys({"F1"});
  ASSERT_TRUE(wait_shows(" Befehl oder Dateiname nicht gefunden ")) << dump();
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();
}

TEST_F(VuredeChain, MissingModuleIsError53WithTheBookKept) {
  launch_copy();
  enter_record("5", "12", "Zahnarzt");
  type("E");
  type("i");
  ASSERT_TRUE(wait_shows("Fehlernummer :  53")) << dump();
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_TRUE(shows(" Anzahl   :  366 - 1 "));
}

}  // namespace
