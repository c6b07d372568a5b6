// The texts of "vurede --help" and "vurede --version", in the locale's character set as the screen
// shows it (UTF-8, Latin-1 or -9, or ASCII), for the shell that asked.
// No state.
#include "shell/usage.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/terminal.h"

namespace {

// Scans the command line for a request for help or for the version and answers it on the standard
// output. Both texts are constants that go the same way: converted to code page 437 first, then to
// the character set of the locale, then written in one piece. The caller learns from the result
// whether something was printed. Nothing is kept between calls.
const char* const version_text = "vurede (Zeitplanordnerei) 5.0\n";

// The literals join into one string, so each line carries its own "\n". Every character must exist
// in code page 437, because the text passes through it. The usage test searches the output for
// "Schwarzweiß" in the spelling of each locale and for a line starting with two blanks, "TERM" and
// a blank; rewording those breaks it.
const char* const help_text =
    "Aufruf: vurede [/m] [/f] [/a] [/nm]\n"
    "        vurede --help | --version\n"
    "        vurede --heute [TAGE] [--datei DATEI.dat] [--datum TT.MM.JJJJ]\n"
    "        vurede --erinnern [--datei DATEI.dat] [--datum TT.MM.JJJJ]\n"
    "\n"
    "Zeitplanordnerei: das Terminbuch mit Kalendern, Listen, Ausdrucken und Uhr.\n"
    "\n"
    "Schalter (irgendwo in der Befehlszeile, Groß- und Kleinschreibung zählt):\n"
    "  /m     Farbpalette 5 (für einfarbige Bildschirme)\n"
    "  /f     Farbpalette 1 (gewinnt gegen /m)\n"
    "  /a     gleich zu Beginn eine Datendatei laden\n"
    "  /nm    ohne Maus\n"
    "  --help, --version   diese Hilfe, die Version (nur als ganzes Argument)\n"
    "\n"
    "Ohne Terminbuch-Bildschirm (liest nur, schreibt nichts):\n"
    "  --heute [TAGE]  Termine und Feiertage von heute und den nächsten TAGE\n"
    "                  Tagen (Vorgabe 6) auf der Standardausgabe, z. B. in ~/.bashrc\n"
    "  --erinnern      die Termine von heute und die markierten von morgen als\n"
    "                  Benachrichtigung (ohne Schreibtisch: auf der Standardausgabe)\n"
    "  --datei DATEI.dat   diese Datendatei statt der aus den Einstellungen\n"
    "  --datum TT.MM.JJJJ  an diesem Tag beginnen statt heute\n"
    "\n"
    "Dateien:\n"
    "  term.prt       die Einstellungen, im Arbeitsverzeichnis\n"
    "  NAME.dat/.bak  die Datendateien, im Datenpfad der Einstellungen\n"
    "                 (ein DOS-Pfad, z. B. C:\\DATEN; wo C: liegt, steht unten)\n"
    "  NAME.sav       ungesicherte Daten nach einem Abbruch durch ein Signal\n"
    "\n"
    "Umgebungsvariablen:\n"
    "  VUREDE_DRIVE_A ... VUREDE_DRIVE_E\n"
    "                 Verzeichnis, das als Laufwerk A: ... E: gilt\n"
    "                 (Vorgabe: C: = Heimatverzeichnis, D: = /, A:, B:, E: fehlen)\n"
    "  VUREDE_LPT1 ... VUREDE_LPT3\n"
    "                 Ziel des Druckers: DATEI oder |befehl bekommen die Bytes\n"
    "                 unverändert (ESC/P, PCL), text:DATEI und text|befehl den\n"
    "                 Ausdruck als lesbaren UTF-8-Text für jeden Drucker\n"
    "                 (Vorgabe: lpt1.prn ... im Arbeitsverzeichnis)\n"
    "  VUREDE_SPEAKER DATEI.wav: der Lautsprecher schreibt in eine WAV-Datei\n"
    "  VUREDE_COLOUR  truecolor, 256, 16, 8 oder mono: erzwingt eine Farbart\n"
    "  VUREDE_PALETTE keep: die Farben des Terminals nie umstellen\n"
    "  COMSPEC, SHELL Befehlsinterpreter für \"Ins Dos gehen\" (sonst /bin/sh)\n"
    "  NO_COLOR       gesetzt: Schwarzweiß-Bildschirm\n"
    "  COLORTERM      truecolor/24bit: genaue DOS-Farben (ebenso TERM=...-direct);\n"
    "                 sonst fragt vurede das Terminal selbst (xterm, VTE, Konsole,\n"
    "                 kitty: genaue Farben); TERM=...-256color: die nächsten der 256\n"
    "  TERM           muss gesetzt sein und darf nicht dumb sein\n"
    "\n"
    "Laufwerk C: ist unter \"make run\" das Verzeichnis run/, unter dem Starter\n"
    "von \"make install\" sein Arbeitsverzeichnis ($VUREDE_HOME, sonst\n"
    "~/.local/share/vurede), nach \"install\" das Heimatverzeichnis mit dem\n"
    "Programmverzeichnis (Vorgabe C:\\VUREDE) als Datenpfad.\n"
    "\n"
    "Erste Schritte: eine Taste nach dem Titelbild, F5 und Return laden das\n"
    "Beispiel, F1 ist die Hilfe, Esc führt zum Programmende. Eine Bewegung der\n"
    "Maus bewegt die Auswahl, ein Klick irgendwo bestätigt sie; /nm: ohne Maus.\n"
    "\n"
    "Das Terminal muss mindestens 80 x 25 Zeichen groß sein. Mehr: man vurede\n";

}  // namespace

bool print_usage_if_asked(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program's name; without arguments the loop is skipped and
  // the result is false.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Compares the whole argument, so "--hel" or "--help=x" does not match. The position does not
    // matter and the first match decides: "/m --version --help" prints the version only.
    if (argument == "--help" || argument == "--version") {
      // Under an ASCII locale "ß" comes out as "ss", under Latin-1 as the single byte DF; line
      // ends pass unchanged.
      const std::string text =
          term_locale_text(cp437(argument == "--help" ? help_text : version_text));
      // fputs adds no line end, unlike puts; the texts bring their own.
      std::fputs(text.c_str(), stdout);
      return true;
    }
  }
  // Nothing has been written at this point, so other switches such as "/m" leave the output
  // untouched.
  return false;
}
