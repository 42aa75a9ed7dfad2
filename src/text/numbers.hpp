#pragma once
// Whole numbers from the numbers a file holds. Turning a single or double into an integer by a
// cast is undefined for NaN and for values beyond the integer's range, and a damaged file can
// hold any bit pattern; every such number becomes an integer through one of these. Both round
// to the nearest whole number, a half going to the even neighbour (as round_half_even), and
// decide the range on the rounded value.
#include <cstdint>
#include <optional>

namespace text {

// NaN gives 0, a value beyond the range (infinities included) the nearest bound of int32.
std::int32_t saturating_int(double v);

// Nothing for NaN or a value whose rounding lies beyond the range of int32.
std::optional<std::int32_t> checked_int(double v);

}  // namespace text
