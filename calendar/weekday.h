// The "Wochentag" dialog of the menu "Drucken/Zeit": asks for a date and shows its weekday.
// State: none.
#pragma once

#include <string>

// Asks for a date (preset with `today`, DD.MM.YYYY) and shows its weekday until a key is
// pressed; ESC returns without a result.
void weekday_dialog(const std::string& today);
