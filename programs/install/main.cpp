// install, the installer: copies the distribution into a program directory, unpacks the program
// files there and starts vurede.
#include "installer/install_flow.h"

int main(int argc, char** argv) { return install_main(argc, argv); }
