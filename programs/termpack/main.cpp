// termpack, the program archive: unpacks the program files appended to it into the current
// directory.
#include "installer/termpack.h"

int main() { return termpack_main(); }
