// info, the hardware window.
#include "hwinfo/hardware_window.h"

int main() { return info_main(); }
