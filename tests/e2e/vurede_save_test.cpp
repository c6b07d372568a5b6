// Saving under a hostile world, end to end: the program killed at many moments of a large save
// (a whole ".dat" is there after every kill, and the next start settles the staging file), and
// two programs saving one file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::VuredeTest;
namespace fs = std::filesystem;

std::string record(int number) {
  const std::string entry = "Termin " + std::to_string(number) + " " + std::string(40, 'x');
  return "\"0" + std::to_string(1 + number % 9) + "\",\"12\",\"" + entry + "\",\"" + entry +
         "\",\"" + entry + "\",\"" + entry + "\"\r\n\"\"\r\n";
}

class VuredeSave : public VuredeTest {
 protected:
  // vurede with its clock running twenty times as fast, so that the title screen's pause is
  // short; the title screen and any notice are passed.
  void start_fast() {
    PtyOptions options;
    options.program = pty_built_program("programs/vurede");
    options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string()};
    pty_fake_time(options, "2026-12-20 10:00:00");
    options.env.back() += " x20";
    options.directory = directory.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(wait_shows("Zur Weitergabe", 10000)) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(pty_wait_for(*screen, [this] {
      return shows(" Programm - Info ") || shows(" { Gerettete Daten } ");
    })) << dump();
    pty_wait_quiet(*screen);
    if (shows(" { Gerettete Daten } ")) {
      notices.push_back(dump());
      pty_send(*screen, " ");
      ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
    }
  }

  void load(const std::string& dos_path) {
    keys({"F5"});
    ASSERT_TRUE(wait_shows(" Vuredee        Vallek Software ")) << dump();
    keys({"Tab"});
    type(dos_path);
    keys({"Return"});
    ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  }

  std::vector<std::string> staging_files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory))
      if (e.path().filename().string().rfind(".vurede-", 0) == 0)
        names.push_back(e.path().filename());
    return names;
  }

  std::vector<std::string> notices;
};

// A large save killed at increasing delays: after every kill the ".dat" holds the old book or
// the new one, whole, and the next start leaves no staging file behind (a whole one is kept as a
// rescue file holding the new book).
TEST_F(VuredeSave, KilledAtAnyMomentOfASaveLeavesAWholeDataFile) {
  std::string data;
  for (int i = 1; i <= 300; ++i) data += record(i);
  vurede_e2e::write_file(directory / "gross.dat", data);
  int kills_during_save = 0;
  int kept_at_start = 0;
  std::string last_new_data;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    start_fast();
    EXPECT_TRUE(staging_files().empty()) << "the start settled the staging file";
    // A staging file kept at start holds the book that was being saved, whole.
    if (fs::exists(directory / "vurede.sav")) {
      EXPECT_EQ(vurede_e2e::read_file(directory / "vurede.sav"), last_new_data);
      EXPECT_EQ(notices.size(), 1u);
      if (!notices.empty()) {
        EXPECT_NE(notices.back().find("vollständig"), std::string::npos);
      }
      ++kept_at_start;
      fs::remove(directory / "vurede.sav");
    }
    notices.clear();
    const std::string old_data = vurede_e2e::read_file(directory / "gross.dat");
    load("C:\\GROSS.DAT");
    enter_record("5", "12", "Neu " + std::to_string(round));
    const std::string new_data =
        old_data + "\"05\",\"12\",\"Neu " + std::to_string(round) + "\",\"\",\"\",\"\"\r\n\"\"\r\n";
    keys({"F4"});
    ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
    pty_send(*screen, pty_key("Return"));
    std::this_thread::sleep_for(std::chrono::microseconds(round * 800));
    kill(pty_pid(*screen), SIGKILL);
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(*screen, status));
    screen.reset();
    ASSERT_TRUE(fs::exists(directory / "gross.dat")) << "a whole .dat at every moment";
    const std::string now = vurede_e2e::read_file(directory / "gross.dat");
    EXPECT_TRUE(now == old_data || now == new_data) << now.size();
    if (!staging_files().empty()) ++kills_during_save;
    last_new_data = new_data;
  }
  start_fast();
  EXPECT_TRUE(staging_files().empty());
  RecordProperty("kills_during_save", kills_during_save);
  RecordProperty("kept_at_start", kept_at_start);
}

// Two programs on one file: A and B load x.dat, A saves a new record, B saves another. B is
// asked first (" Nein " first and chosen by RETURN), and only its " Ja " replaces A's record.
TEST_F(VuredeSave, TwoProgramsOnOneFileAskBeforeReplacing) {
  const std::string start_data = record(1);
  vurede_e2e::write_file(directory / "x.dat", start_data);
  start_fast();
  load("C:\\X.DAT");
  PtyHandle first = std::move(screen);
  start_fast();
  load("C:\\X.DAT");
  PtyHandle second = std::move(screen);

  screen = std::move(first);
  enter_record("5", "12", "von A");
  keys({"F4"});
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  const std::string a_data = start_data + "\"05\",\"12\",\"von A\",\"\",\"\",\"\"\r\n\"\"\r\n";
  EXPECT_EQ(vurede_e2e::read_file(directory / "x.dat"), a_data);
  first = std::move(screen);

  screen = std::move(second);
  enter_record("6", "12", "von B");
  keys({"F4"});
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" { Datei inzwischen verändert ! } ")) << dump();
  EXPECT_TRUE(shows(" Nein, Datei nicht überschreiben    "));
  EXPECT_TRUE(shows(" Ja,   Datei trotzdem überschreiben "));
  EXPECT_TRUE(shows(" Die Datei wurde seit dem Laden oder Speichern von außen geändert ! "));
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "x.dat"), a_data) << "A's record is kept";
  keys({"F4"});
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" { Datei inzwischen verändert ! } ")) << dump();
  type("j");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "x.dat"),
            start_data + "\"06\",\"12\",\"von B\",\"\",\"\",\"\"\r\n\"\"\r\n");
  EXPECT_EQ(vurede_e2e::read_file(directory / "x.bak"), a_data) << "A's file is the backup";
  first.reset();
}

}  // namespace
