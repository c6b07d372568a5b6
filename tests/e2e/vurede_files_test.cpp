// The file commands of the main menu end to end, on a temporary drive C: that is also HOME:
// save with its backup, load appending to the book, the directory listing, the data path, the
// drive and clearing the book.
#include <gtest/gtest.h>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::VuredeTest;
namespace fs = std::filesystem;

std::string record(const std::string& day, const std::string& month, const std::string& entry1) {
  return "\"" + day + "\",\"" + month + "\",\"" + entry1 + "\",\"\",\"\",\"\"\r\n\"\"\r\n";
}

TEST_F(VuredeTest, SaveUnderANameTwiceLeavesTheBackup) {
  start();
  enter_record("5", "12", "Zahnarzt");
  keys({"F4"});
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  EXPECT_TRUE(shows(" Dateinamen eingeben, max. acht Zeichen ! "));
  EXPECT_TRUE(shows("Plane & Stunde"));
  type("termine");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Dateiname: termine ")) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "termine.dat"), record("05", "12", "Zahnarzt"));
  EXPECT_FALSE(fs::exists(directory / "termine.bak"));
  enter_record("6", "12", "Friseur");
  keys({"F4"});
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Anzahl   :  366 - 2 ")) << dump();
  EXPECT_EQ(vurede_e2e::read_file(directory / "termine.bak"), record("05", "12", "Zahnarzt"));
  EXPECT_EQ(vurede_e2e::read_file(directory / "termine.dat"),
            record("05", "12", "Zahnarzt") + record("06", "12", "Friseur"));
}

TEST_F(VuredeTest, LoadAppendsToTheBookAndNamesIt) {
  fs::create_directory(directory / "daten");
  vurede_e2e::write_file(directory / "daten" / "plan.dat",
                         record("01", "01", "Neujahr") + record("24", "12", "Heiligabend"));
  start();
  enter_record("5", "12", "Zahnarzt");
  keys({"F5"});
  ASSERT_TRUE(wait_shows(" Vuredee        Vallek Software ")) << dump();
  keys({"Tab"});
  type("C:\\DATEN\\PLAN.DAT");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Anzahl   :  366 - 3 ")) << dump();
  EXPECT_TRUE(shows(" Restzahl :  363 "));
  EXPECT_TRUE(shows(" Dateiname: plan "));
  // data_path stays: the next save goes to C:\ under the loaded name.
  keys({"F4"});
  keys({"Return"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] { return fs::exists(directory / "plan.dat"); }))
      << dump();
  pty_wait_quiet(*screen);
  EXPECT_EQ(vurede_e2e::read_file(directory / "plan.dat"), record("05", "12", "Zahnarzt") +
                                                               record("01", "01", "Neujahr") +
                                                               record("24", "12", "Heiligabend"));
}

TEST_F(VuredeTest, PathDialogSetsTheDataPathThatSavesUse) {
  fs::create_directory(directory / "tmp");
  start();
  enter_record("5", "12", "Zahnarzt");
  keys({"F6"});
  ASSERT_TRUE(wait_shows(" Aktuelles Laufwerk : C     Aktuelles Verzeichnis :  ")) << dump();
  EXPECT_TRUE(shows("Eingabe : ") || shows("Eingabe :"));
  type("C:\\TMP");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  keys({"F4"});
  keys({"Return"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] {
    return fs::exists(directory / "tmp" / "vurede.dat");
  })) << dump();
  // The path dialog now starts in TMP; RETURN on a root given as C:\ keeps "C:".
  keys({"F6"});
  ASSERT_TRUE(wait_shows(" Aktuelles Verzeichnis : TMP ")) << dump();
  type("C:\\");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  keys({"F4"});
  keys({"Return"});
  ASSERT_TRUE(pty_wait_for(*screen, [this] { return fs::exists(directory / "vurede.dat"); }))
      << dump();
}

TEST_F(VuredeTest, DirectoryListingDriveChoiceAndClear) {
  vurede_e2e::write_file(directory / "a.dat", "");
  vurede_e2e::write_file(directory / "b.txt", "");
  start();
  type("F");
  type("d");
  ASSERT_TRUE(wait_shows(" Direktory einlesen : ")) << dump();
  EXPECT_TRUE(shows("C:\\*.*"));
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Bitte eine Taste ! ")) << dump();
  // term.prt, a.dat and b.txt, in the order the directory gives them.
  EXPECT_TRUE(shows(" Anzahl der Dateien :  3 ")) << dump();
  std::string cells;
  for (int column : {1, 17, 33}) cells += text_at(column, 5, 12) + "|";
  for (const char* name : {"A.DAT       |", "B.TXT       |", "TERM.PRT    |"})
    EXPECT_NE(cells.find(name), std::string::npos) << cells;
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();

  // In a subdirectory "." and ".." count too, as do its directories; only files are shown.
  fs::create_directories(directory / "daten" / "sub");
  vurede_e2e::write_file(directory / "daten" / "plan.dat", "");
  type("F");
  type("d");
  ASSERT_TRUE(wait_shows(" Direktory einlesen : ")) << dump();
  type("C:\\DATEN\\*.*");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Bitte eine Taste ! ")) << dump();
  EXPECT_TRUE(shows(" Anzahl der Dateien :  4 ")) << dump();
  EXPECT_EQ(text_at(1, 5, 12), "PLAN.DAT    ");
  EXPECT_EQ(text_at(17, 5, 12), std::string(12, ' '));
  pty_send(*screen, "x");
  ASSERT_TRUE(wait_main_menu()) << dump();

  // Laufwerk wechseln to D: and back to C:, data_path unchanged.
  type("F");
  keys({"Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(wait_shows(" Aktuell : C ")) << dump();
  type("4");
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  type("F");
  keys({"Down", "Down", "Down", "Down", "Return"});
  ASSERT_TRUE(wait_shows(" Aktuell : D ")) << dump();
  type("3");
  ASSERT_TRUE(wait_main_menu()) << dump();

  // Speicher löschen: "Nein" keeps, "Ja" empties.
  enter_record("5", "12", "Zahnarzt");
  keys({"F9"});
  ASSERT_TRUE(wait_shows(" Speicher ")) << dump();
  type("n");
  ASSERT_TRUE(wait_shows(" Anzahl   :  366 - 1 ")) << dump();
  keys({"F9"});
  type("j");
  ASSERT_TRUE(wait_shows(" Anzahl   :  366 - 0 ")) << dump();
}

}  // namespace
