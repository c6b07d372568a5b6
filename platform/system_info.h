// The queries of the machine that DOS and the BIOS answered, from their nearest Linux
// counterparts, for the hardware window. No state: each call asks the system again.
#pragma once

#include <string>

// The number of printer ports configured (VUREDE_LPT1 to VUREDE_LPT3 set).
int system_printer_ports();

// The number of serial ports present: the 8250-type ports with a real UART behind them and the
// USB serial adapters (ttyUSB, ttyACM).
int system_serial_ports();

// The country of the locale (LC_ALL, else LC_TIME, else LANG) as its telephone code, as DOS
// reported its country: DE 49, CH 41, AT 43, GB 44, US 1, NL 31, BE 32, DK 45; 0 for a locale
// without one of these territories ("C", "POSIX").
int system_country_code();

// The country code of a locale name such as "de_DE.UTF-8" or "de_AT@euro".
int system_country_code_of(const std::string& locale);

// The kernel's version as DOS gave its version: major and minor number ("6.1.0" gives 6 and 1).
void system_version(int& major, int& minor);

// Physical memory in kilobytes.
long long system_memory_kilobytes();

// The weekday of the program's clock, 0 for Sunday.
int system_weekday();
