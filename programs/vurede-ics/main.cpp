// vurede-ics: the appointment book to and from iCalendar; the program itself is in ics/.
#include <string>
#include <vector>

#include "ics/vurede_ics.h"

int main(int argc, char** argv) {
  return vurede_ics_main(std::vector<std::string>(argv + 1, argv + argc));
}
