// info, the hardware window, in the colour roles of the settings file.
#include "hwinfo/hardware_window.h"
#include "settings/settings.h"

int main() { return info_main(load_colour_roles); }
