// The "Wochentag" dialog of the menu "Drucken/Zeit": asks for a date and shows its weekday.
// State: none.
#pragma once

// Asks for a date (preset with today's date) and shows its weekday until a key is pressed;
// ESC returns without a result.
void weekday_dialog();
