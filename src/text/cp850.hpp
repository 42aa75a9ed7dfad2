#pragma once
// Code page 850 at the edge of the program: every text inside the reader is code page 850 bytes;
// the screen back ends and the test reader turn them into Unicode with this one table.
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The Unicode character shown for a code page 850 byte (PC glyphs for the control range).
char32_t cp850_to_unicode(unsigned char byte);

// The code page 850 byte for a Unicode character, if the page has one. Characters of the
// standard page win over the PC glyphs of the control range (so U+00A7 gives 0xF5, not 21);
// the glyph-only characters (☺ ♥ ♦ ► …) give their control codes.
std::optional<unsigned char> unicode_to_cp850(char32_t ch);

// Whole strings. utf8_to_cp850 puts `replacement` for characters the page lacks and for
// malformed UTF-8; utf8_to_cp850_strict gives nothing when any character is missing.
std::string cp850_to_utf8(std::string_view cp850);
// The same for text of several lines: line feeds stay line feeds instead of becoming the
// glyph of character 10.
std::string cp850_lines_to_utf8(std::string_view cp850);
std::string utf8_to_cp850(std::string_view utf8, unsigned char replacement = '?');
std::optional<std::string> utf8_to_cp850_strict(std::string_view utf8);

// Appends the UTF-8 form of one Unicode character.
void append_utf8(std::string& out, char32_t ch);

// Decodes one UTF-8 character from the front of `in`, advancing it; U+FFFD for a bad byte.
char32_t next_utf8(std::string_view& in);

}  // namespace text
