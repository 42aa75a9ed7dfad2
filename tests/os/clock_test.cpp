/*
 * Checks that a clock given a well-formed fixed time reports it, with the date turned to
 * month-day-year, and that malformed, empty or absent text leaves it on the system clock.
 */
#include "os/clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <regex>
#include <string_view>

namespace clock_test {

namespace {

TEST(Clock, FixedTimeOrTheSystemClock) {
  const std::regex date("\\d\\d-\\d\\d-\\d\\d\\d\\d");
  const std::regex time("\\d\\d:\\d\\d:\\d\\d");
  struct Case {
    std::optional<std::string_view> fixed_time;
    const char* date;  // nullptr: the system clock
    const char* time;
  };
  const Case cases[] = {
      {"2024-03-05 07:08:09", "03-05-2024", "07:08:09"},
      {"1999-12-31 23:59:59", "12-31-1999", "23:59:59"},
      {"", nullptr, nullptr},
      {"2024-3-5 7:8:9", nullptr, nullptr},
      {"2024-03-05 07:08:09 ", nullptr, nullptr},
      {"2024/03/05 07:08:09", nullptr, nullptr},
      {"yesterday", nullptr, nullptr},
      {std::nullopt, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::string what(c.fixed_time.value_or("(none)"));
    os::Clock clock(c.fixed_time);
    os::DateTime t = clock.now();
    EXPECT_EQ(clock.is_fixed(), c.date != nullptr) << what;
    if (c.fixed_time) {
      // The parser and the clock must agree on which texts count as fixed; without a text there is
      // nothing to dereference.
      EXPECT_EQ(os::parse_fixed_time(*c.fixed_time).has_value(), clock.is_fixed()) << what;
    }
    if (c.date != nullptr) {
      EXPECT_EQ(t.date, c.date) << what;
      EXPECT_EQ(t.time, c.time) << what;
    } else {
      // The system's time cannot be predicted, so only its shape is checked.
      EXPECT_TRUE(std::regex_match(t.date, date)) << what << ": " << t.date;
      EXPECT_TRUE(std::regex_match(t.time, time)) << what << ": " << t.time;
    }
  }
}

TEST(Clock, TheEnvironmentIsNotReadHere) {
  // This text has the accepted form, so a clock that read the variable would be fixed and report
  // 01-02-1999.
  setenv("READER_FIXED_TIME", "1999-01-02 03:04:05", 1);
  EXPECT_FALSE(os::Clock().is_fixed());
  EXPECT_NE(os::Clock().now().date, "01-02-1999");
  EXPECT_NE(os::Clock(std::nullopt).now().date, "01-02-1999");
  unsetenv("READER_FIXED_TIME");
}

}  // namespace

}  // namespace clock_test
