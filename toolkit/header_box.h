// The header box: the untitled box on rows 1 to 3 that many screens of the main program open
// with. No state.
#pragma once

// The untitled box on rows 1 to 3 with the product and maker line.
void draw_header_box();
