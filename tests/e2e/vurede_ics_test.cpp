// vurede-ics end to end: a data file through an export and an import gives back its bytes, the
// refusals write nothing, khal and calcurse read what the export writes (each in a temporary
// home of its own), an export of calcurse becomes a data file that vurede loads, and vurede's
// --help and --version answer without taking the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::have_program;
using vurede_e2e::Outcome;
using vurede_e2e::read_file;
using vurede_e2e::shell_quoted;
using vurede_e2e::VuredeTest;
using vurede_e2e::write_file;
namespace fs = std::filesystem;

// One data-file record as the program writes it; the texts are given in UTF-8.
std::string record(const std::string& day, const std::string& month, const std::string& e1,
                   const std::string& e2 = "", const std::string& e3 = "",
                   const std::string& e4 = "", const std::string& mark = "") {
  // Quotes, commas and CRLF are ASCII and have the same bytes in CP437, so the whole record can be
  // converted at once; only letters such as ü change. The result is the raw content of a data
  // file, ready for comparison with read_file: record("05", "12", "gut") gives
  // "05","12","gut","","","" and CRLF, then the mark line "" and CRLF.
  return cp437("\"" + day + "\",\"" + month + "\",\"" + e1 + "\",\"" + e2 + "\",\"" + e3 + "\",\"" +
               e4 + "\"\r\n\"" + mark + "\"\r\n");
}

// The fixture book: blanks at both ends, umlauts, commas, semicolons, §, short day and month
// forms of older files, marks and empty lines between full ones.
std::string fixture_book() {
  // The order and the spelling of these five records count, because the round trip is compared as
  // bytes. Two carry the mark "#", which the khal test expects to see as the category Markiert,
  // and the 29 February is there for years that have no such day.
  return record("03", "04", "Geburtstag Jürgen, Müller", "  Geschenk: Bücher; Blumen  ", "",
                "§ 3 beachten", "#") +
         record("3", "5", "Kurze Form wie in alten Dateien") +
         record("24", "12", "Heiligabend bei Größes", "ab 18 Uhr") +
         record("29", "02", "Schalttag") +
         record("15", "08", " Mariä Himmelfahrt ", "", "", "", "#");
}

// Adds a way to run shell commands to the vurede fixture. The inherited directory serves both
// sides: commands run in it and name files relative to it, and vurede sees the same files on its
// drive C:, so a test can import with one program and load with the other.
class IcsTest : public VuredeTest {
 protected:
  // Lies inside directory, so files() has to leave it out by name.
  fs::path home;

  void SetUp() override {
    // The base comes first, because home is built on the directory that it provides.
    VuredeTest::SetUp();
    home = directory / "home";
    // config and data exist before a program starts; run() names a cache directory as well, but
    // nobody creates it here.
    fs::create_directories(home / "config");
    fs::create_directories(home / "data");
  }

  // Runs a command line with HOME and the XDG directories in the temporary home.
  Outcome run(const std::string& command, const std::string& input = "") {
    // Output and messages go through files in the working directory. They are deleted before run()
    // returns, so that files() shows only what the command itself left behind.
    const fs::path out = directory / "run.out";
    const fs::path err = directory / "run.err";
    // The assignments stand before the first word of the command, so in a pipeline the shell gives
    // them to its first program only; sh -c around the whole pipeline passes them to all its
    // parts. The time zone and locale are set so that the results do not depend on the machine. If
    // cd fails, && keeps the command from running elsewhere.
    std::string line = "cd " + shell_quoted(directory.string()) +
                       " && HOME=" + shell_quoted(home.string()) +
                       " XDG_CONFIG_HOME=" + shell_quoted((home / "config").string()) +
                       " XDG_DATA_HOME=" + shell_quoted((home / "data").string()) +
                       " XDG_CACHE_HOME=" + shell_quoted((home / "cache").string()) +
                       " LANG=C.UTF-8 TZ=Europe/Berlin " + command;
    // Without input there is no redirection, and the command inherits the standard input of the
    // test itself.
    if (!input.empty()) {
      write_file(directory / "run.in", input);
      line += " < run.in";
    }
    // The redirections bind to the last command of a pipeline. In "cat book.ics | vurede-ics
    // import - ..." it is therefore the messages and the exit status of vurede-ics that the test
    // gets.
    line += " > run.out 2> run.err";
    Outcome result;
    const int status = std::system(line.c_str());
    // A shell that did not exit normally gives -1. If only the command dies from a signal, the
    // shell may report 128 plus the signal number instead; neither can be mistaken for the 0, 1 or
    // 2 that the tests expect of vurede-ics.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_file(out);
    result.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
    // Removing a file that is not there is no error for fs::remove, so this needs no check whether
    // there was any input.
    fs::remove(directory / "run.in");
    return result;
  }

  // The arguments reach the shell unquoted and are split at blanks, which lets one string carry
  // several options; a file name with a blank would need shell_quoted.
  Outcome ics(const std::string& arguments) {
    return run(shell_quoted(pty_built_program("programs/vurede-ics")) + " " + arguments);
  }

  // The files of the working directory besides the fixture's own.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      const std::string name = entry.path().filename().string();
      if (name != "term.prt" && name != "home") names.push_back(name);
    }
    // A directory iterator gives names in no particular order, so they are sorted; a list to
    // compare with must be sorted by bytes too.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(IcsTest, DataFileThroughExportAndImportComesBackByteForByte) {
  write_file(directory / "book.dat", fixture_book());
  // The year is fixed so that the dates can be checked. The 29 February starts its series in the
  // first leap year from 2027 on, hence 20280229 below.
  Outcome exported = ics("export book.dat -o book.ics --jahr 2027");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  const std::string text = read_file(directory / "book.ics");
  EXPECT_NE(text.find("SUMMARY:Geburtstag Jürgen\\, Müller\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:20280229\r\n"), std::string::npos) << text;

  Outcome imported = ics("import book.ics -o back.dat");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  // A calendar date writes day and month with two digits, yet the record "3","5" has to come back
  // without its zeros. The export must therefore carry the old spelling beside the date, just as
  // it carries the mark and the blanks at both ends.
  EXPECT_EQ(read_file(directory / "back.dat"), fixture_book());
  // back.dat did not exist before the import, so there was nothing to keep as a backup.
  EXPECT_FALSE(fs::exists(directory / "back.bak"));

  // The same book exported again gives the same events: only DTSTAMP moves on.
  Outcome again = ics("export book.dat --jahr 2027");
  ASSERT_EQ(again.status, 0);
  // Copies the text line by line, leaving out those that begin with DTSTAMP:. Each step cuts up to
  // and including the next CRLF, so the text has to end with CRLF, as a complete calendar does.
  auto without_stamps = [](std::string ics_text) {
    std::string out;
    size_t start = 0;
    while (start < ics_text.size()) {
      const size_t end = ics_text.find("\r\n", start) + 2;
      const std::string line = ics_text.substr(start, end - start);
      if (line.rfind("DTSTAMP:", 0) != 0) out += line;
      start = end;
    }
    return out;
  };
  EXPECT_EQ(without_stamps(again.out), without_stamps(text));
}

TEST_F(IcsTest, ExportLeavesOutWhatIsNoDateAndSaysSo) {
  // Only the first record is a date: April has 30 days, the third record has neither day nor
  // month, and there is no month 13. The messages count records from 1 and include the good one,
  // so they name entries 2, 3 and 4.
  write_file(directory / "book.dat", record("05", "12", "gut") + record("31", "04", "April") +
                                         record("", "", "ohne Datum") + record("01", "13", "x"));
  // The exit status tells three outcomes apart in these tests: 0 for a file with all entries, even
  // if an import had to drop times or years, 1 for a file that lacks some entries, and 2 for a
  // refusal.
  Outcome result = ics("export book.dat -o book.ics");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "vurede-ics: Eintrag 2 (Tag „31“, Monat „04“, „April“) ist kein gültiges Datum und "
      "fehlt\n"
      "vurede-ics: Eintrag 3 (Tag „“, Monat „“, „ohne Datum“) ist kein gültiges Datum und "
      "fehlt\n"
      "vurede-ics: Eintrag 4 (Tag „01“, Monat „13“, „x“) ist kein gültiges Datum und fehlt\n");
  const std::string text = read_file(directory / "book.ics");
  EXPECT_NE(text.find("SUMMARY:gut"), std::string::npos);
  EXPECT_EQ(text.find("SUMMARY:April"), std::string::npos);

  Outcome missing = ics("export fehlt.dat");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vurede-ics: fehlt.dat gibt es nicht\n");
}

TEST_F(IcsTest, AnExistingDataFileIsReplacedOnlyWhenAskedAndKeepsItsBackup) {
  write_file(directory / "book.dat", record("05", "12", "neu"));
  // The calendar is made by an export, so the import below has exactly one entry, "neu", to put in
  // place of "alt".
  ASSERT_EQ(ics("export book.dat -o book.ics").status, 0);
  const std::string old_book = record("01", "01", "alt");
  write_file(directory / "plan.dat", old_book);

  Outcome refused = ics("import book.ics -o plan.dat");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "vurede-ics: plan.dat gibt es schon; nichts geschrieben (ersetzen mit --ersetzen)\n");
  EXPECT_EQ(read_file(directory / "plan.dat"), old_book);

  Outcome replaced = ics("import book.ics -o plan.dat --ersetzen");
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(read_file(directory / "plan.dat"), record("05", "12", "neu"));
  // The backup holds the bytes from before the replacement, under the same name with the ending
  // bak.
  EXPECT_EQ(read_file(directory / "plan.bak"), old_book);

  // langer-name has eleven characters before the dot, where a data file may have eight.
  Outcome bad_name = ics("import book.ics -o langer-name.dat");
  EXPECT_EQ(bad_name.status, 2);
  EXPECT_NE(bad_name.err.find("ist kein Name einer Datendatei"), std::string::npos);
}

TEST_F(IcsTest, BrokenCalendarsAreRefusedWithTheirLineAndWriteNothing) {
  const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"no calendar", "Termine:\r\n05.12. Zahnarzt\r\n",
       "Zeile 1: keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"10 MB of garbage", std::string(10 << 20, '\xA5'),
       "Zeile 1: keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"calendar without end", head + "BEGIN:VEVENT\r\nDTSTART:20270101\r\nEND:VEVENT\r\n",
       "Zeile 1: BEGIN:VCALENDAR wird nicht beendet"},
      {"event without end", head + "BEGIN:VEVENT\r\nDTSTART:20270101\r\nEND:VCALENDAR\r\n",
       "Zeile 5: END:VCALENDAR passt nicht zu BEGIN:VEVENT aus Zeile 3"},
      {"bad date", head + "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270230\r\nEND:VEVENT\r\n",
       "Zeile 4: ungültiges Datum in DTSTART: „20270230“"},
      {"no events", head + "END:VCALENDAR\r\n", "enthält keinen Termin (VEVENT)"},
  };
  for (const Case& c : cases) {
    write_file(directory / "broken.ics", c.text);
    Outcome result = ics("import broken.ics -o out.dat");
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find("nichts geschrieben"), std::string::npos) << c.what;
    // The list must hold the input alone, which rules out out.dat as well as a half-written file
    // under some other name.
    EXPECT_EQ(files(), std::vector<std::string>{"broken.ics"}) << c.what;
  }
}

TEST_F(IcsTest, MoreEventsThanTheBookHoldsAreRefusedBeyondTheLast) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  for (int i = 0; i < 370; ++i) {
    text += "BEGIN:VEVENT\r\nDTSTART:20270101T120000\r\nSUMMARY:Nr " + std::to_string(i + 1) +
            "\r\nEND:VEVENT\r\n";
  }
  text += "END:VCALENDAR\r\n";
  write_file(directory / "many.ics", text);
  Outcome result = ics("import many.ics -o many.dat");
  // The first 366 events are written, so this is status 1 and not a refusal. The losses of time
  // and year are counted for those 366 only; the four others do not appear in them.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vurede-ics: von 366 Terminen fielen weg, denn ein Eintrag kennt nur Tag und Monat: "
            "366× die Uhrzeit, 366× das Jahr\n"
            "vurede-ics: 4 Termine ab Zeile 1467 abgewiesen: eine Datendatei fasst höchstens 366 "
            "Einträge\n");
  // Checks both sides of the limit: the last entry that fits is there and the next one is not.
  const std::string book = read_file(directory / "many.dat");
  EXPECT_NE(book.find("\"Nr 366\""), std::string::npos);
  EXPECT_EQ(book.find("\"Nr 367\""), std::string::npos);
}

// An import of what other programs write loads back whole in vurede: a CR-only file, an arrow
// (CP437 26, the DOS end of file) in a summary and as a mark, a mark of 40,000 characters, and a
// record after all of them.
TEST_F(IcsTest, AnImportLoadsBackWholeInVuredeWhateverTheCalendarHeld) {
  std::string text = "BEGIN:VCALENDAR\rVERSION:2.0\r";
  const std::string events[] = {
      "SUMMARY:Berlin \u2192 Hamburg\r",
      "SUMMARY:Marke Pfeil\rX-VUREDE-MARKE:\u2192\r",
      "SUMMARY:lange Marke\rX-VUREDE-MARKE:" + std::string(40000, 'm') + "\r",
      "SUMMARY:Silvester\r",
  };
  // All four events fall on the same day. The book keeps one entry for each, in the order of the
  // calendar, and does not merge them.
  for (const std::string& lines : events) {
    text += "BEGIN:VEVENT\rDTSTART;VALUE=DATE:20271231\r" + lines + "END:VEVENT\r";
  }
  text += "END:VCALENDAR\r";
  write_file(directory / "fremd.ics", text);
  Outcome imported = ics("import fremd.ics -o fremd.dat");
  ASSERT_EQ(imported.status, 0) << imported.err;
  const std::string book = read_file(directory / "fremd.dat");
  // The arrow becomes ">" in the summary and in the mark alike, so that byte 26 is nowhere in the
  // file; of the long mark one character is left.
  EXPECT_EQ(book, record("31", "12", "Berlin > Hamburg") +
                      record("31", "12", "Marke Pfeil", "", "", "", ">") +
                      record("31", "12", "lange Marke", "", "", "", "m") +
                      record("31", "12", "Silvester"));
  EXPECT_NE(imported.err.find("die Marke auf 1 Zeichen gekürzt"), std::string::npos)
      << imported.err;

  start();
  load_data("C:\\FREMD.DAT", 4);
  EXPECT_FALSE(shows("Fehler")) << dump();
}

TEST_F(IcsTest, ExportNeverTakesThePlaceOfTheBookOrOfAnotherFile) {
  write_file(directory / "book.dat",
             record("05", "12", "Zahnarzt") + record("29", "02", "Schalttag"));
  const std::string book = read_file(directory / "book.dat");
  // A hard link and a symbolic link reach the same data under another name, so comparing names
  // would not be enough to recognise the book.
  fs::create_hard_link(directory / "book.dat", directory / "zweit.dat");
  fs::create_symlink("book.dat", directory / "verweis.dat");
  write_file(directory / "brief.txt", "Lieber Jürgen\n");
  // The output is pasted into the command as it stands, so "./book.dat --ersetzen" arrives as a
  // file name and an option. It shows that --ersetzen does not lift the refusal for the book
  // itself, whereas for brief.txt it does.
  struct Refused {
    const char* output;
    std::string message;
  } refused[] = {
      {"book.dat", "book.dat ist die Datendatei selbst"},
      {"./book.dat --ersetzen", "./book.dat ist die Datendatei selbst"},
      {"zweit.dat", "zweit.dat ist die Datendatei selbst"},
      {"verweis.dat", "verweis.dat ist die Datendatei selbst"},
      {"brief.txt",
       "brief.txt gibt es schon und ist keine Kalenderdatei; nichts geschrieben "
       "(ersetzen mit --ersetzen)"},
  };
  for (const Refused& c : refused) {
    Outcome result = ics(std::string("export book.dat -o ") + c.output);
    EXPECT_EQ(result.status, 2) << c.output;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.output << ": " << result.err;
  }
  EXPECT_EQ(read_file(directory / "book.dat"), book);
  // The link must still be a link: an export that replaced it by a file of its own would leave
  // book.dat whole and still be wrong.
  EXPECT_TRUE(fs::is_symlink(directory / "verweis.dat"));
  EXPECT_EQ(read_file(directory / "brief.txt"), "Lieber Jürgen\n");
  EXPECT_FALSE(fs::exists(directory / "book.bak"));

  // Asked for, another file is replaced; a calendar is replaced without asking.
  ASSERT_EQ(ics("export book.dat -o brief.txt --ersetzen").status, 0);
  EXPECT_EQ(read_file(directory / "brief.txt").rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  // No --ersetzen is needed this time: since the export before it brief.txt holds a calendar, and
  // the content decides, not the ending txt.
  ASSERT_EQ(ics("export book.dat -o brief.txt --jahr 9999").status, 0);
  // 29 February of a series from 9999 on: 9996 is the last leap year a DATE can name.
  EXPECT_NE(read_file(directory / "brief.txt").find("DTSTART;VALUE=DATE:99960229\r\n"),
            std::string::npos);
}

TEST_F(IcsTest, ExportWritesDevicesPipesAndLinksWhereTheyLead) {
  write_file(directory / "book.dat", record("05", "12", "Zahnarzt"));
  // A user's file of the name the export once staged under stays as it is.
  write_file(directory / "book.ics.neu", "meins");
  // The target does not exist yet, so the export through this link has to create ziel.ics and
  // leave the link in place.
  fs::create_symlink("ziel.ics", directory / "verweis.ics");
  ASSERT_EQ(mkfifo((directory / "rohr").c_str(), 0600), 0);
  Outcome written = ics("export book.dat -o book.ics");
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_NE(read_file(directory / "book.ics").find("SUMMARY:Zahnarzt\r\n"), std::string::npos);
  EXPECT_EQ(read_file(directory / "book.ics.neu"), "meins");

  Outcome through_link = ics("export book.dat -o verweis.ics");
  ASSERT_EQ(through_link.status, 0) << through_link.err;
  EXPECT_TRUE(fs::is_symlink(directory / "verweis.ics"));
  EXPECT_NE(read_file(directory / "ziel.ics").find("SUMMARY:Zahnarzt\r\n"), std::string::npos);

  // A pipe is written as it stands, read by a command beside the export.
  Outcome piped =
      run("sh -c " + shell_quoted("timeout 10 cat rohr > aus.rohr & " +
                                  shell_quoted(pty_built_program("programs/vurede-ics")) +
                                  " export book.dat -o rohr && wait"));
  // Opening a pipe waits for the other end, so cat is started in the background first, and timeout
  // ends it if no writer comes. The status is that of the export if it fails; otherwise wait gives
  // 0 once cat is done, and only then is aus.rohr complete enough to read.
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(fs::is_fifo(directory / "rohr"));
  EXPECT_NE(read_file(directory / "aus.rohr").find("SUMMARY:Zahnarzt\r\n"), std::string::npos);

  // Standard output as a pipe, by "-" and by its device name.
  for (const char* output : {"-", "/dev/stdout"}) {
    // The status of a pipeline is that of its last command, here cat. The status of the export is
    // therefore written to a file inside the braces, and that file is removed again before files()
    // is compared.
    Outcome out = run(
        "sh -c " + shell_quoted("{ " + shell_quoted(pty_built_program("programs/vurede-ics")) +
                                " export book.dat -o " + output + "; echo $? > status; } | cat"));
    EXPECT_EQ(read_file(directory / "status"), "0\n") << output << ": " << out.err;
    EXPECT_NE(out.out.find("SUMMARY:Zahnarzt\r\n"), std::string::npos) << output;
    fs::remove(directory / "status");
  }
  std::vector<std::string> expected = {"aus.rohr", "book.dat",    "book.ics", "book.ics.neu",
                                       "rohr",     "verweis.ics", "ziel.ics"};
  // A device node (a copy of /dev/null, which only root may make) stays a device.
  if (geteuid() == 0 && mknod((directory / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    // If mknod fails, as it can even for root in a container, this part is passed over and the
    // expected list stays without "null".
    EXPECT_EQ(ics("export book.dat -o null").status, 0);
    EXPECT_TRUE(fs::is_character_file(directory / "null"));
    expected.push_back("null");
    // "null" was added at the end but belongs between "book.ics.neu" and "rohr" in the order that
    // files() gives.
    std::sort(expected.begin(), expected.end());
  }
  // Nothing else is left in the directory: no staging file of any name.
  EXPECT_EQ(files(), expected);
}

TEST_F(IcsTest, DamagedDataFilesAndBadNamesAreToldInWords) {
  struct Case {
    const char* what;
    std::string book;
    std::string message;
  } cases[] = {
      {"ends inside the first record", "\"01\",\"01\",\"x",
       "vurede-ics: kaputt.dat: die Datei endet mitten in Eintrag 1 (unvollständig oder "
       "beschädigt); nichts geschrieben\n"},
      {"ends inside the third", record("01", "01", "a") + record("02", "01", "b") + "\"03\"",
       "vurede-ics: kaputt.dat: die Datei endet mitten in Eintrag 3 (unvollständig oder "
       "beschädigt); nichts geschrieben\n"},
      {"a field too long", record("01", "01", "a") + "\"" + std::string(40000, 'x') + "\"",
       "vurede-ics: kaputt.dat: Eintrag 2 hat ein Feld von mehr als 32767 Zeichen (keine "
       "Datendatei oder beschädigt); nichts geschrieben\n"},
  };
  // The first book breaks off inside a quoted text, the second after a complete field but before
  // the record is full. The third has a field of 40,000 characters, above the 32,767 allowed. All
  // three are status 2, and records that were whole before the damage are not exported either.
  for (const Case& c : cases) {
    write_file(directory / "kaputt.dat", c.book);
    Outcome result = ics("export kaputt.dat -o kaputt.ics");
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_EQ(result.err, c.message) << c.what;
    EXPECT_EQ(result.err.find("0000"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(directory / "kaputt.ics")) << c.what;
  }

  write_file(directory / "book.dat", record("05", "12", "Zahnarzt"));
  ASSERT_EQ(ics("export book.dat -o book.ics").status, 0);
  // ü exists in codepage 437 and € does not, so the first name is accepted and the second refused
  // by naming the character.
  Outcome umlaut = ics("import book.ics -o grün.dat");
  ASSERT_EQ(umlaut.status, 0) << umlaut.err;
  EXPECT_EQ(read_file(directory / "grün.dat"), record("05", "12", "Zahnarzt"));
  Outcome lacking = ics("import book.ics -o gr€n.dat");
  EXPECT_EQ(lacking.status, 2);
  EXPECT_NE(lacking.err.find("„gr€n.dat“ ist kein Name einer Datendatei: „€“ gibt es in "
                             "Codepage 437 nicht"),
            std::string::npos)
      << lacking.err;
  // Eight characters are eight, however many bytes UTF-8 takes for them.
  EXPECT_EQ(ics("import book.ics -o äöüßäöüß.dat").status, 0);
  // Nine characters, one more than the name above.
  EXPECT_EQ(ics("import book.ics -o äöüßäöüßx.dat").status, 2);

  start();
  // The name is given to vurede in CP437 and in capitals, while the file on disk is called
  // grün.dat in UTF-8; loading it shows that both mean the same file.
  load_data(cp437("C:\\GRÜN.DAT"), 1);
}

// A named pipe (with no writer, or held open by one that never writes) or a directory: as input
// each is refused at once with the error of a file that cannot be opened, where a plain read
// would wait for ever; standard input, "-", is read from its pipe as before.
TEST_F(IcsTest, PipesAndDirectoriesAreNoInputFiles) {
  write_file(directory / "book.dat", record("05", "12", "Zahnarzt"));
  ASSERT_EQ(ics("export book.dat -o book.ics").status, 0);
  ASSERT_EQ(mkfifo((directory / "rohr.ics").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((directory / "rohr.dat").c_str(), 0600), 0);
  // On Linux a pipe opened for reading and writing does not wait for a partner, and it counts as a
  // writer that stays. A reader of rohr.dat would thus get past open and hang in read, while one
  // of rohr.ics, which has no writer, would already hang in open. O_CLOEXEC keeps the descriptor
  // out of the commands that run() starts.
  const int writer = open((directory / "rohr.dat").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  fs::create_directory(directory / "ordner.ics");
  const std::string refused =
      " nicht lesen: Fehler 75 (Datei gegen Zugriff gesperrt !), keine "
      "gewöhnliche Datei\n";
  struct Case {
    const char* arguments;
    const char* input;
  } cases[] = {
      {"import rohr.ics -o neu.dat", "rohr.ics"},
      {"import ordner.ics -o neu.dat", "ordner.ics"},
      {"export rohr.dat -o neu.ics", "rohr.dat"},
  };
  for (const Case& c : cases) {
    // Bounded, so that a read that waits shows as a failure and not as a test that never ends.
    Outcome result = run("timeout 10 " + shell_quoted(pty_built_program("programs/vurede-ics")) +
                         " " + c.arguments);
    // timeout ends with 124 when the time is up, so a command that hangs cannot pass for the
    // refusal with 2.
    EXPECT_EQ(result.status, 2) << c.arguments;
    EXPECT_EQ(result.err, "vurede-ics: kann " + std::string(c.input) + refused) << c.arguments;
  }
  // Closed only after the loop, since the case of rohr.dat needs the writer to be there.
  close(writer);
  EXPECT_FALSE(fs::exists(directory / "neu.dat"));
  EXPECT_FALSE(fs::exists(directory / "neu.ics"));

  Outcome piped = run("cat book.ics | " + shell_quoted(pty_built_program("programs/vurede-ics")) +
                      " import - -o neu.dat");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read_file(directory / "neu.dat"), record("05", "12", "Zahnarzt"));
}

TEST_F(IcsTest, StandardInputHasTheSameLimitAsAFile) {
  // One byte more than 64 MB, the smallest size that has to be refused.
  write_file(directory / "gross.ics", std::string((64 << 20) + 1, '\n'));
  Outcome file = ics("import gross.ics -o gross.dat");
  EXPECT_EQ(file.status, 2);
  EXPECT_EQ(file.err, "vurede-ics: gross.ics ist größer als 64 MB, keine Kalenderdatei\n");
  Outcome piped =
      run("head -c 68157440 /dev/zero | " + shell_quoted(pty_built_program("programs/vurede-ics")) +
          " import - -o gross.dat");
  // 68157440 bytes are 65 MB. A pipe does not tell its size beforehand, so the limit has to take
  // effect while reading; the message about the size, not about a missing BEGIN:VCALENDAR, shows
  // that it does.
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err,
            "vurede-ics: die Standardeingabe ist größer als 64 MB, keine Kalenderdatei\n");
  EXPECT_FALSE(fs::exists(directory / "gross.dat"));
}

TEST_F(IcsTest, KhalListsTheExportedBook) {
  if (!have_program("khal")) GTEST_SKIP() << "khal is not installed (Debian package khal)";
  write_file(directory / "book.dat", fixture_book());
  ASSERT_EQ(ics("export book.dat -o book.ics --jahr 2027").status, 0);
  // run() sets XDG_CONFIG_HOME to home/config, so khal finds its settings in khal/config below
  // that and leaves those of the user alone.
  fs::create_directories(home / "config" / "khal");
  fs::create_directories(home / "calendar");
  write_file(home / "config" / "khal" / "config",
             "[calendars]\n[[vurede]]\npath = " + (home / "calendar").string() +
                 "\ntype = calendar\n[locale]\ntimeformat = %H:%M\ndateformat = %d.%m.%Y\n"
                 "longdateformat = %d.%m.%Y\ndatetimeformat = %d.%m.%Y %H:%M\n"
                 "longdatetimeformat = %d.%m.%Y %H:%M\n[default]\ndefault_calendar = vurede\n");
  Outcome imported = run("khal import --batch -a vurede book.ics");
  ASSERT_EQ(imported.status, 0) << imported.err;
  // Most dates lie years after 2027 to show that the entries return yearly. 2032 is a leap year
  // and lists the Schalttag; 2031 is not, and there the entry must not slip to 28 February or 1
  // March.
  struct Case {
    const char* date;
    std::string listed;
  } cases[] = {
      {"03.04.2031", "Geburtstag Jürgen, Müller|Markiert\n"},
      {"03.05.2027", "Kurze Form wie in alten Dateien|\n"},
      {"24.12.2030", "Heiligabend bei Größes|\n"},
      {"29.02.2032", "Schalttag|\n"},
      {"28.02.2031", ""},
      {"01.03.2031", ""},
      {"15.08.2029", " Mariä Himmelfahrt |Markiert\n"},
  };
  for (const Case& c : cases) {
    // The same date as start and end limits the list to one day.
    Outcome listed = run(std::string("khal list --format '{title}|{categories}' --day-format '' ") +
                         c.date + " " + c.date);
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::string shown = listed.out;
    if (shown.rfind("\n", 0) == 0) shown.erase(0, 1);  // the empty day heading
    EXPECT_EQ(shown, c.listed) << c.date;
  }
}

TEST_F(IcsTest, CalcurseListsTheExportedBook) {
  if (!have_program("calcurse")) {
    GTEST_SKIP() << "calcurse is not installed (Debian package calcurse)";
  }
  write_file(directory / "book.dat", fixture_book());
  ASSERT_EQ(ics("export book.dat -o book.ics --jahr 2027").status, 0);
  // -D gives calcurse a data directory of its own, and each later call has to name the same one to
  // see the imported book.
  const std::string data = shell_quoted((home / "calcurse").string());
  fs::create_directories(home / "calcurse");
  Outcome imported = run("calcurse -D " + data + " -i book.ics");
  ASSERT_EQ(imported.status, 0) << imported.err;
  // All five records count as events, that is as entries for a whole day, and none as an
  // appointment with a time.
  EXPECT_NE(imported.out.find("0 apps / 5 events / 0 todos / 0 skipped"), std::string::npos)
      << imported.out;
  struct Case {
    const char* date;  // as calcurse takes it
    std::string listed;
  } cases[] = {
      {"04/03/2031", "Geburtstag Jürgen, Müller"},
      {"12/24/2030", "Heiligabend bei Größes"},
      {"02/29/2032", "Schalttag"},
      {"02/28/2031", ""},
      {"03/01/2031", ""},
  };
  for (const Case& c : cases) {
    Outcome listed = run("calcurse -D " + data + " -Q --filter-type cal --from " + c.date +
                         " --days 1 --format-recur-event '%m\\n'");
    ASSERT_EQ(listed.status, 0) << listed.err;
    // calcurse puts a heading with the date and a colon before the entries of a day. What follows
    // it is compared; a day without entries has no heading and gives an empty text.
    const size_t heading = listed.out.find(":\n");
    const std::string shown = heading == std::string::npos ? "" : listed.out.substr(heading + 2);
    EXPECT_EQ(shown, c.listed.empty() ? "" : c.listed + "\n") << c.date << ": " << listed.out;
  }
  // The description keeps its lines, blanks at both ends included.
  Outcome note = run("calcurse -D " + data +
                     " -Q --filter-type cal --from 04/03/2031 --days 1 --format-recur-event '%N'");
  // The empty line in the middle is the third text of the fixture record, which is empty: it must
  // keep its place between the second and the fourth. The tabs are the indentation of calcurse.
  EXPECT_NE(note.out.find("\t  Geschenk: Bücher; Blumen  \n\t\n\t§ 3 beachten"), std::string::npos)
      << note.out;
}

TEST_F(IcsTest, CalcurseExportBecomesADataFileThatVuredeLoads) {
  if (!have_program("calcurse")) {
    GTEST_SKIP() << "calcurse is not installed (Debian package calcurse)";
  }
  fs::create_directories(home / "calcurse");
  // One entry for each kind: a yearly one, a single whole day and an appointment with a time. The
  // birthday loses nothing, Heiligabend loses its year and Zahnarzt both year and time, which
  // makes the 1× and 2× in the message below.
  write_file(home / "calcurse" / "apts",
             "03/15/2026 [1] {1Y} Geburtstag Jürgen\n"
             "12/24/2026 [1] Heiligabend bei Müllers\n"
             "06/01/2026 @ 09:30 -> 06/01/2026 @ 10:30 |Zahnarzt, Dr. Huber\n");
  Outcome exported =
      run("calcurse -D " + shell_quoted((home / "calcurse").string()) + " --export=ical");
  ASSERT_EQ(exported.status, 0) << exported.err;
  write_file(directory / "calcurse.ics", exported.out);
  Outcome imported = ics("import calcurse.ics -o termine.dat");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err,
            "vurede-ics: von 3 Terminen fielen weg, denn ein Eintrag kennt nur Tag und Monat: "
            "1× die Uhrzeit, 2× das Jahr\n");
  // Looks for each record on its own, so that the order in which calcurse exports them does not
  // matter.
  const std::string book = read_file(directory / "termine.dat");
  EXPECT_NE(book.find(record("15", "03", "Geburtstag Jürgen")), std::string::npos) << book;
  EXPECT_NE(book.find(record("24", "12", "Heiligabend bei Müllers")), std::string::npos);
  EXPECT_NE(book.find(record("01", "06", "Zahnarzt, Dr. Huber")), std::string::npos);

  start();
  keys({"F5"});
  ASSERT_TRUE(wait_shows(" Vuredee        Vallek Software ")) << dump();
  keys({"Tab"});
  type("C:\\TERMINE.DAT");
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" Anzahl   :  366 - 3 ")) << dump();
  EXPECT_TRUE(shows(" Dateiname: termine "));
  keys({"F3"});
  ASSERT_TRUE(wait_shows(" Vuredee abbilden ")) << dump();
  // Which of the three entries the view shows first depends on that same order, so any one of them
  // will do.
  EXPECT_TRUE(shows("Geburtstag Jürgen") || shows("Heiligabend bei Müllers") ||
              shows("Zahnarzt, Dr. Huber"))
      << dump();
}

TEST_F(IcsTest, HelpComesAlsoAfterACommand) {
  // Help goes before the check of the other arguments: sync has no file here, and book.dat does
  // not exist in this test, yet both calls end with 0.
  for (const char* arguments : {"--help", "sync --help", "export book.dat --help"}) {
    Outcome help = ics(arguments);
    EXPECT_EQ(help.status, 0) << arguments;
    EXPECT_NE(help.out.find("Aufruf: vurede-ics export"), std::string::npos) << arguments;
    EXPECT_NE(help.out.find("vurede-ics sync DATEI.dat"), std::string::npos) << arguments;
  }
}

TEST_F(IcsTest, VuredeHelpAndVersionLeaveTheTerminalAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"--help"}, "Mehr: man vurede"},
      {{"/m", "--version"}, "vurede (Zeitplanordnerei) 5.0"},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.program = pty_built_program("programs/vurede");
    options.args = c.args;
    options.directory = directory.string();
    PtyHandle help(pty_start(options));
    ASSERT_TRUE(help);
    int status = 0;
    // The program must have ended before the screen is looked at; what stands there then is what
    // it leaves to the shell.
    ASSERT_TRUE(pty_wait_exit(*help, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // On the normal screen, where the shell stands: the alternate screen was never entered.
    EXPECT_TRUE(pty_screen_contains(*help, c.shown)) << pty_screen_dump(*help);
  }
  Outcome plain = run(shell_quoted(pty_built_program("programs/vurede")) + " --help");
  EXPECT_EQ(plain.status, 0);
  // Here the output goes to a file, and no escape sequence may get into it.
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
  EXPECT_NE(plain.out.find("VUREDE_DRIVE_A"), std::string::npos);
  EXPECT_NE(plain.out.find("term.prt"), std::string::npos);
  // Only a whole argument asks for help: a word that merely holds it starts the program, which
  // here refuses the missing terminal.
  Outcome word =
      run("TERM=dumb " + shell_quoted(pty_built_program("programs/vurede")) + " x--help");
  EXPECT_NE(word.status, 0);
  EXPECT_EQ(word.out.find("Aufruf"), std::string::npos);
}

}  // namespace
