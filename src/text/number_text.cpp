/*
 * Writes numbers as decimal text and reads them back from the front of a text. The writers share
 * one formatter, which lets snprintf round to the wanted digits in exponent form and then places
 * the point itself; single and double precision differ in digit count, exponent letter and the
 * limit for exponent form. The reader copies the part it recognises into a clean string before
 * strtod sees it.
 */
#include "text/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace text {
namespace {

// Writes `v` with `digits` significant digits; exponent form from 10^`exponent_from` on and
// below .01.
std::string format_number(double v, int digits, char exponent_letter, int exponent_from) {
  if (std::isnan(v)) return " NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : " INF";
  std::string out = v < 0 ? "-" : " ";
  if (v == 0) return " 0";
  double magnitude = std::fabs(v);

  // "d.dddddde+XX": the rounded significant digits and the exponent of the first one.
  char buffer[64];
  // One digit stands before the point, so the precision is one less than the significant digits.
  std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, magnitude);
  std::string mantissa;
  const char* p = buffer;
  for (; *p != 'e' && *p != '\0'; ++p)
    if (*p >= '0' && *p <= '9') mantissa.push_back(*p);
  int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

  // The exponent is read after rounding, so at 7 digits 9999999.6 has become 1.000000e+07 and is
  // written " 1E+07".
  if (exponent >= exponent_from || exponent < -2) {
    out.push_back(mantissa[0]);
    if (mantissa.size() > 1) {
      out.push_back('.');
      out.append(mantissa, 1, std::string::npos);
    }
    out.push_back(exponent_letter);
    out.push_back(exponent < 0 ? '-' : '+');
    int e = std::abs(exponent);
    if (e < 10) out.push_back('0');
    out += std::to_string(e);
    return out;
  }
  if (exponent < 0) {
    out.push_back('.');
    // For .05 the exponent is -2, so one zero goes between the point and the 5.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += mantissa;
    return out;
  }
  // An exponent of 3 means four whole digits: 1500 has the mantissa "15" and gets two zeros back,
  // while 12.5 has "125" and is split after two.
  auto whole = static_cast<std::size_t>(exponent) + 1;
  if (mantissa.size() <= whole) {
    out += mantissa;
    out.append(whole - mantissa.size(), '0');
  } else {
    out.append(mantissa, 0, whole);
    out.push_back('.');
    out.append(mantissa, whole, std::string::npos);
  }
  return out;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string number_text(double v) {
  return format_number(static_cast<double>(static_cast<float>(v)), 7, 'E', 7);
}

void append_number_text(std::string& out, std::int64_t v) {
  // Whole numbers below this limit fit a float exactly, so the short way gives the same text as
  // number_text.
  if (v < 0 || v >= 10'000'000) {
    out += number_text(static_cast<double>(v));
    return;
  }
  char digits[16];
  digits[0] = ' ';
  auto end = std::to_chars(digits + 1, digits + sizeof digits, v).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

std::string number_text_double(double v) {
  return format_number(v, 16, 'D', 16);
}

std::string number_item(double v) {
  return number_text(v) + " ";
}

std::string number_plain(double v) {
  std::string s = number_text(v);
  if (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

double leading_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::string number;  // the recognised part, in the form strtod reads
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
  bool any_digit = false;
  while (i < s.size() && is_digit(s[i])) {
    number.push_back(s[i++]);
    any_digit = true;
  }
  if (i < s.size() && s[i] == '.') {
    number.push_back(s[i++]);
    while (i < s.size() && is_digit(s[i])) {
      number.push_back(s[i++]);
      any_digit = true;
    }
  }
  // A sign or a point alone is no number.
  if (!any_digit) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    // The exponent is collected apart and joined only once a digit follows, so "5E+" gives 5. D
    // becomes e because strtod does not know it: "1D3" gives 1000.
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) exponent.push_back(s[j++]);
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

double round_half_even(double v) {
  if (!std::isfinite(v)) return v;
  double below = std::floor(v);
  double fraction = v - below;
  if (fraction < 0.5) return below;
  if (fraction > 0.5) return below + 1;
  // Exactly half: -2.5 has -3 below it, which is odd, so the result is -2.
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace text
