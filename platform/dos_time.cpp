// The system clock plus the program's own offset.
#include "platform/dos_time.h"

#include <ctime>

#include <sys/time.h>

namespace {

long clock_offset_seconds = 0;

void now(struct tm& local, long& microseconds) {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec + clock_offset_seconds;
  localtime_r(&seconds, &local);
  microseconds = tv.tv_usec;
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
  long wanted = hour * 3600L + minute * 60L + second;
  long shown = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  clock_offset_seconds += wanted - shown;
}

int dos_milliseconds_to_next_second() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  return static_cast<int>(1000 - tv.tv_usec / 1000) + 2;
}

namespace {

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

}  // namespace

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
