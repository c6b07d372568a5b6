// The outside files the main program writes to or reads on the way, end to end: a printer file
// moved away between two printouts, a relative printer destination after the directory has
// changed, and printer, speaker, help, data and settings files that are named pipes nobody
// serves, each with an unsaved record and SIGTERM afterwards.
#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::VuredeTest;
namespace fs = std::filesystem;

const std::string zahnarzt = "\"05\",\"12\",\"Zahnarzt\",\"\",\"\",\"\"\r\n\"\"\r\n";

class Destinations : public VuredeTest {
 protected:
  // "Drucken/Zeit", "Druckerliste": the first list type over all records, not ejected.
  void print_list() {
    send_names({"D"});
    const std::vector<std::pair<std::string, std::vector<const char*>>> steps = {
        {"Druckerliste", {"d"}},
        {"1.Typ Drucker", {"Return"}},
        {"Listen  Kriterium", {"Return"}},
        {" von Nr.: ", {"Return"}},
        {" bis Nr.: ", {"Return"}},
        {"Ausstoßen ?", {"Return"}},
        {" Bitte Taste !  Dateiende !! ", {"x"}}};
    for (const auto& [shown, names] : steps) {
      ASSERT_TRUE(wait_shows(shown)) << "waiting for \"" << shown << "\"\n" << dump();
      send_names(names);
    }
    ASSERT_TRUE(wait_main_menu()) << dump();
  }

  // SIGTERM: the rescue holds the unsaved record, and the terminal is given back.
  void expect_rescue_at_sigterm() {
    kill(pty_pid(*screen), SIGTERM);
    int status = -1;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), zahnarzt);
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
    EXPECT_FALSE(pty_altscreen(*screen));
  }
};

TEST_F(Destinations, APrinterFileMovedAwayGetsNothingOfTheNextPrintout) {
  start();
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  print_list();
  const std::string first = vurede_e2e::read_file(directory / "lpt1.out");
  ASSERT_NE(first.find("Zahnarzt"), std::string::npos);
  fs::rename(directory / "lpt1.out", directory / "weg.out");
  print_list();
  EXPECT_EQ(vurede_e2e::read_file(directory / "lpt1.out"), first) << "a new file, whole";
  EXPECT_EQ(vurede_e2e::read_file(directory / "weg.out"), first) << "the moved file unchanged";
}

TEST_F(Destinations, TheDefaultPrinterFileStaysInTheStartDirectory) {
  fs::create_directory(directory / "archiv");
  start({}, {"VUREDE_LPT1"});
  keys({"F6"});
  ASSERT_TRUE(wait_shows("Pfad oder Laufwerk bestimmen")) << dump();
  type("C:\\ARCHIV");
  keys({"Return"});
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  print_list();
  EXPECT_NE(vurede_e2e::read_file(directory / "lpt1.prn").find("Zahnarzt"), std::string::npos);
  EXPECT_FALSE(fs::exists(directory / "archiv" / "lpt1.prn"));
}

// A printer that is a named pipe nobody reads is a printer not switched on: error 57, and the
// program goes on and still serves SIGTERM with its rescue.
TEST_F(Destinations, PrinterPipeWithoutReader) {
  ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
  for (const std::string& destination : {std::string("fifo"), std::string("text:fifo")}) {
    SCOPED_TRACE(destination);
    std::error_code ignored;
    fs::remove(directory / "vurede.sav", ignored);
    start({}, {"VUREDE_LPT1=" + destination});
    enter_record("5", "12", "Zahnarzt");
    remember_main_screen();
    send_names({"D"});
    ASSERT_TRUE(wait_shows("Druckerliste")) << dump();
    send_names({"d"});
    for (const char* shown : {"1.Typ Drucker", "Listen  Kriterium", " von Nr.: ", " bis Nr.: "}) {
      ASSERT_TRUE(wait_shows(shown)) << shown << "\n" << dump();
      send_names({"Return"});
    }
    ASSERT_TRUE(wait_shows("Fehlernummer")) << dump();
    EXPECT_EQ(text_at(31, 9, 19), " Fehlernummer :  57");
    pty_send(*screen, "x");
    ASSERT_TRUE(wait_main_menu()) << dump();
    expect_rescue_at_sigterm();
    screen.reset();
  }
}

// A speaker file that is a named pipe: the chime rings the bell instead, and the clock goes on.
TEST_F(Destinations, SpeakerPipeWithoutReader) {
  ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
  start({}, {"VUREDE_SPEAKER=fifo"}, "2026-12-20 10:14:57");
  send_names({"D"});
  send_names({"u"});
  ASSERT_TRUE(wait_shows(" Uhrzeit : ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows("Abschalten der Uhr")) << dump();
  // Past the quarter's chime the large digits still change.
  usleep(5000 * 1000);
  auto digits = [this] {
    std::string rows;
    for (int row = 10; row <= 16; ++row) rows += pty_row_text(*screen, row);
    return rows;
  };
  const std::string before = digits();
  EXPECT_TRUE(pty_wait_for(
      *screen, [&] { return digits() != before; }, 3000))
      << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  enter_record("5", "12", "Zahnarzt");
  expect_rescue_at_sigterm();
}

// A help file that is a named pipe: the help viewer shows nothing and ends, instead of waiting in
// its open for ever (and outliving the program).
TEST_F(Destinations, HelpFilePipe) {
  fs::create_directory(directory / "prog");
  fs::copy_file(pty_built_program("programs/vurede"), directory / "prog" / "vurede");
  fs::copy_file(pty_built_program("programs/nachsehen"), directory / "prog" / "nachsehen");
  ASSERT_EQ(mkfifo((directory / "prog" / "ter.hlp").c_str(), 0600), 0);
  start_copy(directory / "prog" / "vurede");
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  keys({"F1"});
  ASSERT_TRUE(wait_shows(" { Hilfsfunktion laden } ")) << dump();
  keys({"Return"});  // " Modul laden - Daten sind gesichert ! "
  ASSERT_TRUE(wait_shows(" Die Hilfedatei ter.hlp ist nicht lesbar ! ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  expect_rescue_at_sigterm();
}

// A data file that is a named pipe is no file of the selector: no list shows it, and typed after
// F5 it finds nothing to load, even with a program holding its other end that never writes. The
// selector goes on answering keys, and the program still serves SIGTERM with its rescue.
TEST_F(Destinations, DataFilePipe) {
  ASSERT_EQ(mkfifo((directory / "rohr.dat").c_str(), 0600), 0);
  const int writer = open((directory / "rohr.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  start();
  enter_record("5", "12", "Zahnarzt");
  remember_main_screen();
  keys({"F5"});
  ASSERT_TRUE(wait_shows(" Vuredee        Vallek Software ")) << dump();
  EXPECT_FALSE(shows("rohr")) << dump();
  keys({"Tab"});
  type("C:\\ROHR.DAT");
  keys({"Return"});
  pty_wait_quiet(*screen);
  EXPECT_FALSE(shows("Fehlernummer")) << dump();
  EXPECT_TRUE(shows("Sie erreichen die Dateiselektionsmaske")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_main_menu()) << dump();
  EXPECT_TRUE(shows(" Anzahl   :  366 - 1 ")) << dump();
  close(writer);
  expect_rescue_at_sigterm();
}

// A settings file that is a named pipe at start: the start-up's error window with 75 instead of
// a program that never shows its title, and the main menu after a key.
TEST_F(Destinations, SettingsPipeAtStart) {
  fs::remove(directory / "term.prt");
  ASSERT_EQ(mkfifo((directory / "term.prt").c_str(), 0600), 0);
  launch();
  ASSERT_TRUE(wait_shows("Fehlernummer", 10000)) << dump();
  EXPECT_EQ(text_at(31, 9, 19), " Fehlernummer :  75");
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  remember_main_screen();
  enter_record("5", "12", "Zahnarzt");
  expect_rescue_at_sigterm();
}

}  // namespace
