// The system clock plus the program's own offset.
#include "platform/dos_time.h"

#include <ctime>

#include <sys/time.h>

namespace {

// Microseconds between the program's clock and the system's. Setting the time starts the new
// second at once, as DOS did (hundredths 0), so the offset is not a whole number of seconds.
long long clock_offset_us = 0;

// The program's clock: whole seconds and the microseconds into the current one.
void program_time(time_t& seconds, long& microseconds) {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  long long total = tv.tv_sec * 1000000LL + tv.tv_usec + clock_offset_us;
  long long whole = total / 1000000;
  long long part = total % 1000000;
  if (part < 0) {
    part += 1000000;
    --whole;
  }
  seconds = static_cast<time_t>(whole);
  microseconds = static_cast<long>(part);
}

void now(struct tm& local, long& microseconds) {
  time_t seconds = 0;
  program_time(seconds, microseconds);
  localtime_r(&seconds, &local);
}

}  // namespace

void dos_get_date(int& day, int& month, int& year) {
  struct tm local {};
  long us = 0;
  now(local, us);
  day = local.tm_mday;
  month = local.tm_mon + 1;
  year = local.tm_year + 1900;
}

void dos_get_time(int& hour, int& minute, int& second, int& hundredths) {
  struct tm local {};
  long us = 0;
  now(local, us);
  hour = local.tm_hour;
  minute = local.tm_min;
  second = local.tm_sec;
  hundredths = static_cast<int>(us / 10000);
}

void dos_set_time(int hour, int minute, int second) {
  struct tm local {};
  long us = 0;
  now(local, us);
  long long wanted = (hour * 3600LL + minute * 60LL + second) * 1000000;
  long long shown = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000000 + us;
  clock_offset_us += wanted - shown;
}

int dos_milliseconds_to_next_second() {
  time_t seconds = 0;
  long us = 0;
  program_time(seconds, us);
  // Rounded up, and a millisecond more: a wake-up a hair early would still read the old second.
  return static_cast<int>((1000000 - us + 999) / 1000) + 1;
}

bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string dos_time_text() {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  dos_get_time(hour, minute, second, hundredths);
  return two_digits(hour) + ":" + two_digits(minute) + ":" + two_digits(second);
}

std::string dos_date_text() {
  int day = 0, month = 0, year = 0;
  dos_get_date(day, month, year);
  return two_digits(month) + "-" + two_digits(day) + "-" + std::to_string(year);
}
