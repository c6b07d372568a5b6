// The program's own clock: setting it moves only the program's time, from the start of the
// second set, and the date stays today's.
#include "platform/dos_time.h"

#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DosTime, SettingTheTimeStartsTheNewSecondAndLeavesTheSystemClock) {
  const std::string date = dos_date_text();
  const int times[][3] = {{10, 14, 59}, {0, 0, 0}, {23, 59, 58}};
  for (const auto& time : times) {
    dos_set_time(time[0], time[1], time[2]);
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "%02d:%02d:%02d", time[0], time[1], time[2]);
    EXPECT_EQ(dos_time_text(), wanted);
    // As DOS set hundredths to 0: nearly a whole second to the next one.
    EXPECT_GT(dos_milliseconds_to_next_second(), 900) << wanted;
    EXPECT_LE(dos_milliseconds_to_next_second(), 1001) << wanted;
    EXPECT_EQ(dos_date_text(), date) << wanted;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  dos_set_time(local.tm_hour, local.tm_min, local.tm_sec);
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  dos_get_time(hour, minute, second, hundredths);
  EXPECT_EQ(hour, local.tm_hour);
  EXPECT_EQ(minute, local.tm_min);
}

}  // namespace
