#include "text/upper.hpp"

#include <gtest/gtest.h>

#include "text/cp850.hpp"

namespace upper_test {

namespace {

TEST(Upper, NamedLettersBecomeTheirCapitals) {
  // é ü ñ å æ ø ç ã õ ð þ ý á í ó ú à è ì ò ù â ê î ô û ä ë ï ö
  const std::string lower =
      "abcxyz\x82\x81\xA4\x86\x91\x9B\x87\xC6\xE4\xD0\xE7\xEC\xA0\xA1\xA2\xA3"
      "\x85\x8A\x8D\x95\x97\x83\x88\x8C\x93\x96\x84\x89\x8B\x94";
  // É Ü Ñ Å Æ Ø Ç Ã Õ Ð Þ Ý Á Í Ó Ú À È Ì Ò Ù Â Ê Î Ô Û Ä Ë Ï Ö
  const std::string capital =
      "ABCXYZ\x90\x9A\xA5\x8F\x92\x9D\x80\xC7\xE5\xD1\xE8\xED\xB5\xD6\xE0\xE9"
      "\xB7\xD4\xDE\xE3\xEB\xB6\xD2\xD7\xE2\xEA\x8E\xD3\xD8\x99";
  EXPECT_EQ(text::upper(lower), capital);
  EXPECT_EQ(text::upper(capital), capital);
  // ß ÿ µ ı and non-letters stay.
  EXPECT_EQ(text::upper("\xE1\x98\xE6\xD5 1-\xB3\x15"), "\xE1\x98\xE6\xD5 1-\xB3\x15");
}

// Across all 256 bytes: a byte changes exactly when it is a lower-case letter of Latin-1 whose
// capital is on the page, and then into that capital.
TEST(Upper, AgreesWithUnicodeForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<unsigned char>(b);
    char32_t u = text::cp850_to_unicode(byte);
    unsigned char expected = byte;
    bool lower_letter = (u >= U'a' && u <= U'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
    if (b >= 32 && lower_letter) {
      if (auto capital = text::unicode_to_cp850(u - 0x20)) expected = *capital;
    }
    EXPECT_EQ(text::upper_char(byte), expected) << "byte " << b;
    if (b >= 128) {
      EXPECT_GE(text::upper_char(byte), 128) << "byte " << b;
    }
  }
}

}  // namespace

}  // namespace upper_test
