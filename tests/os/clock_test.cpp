#include "os/clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <initializer_list>
#include <regex>

namespace {

TEST(Clock, FixedTimeFromTheEnvironmentOrTheClock) {
  const std::regex date("\\d\\d-\\d\\d-\\d\\d\\d\\d");
  const std::regex time("\\d\\d:\\d\\d:\\d\\d");
  setenv("READER_FIXED_TIME", "2024-03-05 07:08:09", 1);
  os::DateTime fixed = os::now();
  EXPECT_EQ(fixed.date, "03-05-2024");
  EXPECT_EQ(fixed.time, "07:08:09");

  for (const char* value :
       std::initializer_list<const char*>{"", "2024-3-5 7:8:9", "yesterday", nullptr}) {
    if (value != nullptr)
      setenv("READER_FIXED_TIME", value, 1);
    else
      unsetenv("READER_FIXED_TIME");
    os::DateTime t = os::now();
    EXPECT_TRUE(std::regex_match(t.date, date)) << t.date;
    EXPECT_TRUE(std::regex_match(t.time, time)) << t.time;
  }
}

}  // namespace
