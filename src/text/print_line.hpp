#pragma once
// A line printed in print zones 14 columns wide: zones start at columns 1, 15, 29, 43, …
// zone() moves to the start of the next zone, so an item that reaches a zone boundary pushes
// the next item into the following zone.
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

class PrintLine {
 public:
  static constexpr std::size_t kZoneWidth = 14;

  PrintLine& item(std::string_view s);
  PrintLine& number(double v);  // as an item: number text and one trailing blank
  PrintLine& zone();
  const std::string& str() const { return line_; }

 private:
  std::string line_;
};

}  // namespace text
