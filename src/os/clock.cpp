/*
 * Gives date and time as text: a fixed moment is parsed once, at construction, and now() returns
 * it unchanged; without one, now() formats the local time afresh.
 */
#include "os/clock.hpp"

#include <cstdio>
#include <ctime>

namespace os {

std::optional<DateTime> parse_fixed_time(std::string_view s) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (s.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool digit = s[i] >= '0' && s[i] <= '9';
    // A 'd' takes one digit and any other character must match itself, so a 'T' at index 10 is
    // refused.
    if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return std::nullopt;
  }
  DateTime t;
  // "2024-03-09" becomes "03-09-2024".
  t.date = std::string(s.substr(5, 2)) + "-" + std::string(s.substr(8, 2)) + "-" +
           std::string(s.substr(0, 4));
  t.time = std::string(s.substr(11, 8));
  return t;
}

Clock::Clock(std::optional<std::string_view> fixed_time) {
  if (fixed_time) fixed_ = parse_fixed_time(*fixed_time);
}

DateTime Clock::now() const {
  if (fixed_) return *fixed_;
  std::time_t seconds = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char date[48];
  char time[48];
  // tm_mon counts from 0 and tm_year from 1900: 2 and 124 print as 03 and 2024.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return {date, time};
}

}  // namespace os
