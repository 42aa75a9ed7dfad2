/*
 * Checks the conversions between code page 850 bytes, Unicode characters and UTF-8 strings. Chosen
 * glyphs and the system's iconv test the way to Unicode against outside knowledge, and the round
 * trips then test the way back. The string tests also set the replacing converter against the
 * strict one, which returns nothing for the same input.
 */
#include "text/cp850.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>

namespace cp850_test {

namespace {

using text::cp850_to_unicode;
using text::unicode_to_cp850;

TEST(Cp850, ShowsThePcGlyphsAndLandmarkCharacters) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  };
  // Bytes below 32 and 127 stand for glyphs here, not control characters. Byte 0 shows as a blank
  // and so cannot come back as itself, which is why the round trips start at 1.
  const Case cases[] = {
      {1, U'☺'},    {3, U'♥'},    {4, U'♦'},    {8, U'◘'},   {16, U'►'},  {21, U'§'},
      {24, U'↑'},   {25, U'↓'},   {26, U'→'},   {27, U'←'},  {127, U'⌂'}, {0x82, U'é'},
      {0xB3, U'│'}, {0xDB, U'█'}, {0xC4, U'─'}, {'A', U'A'}, {0, U' '},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cp850_to_unicode(c.byte), c.unicode) << "byte " << int(c.byte);
}

// The upper half must agree with the system's own code page 850 converter.
TEST(Cp850, UpperHalfAgreesWithIconv) {
  // Naming the byte order keeps iconv from writing a byte order mark, so each character gives
  // exactly four bytes.
  iconv_t cd = iconv_open("UTF-32LE", "CP850");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP850 converter";
  for (int b = 128; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    // iconv moves these pointers and counts down what is left, so they are set up afresh for each
    // byte.
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1))
        << "byte " << b;
    std::uint32_t expected = 0;
    // Builds the number from the highest byte down: E9 00 00 00 gives 0xE9. The cast to unsigned
    // char keeps E9 from being sign-extended.
    for (int i = 3; i >= 0; --i) expected = (expected << 8) | static_cast<unsigned char>(out[i]);
    EXPECT_EQ(static_cast<std::uint32_t>(cp850_to_unicode(static_cast<unsigned char>(b))), expected)
        << "byte " << b;
  }
  iconv_close(cd);
}

TEST(Cp850, EveryByteComesBackFromItsUnicodeCharacter) {
  for (int b = 1; b < 256; ++b) {
    auto byte = static_cast<unsigned char>(b);
    std::optional<unsigned char> back = unicode_to_cp850(cp850_to_unicode(byte));
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    // ¶ and § exist twice; the standard page wins over the glyphs of 20 and 21.
    unsigned char expected = b == 20 ? 0xF4 : b == 21 ? 0xF5 : byte;
    EXPECT_EQ(*back, expected) << "byte " << b;
  }
  EXPECT_EQ(unicode_to_cp850(U'\u00A7'), 0xF5);
  EXPECT_EQ(unicode_to_cp850(U'€'), std::nullopt);
  // U+007F and the house glyph both lead to byte 127, although the byte itself converts to the
  // glyph.
  EXPECT_EQ(unicode_to_cp850(U'\x7F'), 0x7F);
}

TEST(Cp850, StringsRoundTripThroughUtf8) {
  std::string all;
  // Bytes 20 and 21 would come back as 0xF4 and 0xF5 and break the comparison.
  for (int b = 1; b < 256; ++b)
    if (b != 20 && b != 21) all.push_back(static_cast<char>(b));
  std::string utf8 = text::cp850_to_utf8(all);
  EXPECT_EQ(text::utf8_to_cp850(utf8), all);
  EXPECT_EQ(text::utf8_to_cp850_strict(utf8), all);
  EXPECT_EQ(text::cp850_to_utf8("\x82t\x82"), "été");
}

TEST(Cp850, ForeignOrMalformedUtf8IsReplacedOrRefused) {
  struct Case {
    const char* utf8;
    const char* replaced;
  };
  // A valid character that is not on the page gives one question mark, however many bytes it has;
  // in a malformed sequence each byte gives its own. The literal with \xFF is split because a
  // following b would be read as another hex digit.
  const Case cases[] = {
      {"a€b", "a?b"},  // not on the page
      {"a\xFF"
       "b",
       "a?b"},                       // not UTF-8 at all
      {"a\xC3", "a?"},               // cut short
      {"\xC1\x81", "??"},            // overlong form of "A"
      {"\xED\xA0\x80", "???"},       // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::utf8_to_cp850(c.utf8), c.replaced) << c.utf8;
    EXPECT_EQ(text::utf8_to_cp850_strict(c.utf8), std::nullopt) << c.utf8;
  }
}

}  // namespace

}  // namespace cp850_test
