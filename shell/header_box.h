// The header box shared by many screens of the main program.
#pragma once

// The untitled box on rows 1 to 3 with the product and maker line.
void draw_header_box();
