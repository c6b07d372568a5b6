// The table of error descriptions: the telephone line of the programming errors follows the
// configured number and is left out without one; the installer's table lacks the device rows.
#include "toolkit/error_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

TEST(ErrorTable, TelephoneLineOnlyWithAConfiguredNumber) {
  struct Case {
    int number;
    std::string phone;
    bool device_rows;
    std::string description;
  } cases[] = {
      {62, "0711 / 123456", true, " Programmfehler !  Bitte Telefon o. Fax. : 0711 / 123456  ! "},
      {62, "", true, " Programmfehler ! "},
      {3, "", false, " Programmfehler ! "},
      {61, "", true, " Ihr Datenträger ist voll ! "},
      {57, "", true, " Angegebene Datei wurde nicht gefunden bzw. Drucker nicht eingeschaltet ! "},
      {57, "", false,
       " Fehler läßt sich nicht näher definieren !   Bitte Telefon / Fax benutzen ! "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_table_description(c.number, cp437(c.phone), c.device_rows),
              cp437(c.description))
        << "error " << c.number << ", phone \"" << c.phone << "\"";
  }
}

}  // namespace
