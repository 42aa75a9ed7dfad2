/*
 * Checks PrintLine, which builds a line of text in zones of fourteen columns, and the string
 * helpers for trimming, padding and case. The calls on a PrintLine are chained, each adding to the
 * same line, and str() gives the finished text.
 */
#include "text/print_line.hpp"

#include <gtest/gtest.h>

#include "text/strings.hpp"

namespace print_line_test {

namespace {

using text::PrintLine;

TEST(PrintLine, ItemsInFourteenColumnZones) {
  std::string expected =
      text::pad("Dataversion", 14) + text::pad(" 2 ", 14) + text::pad("DATA.XYZ", 14) + " 1 ";
  EXPECT_EQ(PrintLine()
                .item("Dataversion")
                .zone()
                .number(2)
                .zone()
                .item("DATA.XYZ")
                .zone()
                .number(1)
                .str(),
            expected);
}

TEST(PrintLine, ZoneMovesToTheStartOfTheNextZone) {
  struct Case {
    std::size_t length;  // of the text before zone()
    std::size_t after;   // length after zone()
  };
  // The new length is (length / 14 + 1) * 14 in whole numbers: 13 gives 14, 14 gives 28 and 50
  // gives 56. A zone that is just full therefore still moves on.
  const Case cases[] = {{0, 14},  {1, 14},  {13, 14}, {14, 28},
                        {15, 28}, {27, 28}, {28, 42}, {50, 56}};
  for (const Case& c : cases)
    EXPECT_EQ(PrintLine().item(std::string(c.length, 'x')).zone().str().size(), c.after)
        << c.length;
  // An item of exactly a zone's width pushes the next item a whole zone on.
  EXPECT_EQ(PrintLine().item("12345678901234").zone().item("x").str(),
            "12345678901234" + std::string(14, ' ') + "x");
  // "-1.5 " takes five columns with its trailing blank, so nine blanks lead to column 14.
  EXPECT_EQ(PrintLine().number(-1.5).zone().item("y").str(), "-1.5 " + std::string(9, ' ') + "y");
}

TEST(Strings, TrimPadAndCase) {
  EXPECT_EQ(text::trim("  a b  "), "a b");
  EXPECT_EQ(text::ltrim("  a b  "), "a b  ");
  EXPECT_EQ(text::rtrim("  a b  "), "  a b");
  EXPECT_EQ(text::trim("    "), "");
  EXPECT_EQ(text::trim("\ta\t"), "\ta\t");  // blanks only
  EXPECT_EQ(text::pad("abc", 5), "abc  ");
  // pad sets an exact width, so it cuts longer text as well as filling shorter text.
  EXPECT_EQ(text::pad("abcdef", 3), "abc");
  EXPECT_EQ(text::pad("", 0), "");
  EXPECT_TRUE(text::iequals("Data.abc", "DATA.ABC"));
  EXPECT_FALSE(text::iequals("DATA.AB", "DATA.ABC"));
  EXPECT_FALSE(text::iequals("\x82", "\x90"));  // é and É: ASCII only
  // The byte for é must stay as it is here; text::upper is the one that turns it into É.
  EXPECT_EQ(text::ascii_upper("read\x82.exe"), "READ\x82.EXE");
  EXPECT_EQ(text::ascii_lower("ZEBCALC.COM"), "zebcalc.com");
}

}  // namespace

}  // namespace print_line_test
