/*
 * Compares two ways from a double to a 32-bit integer on the same values. Both round halves to
 * even first; where the result does not fit, checked_int gives nothing and saturating_int gives
 * the nearer limit, or 0 for NaN.
 */
#include "text/numbers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace numbers_test {

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Numbers, CheckedAndSaturatingConversions) {
  struct Case {
    double value;
    std::optional<std::int32_t> checked;
    std::int32_t saturated;
  };
  // The range is judged after rounding, so 2147483647.4 still fits although it is above kMax. A
  // double holds the halves next to 2^31 exactly, which makes those cases true ties; a float could
  // not tell them from 2^31.
  const Case cases[] = {
      {1E+30, std::nullopt, kMax},
      {-1e300, std::nullopt, kMin},
      {kNaN, std::nullopt, 0},
      {-kNaN, std::nullopt, 0},
      {kInf, std::nullopt, kMax},
      {-kInf, std::nullopt, kMin},
      {2147483647.4, kMax, kMax},
      {2147483647.6, std::nullopt, kMax},  // rounds to 2^31
      {2147483647.5, std::nullopt, kMax},  // the half goes to the even 2^31
      {-2147483648.5, kMin, kMin},         // the half goes to the even -2^31
      {-2147483648.6, std::nullopt, kMin},
      {-2147483649.0, std::nullopt, kMin},
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-0.5, 0, 0},
      {-2.5, -2, -2},
      {7.6, 8, 8},
      {-7.6, -8, -8},
      {0, 0, 0},
      {1.0e-300, 0, 0},
      {static_cast<double>(std::numeric_limits<float>::max()), std::nullopt, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::checked_int(c.value), c.checked) << c.value;
    EXPECT_EQ(text::saturating_int(c.value), c.saturated) << c.value;
  }
}

}  // namespace

}  // namespace numbers_test
