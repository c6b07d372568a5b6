// The installer end to end, from a distribution laid out by tools/make-dist (what `make dist`
// runs), started by its path from another directory that holds files of its own, into a
// temporary home that is drive C:: the hardware window, the form, the directory, the copy, the
// start hint, the unpacking and vurede on its title screen, finding the sample book beside it;
// stripped programs; a re-installation over a directory holding the user's books; a disk of more
// than 50 files; missing programs; a program directory name that would reach elsewhere; an
// archive that does not unpack, for want of space among others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <cstdio>

#include <sys/wait.h>

#include "platform/cp437.h"
#include "tests/harness/pty_screen.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The names of the ELF sections of `path` that carry debug information or symbols; "" when it
// has none (or is no ELF file).
std::string debug_sections(const fs::path& path) {
  const std::string command = "readelf -S -W '" + path.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "readelf did not start";
  std::string found;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    for (const char* name : {".debug_", ".symtab"}) {
      const size_t at = text.find(name);
      if (at != std::string::npos) found += text.substr(at, text.find(' ', at) - at) + " ";
    }
  }
  pclose(pipe);
  return found;
}

bool is_elf(const fs::path& path) {
  return read_file(path).rfind(
             "\x7f"
             "ELF",
             0) == 0;
}

class InstallerTest : public ::testing::Test {
 protected:
  fs::path base, home, dist, work;
  PtyHandle screen;

  void SetUp() override {
    char pattern[] = "/tmp/installer-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = fs::canonical(pattern);
    home = base / "home";
    dist = base / "disk";
    work = base / "work";
    fs::create_directories(home);
    // The directory the installer is started from, full of the user's own files: none of them
    // belongs to the distribution.
    fs::create_directories(work);
    for (int i = 1; i <= 60; ++i) write_file(work / ("brief" + std::to_string(i) + ".txt"), "x");
    const std::string command = std::string(VUREDE_SOURCE_DIR) + "/tools/make-dist '" +
                                VUREDE_BINARY_DIR + "' '" + dist.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  void TearDown() override {
    screen.reset();
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  // Starts the installer by its path from the work directory, with C: the temporary home.
  // `wrapper` (a program and its arguments) starts it instead, the installer's path last.
  void launch(std::vector<std::string> args = {}, std::vector<std::string> env = {},
              std::vector<std::string> wrapper = {}) {
    PtyOptions options;
    options.program = (dist / "install").string();
    options.args = std::move(args);
    if (!wrapper.empty()) {
      options.args.insert(options.args.begin(), options.program);
      options.args.insert(options.args.begin(), wrapper.begin() + 1, wrapper.end());
      options.program = wrapper[0];
    }
    options.env = {"HOME=" + home.string(), "VUREDE_DRIVE_C=" + home.string(),
                   "VUREDE_LPT1=" + (base / "lpt1.out").string()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.directory = work.string();
    screen.reset(pty_start(options));
    ASSERT_TRUE(screen);
  }

  bool wait_shows(const std::string& utf8, int timeout_ms = 5000) {
    return pty_wait_text(*screen, cp437(utf8), timeout_ms);
  }
  bool shows(const std::string& utf8) { return pty_screen_contains(*screen, cp437(utf8)); }
  std::string dump() { return pty_screen_dump(*screen); }
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      pty_send(*screen, pty_key(name));
      pty_wait_quiet(*screen, 100);
    }
  }
  std::string text_at(int column, int row, int count) {
    return pty_row_text(*screen, row)
        .substr(static_cast<size_t>(column - 1), static_cast<size_t>(count));
  }

  // Past the hardware window to the installation form.
  void to_form() {
    ASSERT_TRUE(wait_shows(" Hardwareinformationen ")) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(wait_shows(" Quellaufwerk   : ")) << dump();
  }

  // The closing with its text, then the two closing keys; the installer ends with `exit_status`.
  void close_installer(const std::string& text = " {  Installation beendet  } ",
                       int exit_status = 0) {
    ASSERT_TRUE(wait_shows(text)) << dump();
    pty_send(*screen, " ");
    ASSERT_TRUE(wait_shows("Vallek Software")) << dump();
    pty_send(*screen, " ");
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(*screen, status)) << dump();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit_status) << status;
    EXPECT_EQ(pty_tty_settings(*screen), pty_initial_tty_settings(*screen));
  }

  // From the form through both confirmations to the unpacking.
  void install_without_old_version() {
    keys({"Esc"});
    ASSERT_TRUE(wait_shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede ")) << dump();
    keys({"Return"});
    ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
    keys({"Return"});
  }

  // vurede, started by the installer, is ended from its main menu without saving; `rescue` is
  // the rescue it announces first, if any.
  void end_vurede(const std::string& rescue = "") {
    ASSERT_TRUE(wait_shows("Zur Weitergabe", 10000)) << dump();
    pty_send(*screen, " ");
    if (!rescue.empty()) {
      ASSERT_TRUE(wait_shows(rescue)) << dump();
      pty_send(*screen, " ");
    }
    ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
    keys({"Esc"});
    ASSERT_TRUE(wait_shows(" Programmende ")) << dump();
    keys({"Down", "Return"});
    ASSERT_TRUE(wait_shows(" Bis zum nächsten Mal !! ")) << dump();
    pty_send(*screen, " ");
  }

  fs::path built_program(const char* name) {
    return fs::path(VUREDE_BINARY_DIR) / "programs" / "stripped" / name;
  }
};

TEST_F(InstallerTest, FromTheDistributionToVuredeOnItsTitleScreen) {
  const std::vector<std::string> delivered = {"install", "info", "termpack", "LIESMICH"};
  for (const std::string& name : delivered) ASSERT_TRUE(fs::exists(dist / name)) << name;
  launch();
  to_form();
  PtyScreen& s = *screen;
  // Palette 1: background 7F, the fields in role 2 (1F), the window in 1F and 70.
  // The distribution lies in /tmp, on drive D: (the root of the file system).
  EXPECT_EQ(text_at(25, 10, 20), cp437(" Quellaufwerk   : d:"));
  EXPECT_EQ(text_at(25, 11, 20), cp437(" Ziellaufwerk   : c:"));
  EXPECT_EQ(text_at(25, 12, 26), cp437(" Pfad           : vurede  "));
  EXPECT_EQ(pty_cell(s, 43, 12).attribute(), 0x1F);
  EXPECT_EQ(pty_cell(s, 1, 3).attribute(), 0x7F);
  EXPECT_NE(pty_row_text(s, 5).find(cp437("≡    Installation    ≡")), std::string::npos);
  EXPECT_TRUE(
      shows(" Bestätigen Sie die Eingaben { Return bzw. Enter }     Verlassen mit { ESC } !"));
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Zielpfad anlegen ")) << dump();
  EXPECT_TRUE(shows(" Laufwerk/Pfad : c:\\vurede "));
  EXPECT_TRUE(shows(" Zielverzeichnis wird auf Laufwerk { c: } angelegt."));
  EXPECT_TRUE(shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede "));
  EXPECT_TRUE(fs::is_directory(home / "vurede"));
  EXPECT_TRUE(fs::is_empty(home / "vurede"));
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  // The copy showed its count and each name as it went: the distribution's files, none of the
  // files of the directory the installer was started from.
  const std::string log = pty_output_log(s);
  EXPECT_NE(log.find("Dateienzahl auf der Lieferdiskette :  4 "), std::string::npos);
  for (const char* name : {"INSTALL", "INFO", "TERMPACK", "LIESMICH"}) {
    EXPECT_NE(log.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "vurede"), fs::directory_iterator()), 4);
  for (const std::string& name : delivered) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(read_file(home / "vurede" / lower), read_file(dist / name)) << name;
  }
  EXPECT_TRUE(shows(" Sie finden das Programm in Zukunft in : "));
  EXPECT_TRUE(shows(" c:\\vurede "));
  EXPECT_TRUE(shows(" Starten Sie das Programm mit der Eingabe von : "));
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  Z E I T P L A N O R D N E R E I  ", 10000)) << dump();
  for (const char* name : {"vurede", "nachsehen", "vurede-ics", "ter.hlp", "vurede.dat"}) {
    EXPECT_TRUE(fs::exists(home / "vurede" / name)) << name;
  }
  // The unpacking's line stood on top of the screen the archive wrote on.
  const std::string unpacking = pty_output_log(s);
  const size_t line =
      unpacking.find(" Vallek Software         Das Programm wird jetzt entpackt und gestartet ! ");
  ASSERT_NE(line, std::string::npos);
  EXPECT_LT(line, unpacking.find("entpacke vurede"));
  // The delivered settings name the program directory as the data path, everything else as
  // delivered.
  std::string settings = read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt");
  const std::string delivered_path = "\"C:\"\r\n";
  ASSERT_NE(settings.find(delivered_path), std::string::npos);
  settings.replace(settings.find(delivered_path), delivered_path.size(), "\"C:\\VUREDE\"\r\n");
  EXPECT_EQ(read_file(home / "vurede" / "term.prt"), settings);
  // Installed programs are stripped, and what the build keeps for the archive is so too.
  int programs = 0;
  for (const auto& entry : fs::directory_iterator(home / "vurede")) {
    if (!is_elf(entry.path())) continue;
    ++programs;
    EXPECT_EQ(debug_sections(entry.path()), "") << entry.path();
  }
  EXPECT_EQ(programs, 6);
  EXPECT_EQ(read_file(home / "vurede" / "vurede"), read_file(built_program("vurede")));
  // vurede runs in the program directory and lists the sample book beside it.
  ASSERT_TRUE(wait_shows("Zur Weitergabe", 6000)) << dump();
  pty_send(s, " ");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  keys({"F5"});
  ASSERT_TRUE(wait_shows(" C:\\VUREDE ")) << dump();
  EXPECT_TRUE(shows("vurede.dat")) << dump();
  EXPECT_FALSE(shows("brief1.txt")) << dump();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  // Its end leads to the installer's closing.
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Programmende ")) << dump();
  keys({"Down", "Return"});
  ASSERT_TRUE(wait_shows(" Bis zum nächsten Mal !! ")) << dump();
  pty_send(s, " ");
  close_installer();
}

// A re-installation over an earlier one: the old program files go and come new, the user's
// books, backups, rescues, settings and other files stay, and so do links and subdirectories.
TEST_F(InstallerTest, AReinstallationKeepsTheUsersBooksAndSettings) {
  const fs::path old_dir = home / "vurede";
  fs::create_directories(old_dir / "daten");
  std::string user_settings = read_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt");
  user_settings.replace(user_settings.find("\"C:\""), 4, "\"C:\\DATEN\"");
  const std::map<std::string, std::string> users = {
      {"termine.dat", "\"05\",\"12\",\"Zahnarzt\",\"\",\"\",\"\",\"\"\r\n"},
      {"termine.bak", "older"},
      {"vurede.dat", "the user's own sample book"},
      {"termine.sav", "a rescue"},
      {"term.prt", user_settings},
      {"notizen.txt", "notes"}};
  for (const auto& [name, bytes] : users) write_file(old_dir / name, bytes);
  for (const char* program : {"vurede", "nachsehen", "install", "info", "ter.hlp", "liesmich"}) {
    write_file(old_dir / program, "old program");
  }
  write_file(old_dir / "daten" / "termine.dat", "kept");
  write_file(base / "outside.txt", "outside");
  fs::create_symlink(base / "outside.txt", old_dir / "extern");
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Verzeichnis vorhanden - eventuell alte Version vorhanden   ! "))
      << dump();
  EXPECT_TRUE(shows(" Installation wird unterbrochen, um alte Version zu löschen.  "));
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Alte Programm - Files löschen  ")) << dump();
  EXPECT_TRUE(shows(" Installation abbrechen         "));
  EXPECT_EQ(read_file(old_dir / "vurede"), "old program") << "nothing goes before the choice";
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  Weiter mit { return }  Abbruch mit { ESC }  ")) << dump();
  for (const char* program : {"vurede", "nachsehen", "install", "info", "ter.hlp", "liesmich"}) {
    EXPECT_FALSE(fs::exists(old_dir / program)) << program;
  }
  for (const auto& [name, bytes] : users) EXPECT_EQ(read_file(old_dir / name), bytes) << name;
  EXPECT_TRUE(fs::is_symlink(old_dir / "extern"));
  EXPECT_EQ(read_file(base / "outside.txt"), "outside");
  EXPECT_EQ(read_file(old_dir / "daten" / "termine.dat"), "kept");
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows("  Z E I T P L A N O R D N E R E I  ", 10000)) << dump();
  // Unpacked over the old version: new programs, the user's files as they were.
  EXPECT_EQ(read_file(old_dir / "vurede"), read_file(built_program("vurede")));
  EXPECT_EQ(read_file(old_dir / "install"), read_file(dist / "install"));
  for (const auto& [name, bytes] : users) EXPECT_EQ(read_file(old_dir / name), bytes) << name;
  // The kept rescue is announced as after any break-off.
  end_vurede("C:\\VUREDE\\TERMINE.SAV");
  close_installer();
}

TEST_F(InstallerTest, AnEmptyOldDirectoryIsReportedAndTheCopyGoesOn) {
  fs::create_directories(home / "vurede");
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Verzeichnis vorhanden")) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Alte Programm - Files löschen  ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Verzeichnis leer - keine Dateien vorhanden   ! ")) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  EXPECT_TRUE(fs::exists(home / "vurede" / "termpack"));
  keys({"Esc"});
  close_installer();
}

// "Pfad" names a directory under the root that may be emptied later: anything but one plain
// directory name is error 64 in the installer's error window, and the form comes again.
TEST_F(InstallerTest, APathThatWouldReachElsewhereIsError64AndTheFormAgain) {
  write_file(home / "brief.txt", "the user's own file");
  fs::create_directories(base / "b");
  launch({"b:", "d:", "c:"}, {"VUREDE_DRIVE_B=" + (base / "b").string()});
  to_form();
  EXPECT_EQ(text_at(25, 10, 20), cp437(" Quellaufwerk   : b:"));
  EXPECT_EQ(text_at(25, 11, 20), cp437(" Ziellaufwerk   : d:"));
  keys({"Down", "Down", "End"});
  for (int i = 0; i < 8; ++i) keys({"Backspace"});
  pty_send(*screen, "..");
  pty_wait_quiet(*screen);
  EXPECT_EQ(text_at(43, 12, 8), "..      ");
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Fehlernummer :  64")) << dump();
  EXPECT_TRUE(shows(" Ihr Dateiname ist nicht zulässig ! "));
  EXPECT_NE(pty_row_text(*screen, 1).find("   Vallek Software   Installationsprogramm    "),
            std::string::npos)
      << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Pfad           : ..")) << dump();
  EXPECT_TRUE(shows(" Quellaufwerk   : b:"));
  EXPECT_EQ(read_file(home / "brief.txt"), "the user's own file");
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

// A "termpack" that is there but does not unpack (here the bare unpacking program, with no
// archive attached) is a failure of the installation: the error window, the form again, and no
// vurede started or "Installation beendet" shown.
TEST_F(InstallerTest, AnArchiveThatDoesNotUnpackGoesToTheErrorWindow) {
  fs::copy_file(fs::path(VUREDE_BINARY_DIR) / "programs" / "termpack_stub", dist / "termpack",
                fs::copy_options::overwrite_existing);
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Fehlernummer :  72", 10000)) << dump();
  EXPECT_TRUE(shows(" Datenträger wahrscheinlich beschädigt !"));
  EXPECT_FALSE(fs::exists(home / "vurede" / "vurede"));
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Pfad           : vurede")) << dump();
  EXPECT_FALSE(shows(" {  Installation beendet  } "));
}

// A disk of more than 50 files: the distribution's own come first, so that the installation is
// whole, and the files left out are reported.
TEST_F(InstallerTest, ADiskOfMoreThanFiftyFilesCopiesTheProgramFirstAndSaysWhatIsLeft) {
  for (int i = 1; i <= 60; ++i) write_file(dist / ("aaa" + std::to_string(i) + ".txt"), "x");
  launch();
  to_form();
  keys({"Esc"});
  ASSERT_TRUE(wait_shows(" Quellaufwerk : d:  Ziellaufwerk/Pfad : c:\\vurede ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Mehr als 50 Dateien auf der Lieferdiskette ! ", 10000)) << dump();
  EXPECT_TRUE(shows(" Die Programmdateien sind kopiert,  14 andere nicht.")) << dump();
  EXPECT_TRUE(shows(" Dateienzahl auf der Lieferdiskette :  64 ")) << dump();
  for (const char* name : {"install", "info", "termpack", "liesmich"}) {
    EXPECT_TRUE(fs::exists(home / "vurede" / name)) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "vurede"), fs::directory_iterator()), 50);
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows("     Start und Arbeitshinweis    ")) << dump();
  keys({"Esc"});
  close_installer();
}

// A distribution without "info" and "termpack": each is reported as the command interpreter
// reported a missing program, and the installation is not called finished.
TEST_F(InstallerTest, MissingProgramsAreReportedAndTheInstallationIsNotFinished) {
  fs::remove(dist / "info");
  fs::remove(dist / "termpack");
  launch();
  ASSERT_TRUE(wait_shows(" Befehl oder Dateiname nicht gefunden ")) << dump();
  EXPECT_TRUE(shows(" info ")) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Quellaufwerk   : ")) << dump();
  install_without_old_version();
  ASSERT_TRUE(wait_shows(" Befehl oder Dateiname nicht gefunden ", 10000)) << dump();
  EXPECT_TRUE(shows(" termpack ")) << dump();
  pty_send(*screen, " ");
  close_installer(" {  Installation unvollständig  } ", 1);
  EXPECT_FALSE(fs::exists(home / "vurede" / "vurede"));
}

// An archive that unpacks but holds no vurede: the missing program is reported, and the
// installation is not called finished.
TEST_F(InstallerTest, AnArchiveWithoutVuredeIsReported) {
  const std::string command = "'" + std::string(VUREDE_BINARY_DIR) + "/installer/termpack_pack' '" +
                              (dist / "termpack").string() + "' '" +
                              built_program("termpack_stub").string() + "' ter.hlp='" +
                              std::string(VUREDE_BINARY_DIR) + "/programs/ter.hlp'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  launch();
  to_form();
  install_without_old_version();
  ASSERT_TRUE(wait_shows(" Befehl oder Dateiname nicht gefunden ", 10000)) << dump();
  EXPECT_TRUE(shows(" vurede ")) << dump();
  EXPECT_TRUE(fs::exists(home / "vurede" / "ter.hlp"));
  pty_send(*screen, " ");
  close_installer(" {  Installation unvollständig  } ", 1);
}

// The target has room for the copy of the distribution but not for the unpacking (a small
// tmpfs as the home, in a mount namespace of the test's own): error 61, the disk is full, not
// 72, a damaged disk.
TEST_F(InstallerTest, ADiskTooSmallForTheUnpackingIsError61) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mount namespace of our own (unshare -rm)";
  }
  uintmax_t copied = 0;
  for (const auto& entry : fs::directory_iterator(dist)) copied += entry.file_size();
  // The copy and a third of the programs fit, all of them do not.
  const uintmax_t size = copied + fs::file_size(dist / "termpack") / 3;
  launch({}, {},
         {"unshare", "-rm", "sh", "-c",
          "mount -t tmpfs -o size=" + std::to_string(size / 1024) + "k tmpfs '" + home.string() +
              "' && exec \"$0\" \"$@\""});
  to_form();
  install_without_old_version();
  ASSERT_TRUE(wait_shows(" Fehlernummer :  61", 10000)) << dump();
  EXPECT_FALSE(shows(" Datenträger wahrscheinlich beschädigt !")) << dump();
  pty_send(*screen, " ");
  ASSERT_TRUE(wait_shows(" Pfad           : vurede")) << dump();
  EXPECT_FALSE(shows(" {  Installation beendet  } "));
}

// A system-wide installation, as `make install` makes it (cmake --install --strip): every program
// stripped, the launcher still the launcher.
TEST(SystemInstallation, ProgramsAreStripped) {
  char pattern[] = "/tmp/installer-prefix-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path prefix = fs::canonical(pattern);
  const std::string command = "cmake --install '" + std::string(VUREDE_BINARY_DIR) +
                              "' --prefix '" + prefix.string() + "' --strip >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int programs = 0;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    if (!entry.is_regular_file() || !is_elf(entry.path())) continue;
    ++programs;
    EXPECT_EQ(debug_sections(entry.path()), "") << entry.path();
  }
  EXPECT_GE(programs, 5);
  EXPECT_EQ(read_file(prefix / "bin" / "vurede").rfind("#!/bin/sh", 0), 0u);
  fs::remove_all(prefix);
}

}  // namespace
