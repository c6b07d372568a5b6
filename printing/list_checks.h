// Checks that the appointment lists and the browser make before they work on records.
#pragma once

// The number of marked records; with none, a notice on rows 1 and 25 for one second.
void count_marked(int& count);
