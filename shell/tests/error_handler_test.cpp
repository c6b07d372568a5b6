// The error handler: the description of every error number and the error screen.
#include "shell/error_handler.h"

#include "platform/cp437.h"
#include "platform/file_channel.h"
#include "book/tests/book_fixture.h"
#include "toolkit/text.h"

namespace {

using book_test::BookScreenTest;

// Several numbers share one text: 53 and 57 the not-found text, seven others the programme-fault
// text. Numbers without an entry, among them 0 and -1, must fall through to the general text.
TEST(ErrorDescription, EveryNumberOfTheTableAndAnyOther) {
  const std::string not_found =
      " Angegebene Datei wurde nicht gefunden bzw. Drucker nicht eingeschaltet ! ";
  // The expected programme-fault text follows the build: with an empty macro the whole telephone
  // part drops out, not just the number.
  const std::string phone = VUREDE_TEST_PHONE;
  const std::string program_fault =
      phone.empty() ? " Programmfehler ! "
                    : " Programmfehler !  Bitte Telefon o. Fax. : " + phone + "  ! ";
  const std::string unknown =
      " Fehler läßt sich nicht näher definieren !   Bitte Telefon / Fax benutzen ! ";
  struct Case {
    int number;
    std::string description;
  } cases[] = {
      {7, " Kein Speicher mehr !"},
      {14, " Int. Speicherplatz für Strings zu klein !"},
      {25, " Schnittstellenfehler ! Drucker oder Mausüberprüfen !"},
      {27, " Ihr Drucker hat kein Papier !"},
      {53, not_found},
      {57, not_found},
      {3, program_fault},
      {5, program_fault},
      {6, program_fault},
      {10, program_fault},
      {51, program_fault},
      {55, program_fault},
      {62, program_fault},
      {61, " Ihr Datenträger ist voll ! "},
      {64, " Ihr Dateiname ist nicht zulässig ! "},
      {67, " Root Verzeichnis voll !"},
      {68, " Externes Gerät kann nicht angesprochen werden ! "},
      {70, " Diskette schreibgeschützt, Schreibschutz entfernen ! "},
      {71, " Diskette einlegen oder Klappe geöffnet ! "},
      {72, " Datenträger wahrscheinlich beschädigt !"},
      {75, " Datei gegen Zugriff gesperrt !"},
      {201, " Stringspeicher voll !"},
      {242, " Stringspeicher zerstört !"},
      {0, unknown},
      {1, unknown},
      {58, unknown},
      {74, unknown},
      {999, unknown},
      {-1, unknown},
  };
  for (const Case& c : cases) {
    // The table is written in the source encoding, so each text is converted before comparing.
    // EXPECT lets the loop run on, and the number in the message tells which entry failed.
    EXPECT_EQ(error_description(c.number), cp437(c.description)) << "error " << c.number;
  }
}

TEST(ErrorDescription, PhoneNumberComesFromTheBuild) {
  EXPECT_EQ(support_phone(), cp437(VUREDE_TEST_PHONE));
}

TEST_F(BookScreenTest, ErrorScreenShowsNumberAndDescriptionThenClearsEverything) {
  // A command that failed with a file open and rectangles saved.
  write_bytes(c_root / "x.dat", "\"01\"");
  // Left open on purpose: nothing in the test closes it, so the check after the throw shows that
  // the handler did.
  file_open_input("C:\\X.DAT");
  save_region(1, 1, 10, 10);
  save_region(5, 5, 10, 10);
  set_mouse_enabled(0);

  // The handler waits for one key inside its message box; the screen is checked meanwhile by
  // leaving the script empty, which ends the wait with InputExhausted.
  EXPECT_THROW(handle_error(71), InputExhausted);
  EXPECT_FALSE(file_is_open());
  // Two rectangles were saved before the call. Had the handler kept them, the box's own would make
  // the depth 3 instead of 1.
  EXPECT_EQ(region_stack_depth(), 1) << "only the message box's own rectangle";
  EXPECT_EQ(screen_text(20, 7, 41), cp437(" Achtung -->   F E H L E R   <-- Achtung "));
  EXPECT_EQ(screen_cell(20, 7).attribute, colors[role_error_messages]);
  EXPECT_EQ(screen_text(31, 9, 19), cp437(" Fehlernummer :  71"));
  EXPECT_EQ(screen_cell(31, 9).attribute, colors[role_error_messages]);
  const std::string description = cp437(" Diskette einlegen oder Klappe geöffnet ! ");
  // Only the row is fixed here, by searching the whole line, so the column of the text inside the
  // box may change without failing the test.
  EXPECT_NE(book_test::row_text(16).find(description), std::string::npos)
      << book_test::row_text(16);
  EXPECT_NE(book_test::row_text(15).find(cp437(" { Mögliche Beschreibung des Fehlers } ")),
            std::string::npos);
  EXPECT_NE(book_test::row_text(6).find(cp437("   { Fehler }   ")), std::string::npos);
  EXPECT_NE(book_test::row_text(2).find("Plane & Stunde             Vallek Software"),
            std::string::npos);
  EXPECT_NE(book_test::row_text(23).find(cp437("Bitte mit einer Taste zurück ins Hauptmenü !!")),
            std::string::npos)
      << "the message box stands above row 25";
}

TEST_F(BookScreenTest, AfterTheKeyTheScreenIsBackgroundAndNoRectangleIsLeft) {
  save_region(1, 1, 10, 10);
  // Exactly one key: a handler that waited for a second would exhaust the script and throw instead
  // of returning.
  input_script_keys({"x"});
  handle_error(53);
  EXPECT_EQ(region_stack_depth(), 0);
  for (int row = 1; row <= 25; ++row) {
    // A cleared row is 80 cells of the CP437 shade character B2. ASSERT stops at the first wrong
    // row, so one fault does not report up to 25 times.
    ASSERT_EQ(book_test::row_text(row), std::string(80, '\xB2')) << "row " << row;
    // The colour is sampled in column 40 only; the text check above covers the full width.
    ASSERT_EQ(screen_cell(40, row).attribute, colors[role_background]);
  }
}

}  // namespace
