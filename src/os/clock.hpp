#pragma once
// The current date and time as the reader shows and prints them. A clock may be fixed at one
// moment, so runs can be repeated; where that moment comes from (the command line, the
// environment) is the caller's business: nothing here reads the environment.
#include <optional>
#include <string>
#include <string_view>

namespace os {

struct DateTime {
  std::string date;  // mm-dd-yyyy
  std::string time;  // hh:mm:ss
};

// "YYYY-MM-DD hh:mm:ss" as a DateTime; nothing for text of another shape.
std::optional<DateTime> parse_fixed_time(std::string_view text);

class Clock {
 public:
  // The system's local time.
  Clock() = default;
  // Fixed at `fixed_time` ("YYYY-MM-DD hh:mm:ss", see parse_fixed_time); nothing or text of
  // another shape gives the system's local time.
  explicit Clock(std::optional<std::string_view> fixed_time);

  DateTime now() const;
  bool is_fixed() const { return fixed_.has_value(); }

 private:
  std::optional<DateTime> fixed_;
};

}  // namespace os
