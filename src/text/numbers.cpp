#include "text/numbers.hpp"

#include <cmath>
#include <limits>

#include "text/number_text.hpp"

namespace text {
namespace {
constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
}  // namespace

std::optional<std::int32_t> checked_int(double v) {
  if (std::isnan(v)) return std::nullopt;
  double rounded = round_half_even(v);
  // Every int32 is a double exactly, so these compares decide the range without a cast.
  if (!(rounded >= kLowest && rounded <= kHighest)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::int32_t saturating_int(double v) {
  if (std::isnan(v)) return 0;
  if (std::optional<std::int32_t> n = checked_int(v)) return *n;
  return v < 0 ? std::numeric_limits<std::int32_t>::min()
               : std::numeric_limits<std::int32_t>::max();
}

}  // namespace text
