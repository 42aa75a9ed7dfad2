/*
 * Checks how numbers are written as text and read back, down to the single blank. A number that is
 * not negative gets a blank where the minus sign would stand, and no zero is written before the
 * point. Single and double precision differ in the digits they keep and in the exponent letter, E
 * or D. Parsing and rounding to whole numbers are tested at the end.
 */
#include "text/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace number_text_test {

namespace {

TEST(NumberText, SinglePrecision) {
  struct Case {
    double value;
    const char* text;
  };
  // Seven digits are kept: 12345678 has eight and turns into 1.234568E+07, while 9999999 still
  // fits. Small values change form when seven places no longer do in this table: .01 stays plain
  // and .001 becomes 1E-03.
  const Case cases[] = {
      {2, " 2"},
      {-1, "-1"},
      {0, " 0"},
      {-0.0, " 0"},
      {12.5, " 12.5"},
      {1234567, " 1234567"},
      {9999999, " 9999999"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {0.01, " .01"},
      {0.1, " .1"},  // the float nearest .1 still prints as .1
      {7.6, " 7.6"},
      {1e7, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {0.001, " 1E-03"},
      {0.005, " 5E-03"},
      {-2.5e-5, "-2.5E-05"},
      {1.0 / 3.0, " .3333333"},
      {123456.789, " 123456.8"},
      {3e38, " 3E+38"},
      {1e39, " INF"},  // beyond single precision
      {-1e39, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::number_text(c.value), c.text) << c.value;
}

// The quick form for whole numbers writes what the general one writes, on both sides of where
// it stops taking the quick way (1E+07), and appends.
TEST(NumberText, WholeNumbersAppended) {
  for (std::int64_t v : {std::int64_t{0}, std::int64_t{7}, std::int64_t{9'999'999},
                         std::int64_t{10'000'000}, std::int64_t{12'345'678}, std::int64_t{-5},
                         std::int64_t{-12'345'678}}) {
    std::string out = "Page-";
    text::append_number_text(out, v);
    EXPECT_EQ(out, "Page-" + text::number_text(static_cast<double>(v))) << v;
  }
}

TEST(NumberText, DoublePrecision) {
  struct Case {
    double value;
    const char* text;
  };
  // Sixteen digits are written out; 1e16 would need seventeen and takes the exponent form.
  const Case cases[] = {
      {2, " 2"},
      {-1, "-1"},
      {1000000000, " 1000000000"},
      {1234567890123456, " 1234567890123456"},
      {1e16, " 1D+16"},
      {0.1, " .1"},
      {0.001, " 1D-03"},
      {-0.75, "-.75"},
      {1e100, " 1D+100"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::number_text_double(c.value), c.text) << c.value;
}

TEST(NumberText, ItemAndPlainForms) {
  // number_item adds a blank after the number, and number_plain leaves out the one in front.
  EXPECT_EQ(text::number_item(2), " 2 ");
  EXPECT_EQ(text::number_item(-3), "-3 ");
  EXPECT_EQ(text::number_plain(123), "123");
  EXPECT_EQ(text::number_plain(-4.5), "-4.5");
  EXPECT_EQ(text::number_plain(0.5), ".5");
}

TEST(NumberText, LeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // The longest beginning that forms a number counts, after blanks or tabs; with none the result
  // is 0. An exponent letter, e or d, needs digits behind it, so "12E" is 12 and "3e+" is 3.
  const Case cases[] = {
      {"12abc", 12}, {"abc", 0},   {" -3.5x", -3.5},  {"7.6", 7.6}, {"", 0},
      {"  ", 0},     {"+4", 4},    {"-", 0},          {".5", 0.5},  {"5.", 5},
      {"1E3", 1000}, {"1d2", 100}, {"2.5e-1x", 0.25}, {"12E", 12},  {"3e+", 3},
      {"\t8", 8},    {"1 2", 1},   {"-.", 0},         {"0010", 10}, {"1,5", 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(text::leading_number(c.text), c.value) << c.text;
  // 400 nines exceed the largest double, about 1.8E+308, and must give infinity.
  EXPECT_EQ(text::leading_number(std::string(400, '9')), std::numeric_limits<double>::infinity());
}

TEST(NumberText, RoundHalfEven) {
  struct Case {
    double value;
    double rounded;
  };
  // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. Negative zero equals 0, so the case of
  // -0.4 leaves the sign of the result open.
  const Case cases[] = {
      {2.5, 2}, {3.5, 4},    {7.6, 8},  {-2.5, -2}, {-3.5, -4}, {0.5, 0},
      {1.5, 2}, {2.4999, 2}, {-0.4, 0}, {10, 10},   {75, 75},   {-7.6, -8},
  };
  for (const Case& c : cases) EXPECT_EQ(text::round_half_even(c.value), c.rounded) << c.value;
}

}  // namespace

}  // namespace number_text_test
