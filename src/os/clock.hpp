#pragma once
// The current date and time as the reader shows and prints them. The environment variable
// READER_FIXED_TIME ("YYYY-MM-DD hh:mm:ss") stands in for the clock, so runs can be repeated.
#include <string>

namespace os {

struct DateTime {
  std::string date;  // mm-dd-yyyy
  std::string time;  // hh:mm:ss
};

DateTime now();

}  // namespace os
