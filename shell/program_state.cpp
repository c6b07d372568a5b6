// Program-wide state of the main program.
#include "shell/program_state.h"

std::string today_text;
std::string last_search_day;
std::string last_search_month;
int search_number = 0;
int chain_return = 0;
