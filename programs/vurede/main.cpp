// vurede, the appointment book: the main program.
#include "shell/main_loop.h"

int main(int argc, char** argv) { return vurede_main(argc, argv); }
