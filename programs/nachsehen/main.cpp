// nachsehen, the help viewer, in the colour roles of the settings file.
#include "helpviewer/nachsehen.h"
#include "settings/settings.h"

int main() { return nachsehen_main(load_colour_roles); }
