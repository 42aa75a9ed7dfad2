/*
 * Builds one line by appending, each step returning the line for chaining.
 */
#include "text/print_line.hpp"

#include "text/number_text.hpp"

namespace text {

PrintLine& PrintLine::item(std::string_view s) {
  line_ += s;
  return *this;
}

PrintLine& PrintLine::number(double v) {
  return item(number_item(v));
}

PrintLine& PrintLine::zone() {
  // Length 5 grows to 14.
  line_.resize((line_.size() / kZoneWidth + 1) * kZoneWidth, ' ');
  return *this;
}

}  // namespace text
