#include "scan/line_matcher.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "records/book_writer.hpp"
#include "text/upper.hpp"

namespace line_matcher_test {

namespace {

using scan::LineMask;
using scan::LineMatcher;
using records::page_text_size;

constexpr std::size_t width = records::line_width;

// Every test runs both searches of a page.
constexpr scan::LineMatcher::Instructions both[] = {scan::LineMatcher::Instructions::widest,
                                              scan::LineMatcher::Instructions::base};

// What a line matcher must give, the plain way: each line upper-cased and searched.
scan::LineMask reference_match(std::string_view text, records::PageText page) {
  const std::string wanted = text::upper(text);
  // An empty string is found at position 0 of any line, so without this check an empty text would
  // match the whole page.
  if (wanted.empty() || wanted.size() > width) return 0;
  scan::LineMask lines = 0;
  // Each line is cut out before it is searched, so a match cannot run on into the next line.
  for (std::size_t k = 0; k < static_cast<std::size_t>(records::lines_per_page); ++k) {
    std::string line = text::upper({reinterpret_cast<const char*>(page.data()) + k * width, width});
    if (line.find(wanted) != std::string::npos) lines |= scan::LineMask{1} << k;
  }
  return lines;
}

// Takes line numbers from 1, as the cases write them: mask_of({1, 18}) sets bits 0 and 17.
scan::LineMask mask_of(std::initializer_list<int> line_numbers) {
  scan::LineMask mask = 0;
  for (int k : line_numbers) mask |= scan::LineMask{1} << (k - 1);
  return mask;
}

struct Case {
  const char* what;
  // Given to the matcher as it stands, in either letter case.
  std::string text;
  // Lines shorter than 60 characters are filled up with blanks, and those blanks can be part of a
  // match.
  std::vector<std::pair<int, std::string>> lines;  // line number, stored text; others blank
  scan::LineMask expected;
};

// Exactly 60 characters, the width of a line, so one more character makes a text that cannot
// match.
const std::string sixty = "The quick brown fox jumps over the lazy dog near 0123456789!";

std::vector<Case> cases() {
  return {
      {"a line counts once however often it holds the text",
       "ABC",
       {{3, "abc and abc again abc"}, {4, "xyz"}},
       mask_of({3})},
      {"letter case does not matter",
       "ABC",
       {{1, "ABC"}, {2, "abc"}, {3, "Abc"}, {4, "aBx"}},
       mask_of({1, 2, 3})},
      {"a text not upper-cased yet is upper-cased here",
       "aBc",
       {{1, "xABCx"}, {2, "abc"}},
       mask_of({1, 2})},
      {"no match runs from one line into the next",
       "ABC",
       {{1, std::string(58, '.') + "AB"}, {2, "C"}, {17, std::string(59, '.') + "A"}, {18, "BC"}},
       0},
      {"the first byte of the next line does not complete a text",
       "WORD",
       {{4, std::string(56, '-') + "WOR"}, {5, "D"}},
       0},
      {"an accented small letter matches its capital",
       "CAF\x90",
       {{1, "caf\x82"}, {2, "CAF\x90"}, {3, "cafe"}, {4, "CAFE"}},
       mask_of({1, 2})},
      {"an accented search text is upper-cased too",
       "caf\x82",
       {{1, "caf\x82"}, {2, "CAF\x90"}},
       mask_of({1, 2})},
      {"sharp s has no capital and stays itself",
       "\xE1",
       {{1, "stra\341e"}, {2, "STRASSE"}, {3, "\xE1"}},
       mask_of({1, 3})},
      {"y with diaeresis stays itself", "\x98", {{1, "\x98"}, {2, "Y"}, {3, "y"}}, mask_of({1})},
      {"plain Y does not find y with diaeresis", "Y", {{1, "\x98"}, {2, "y"}}, mask_of({2})},
      {"blanks around a word are part of the text",
       " WORD ",
       {{1, "a word, here"},
        {2, "a word. here"},
        {3, "the last word"},
        {4, "word at the start"},
        {5, "in a word here"},
        {6, std::string(55, 'x') + " word"},
        {7, "swords"}},
       mask_of({3, 5})},
      {"trailing blanks of a line are text",
       "END ",
       {{1, "the end"}, {2, std::string(57, '.') + "END"}},
       mask_of({1})},
      {"two blanks find every line with padding",
       "  ",
       {{1, std::string(60, 'x')}, {2, "x y"}},
       ~mask_of({1}) & ((scan::LineMask{1} << 18) - 1)},
      {"an asterisk matches only an asterisk",
       "*",
       {{1, "a*b"}, {2, "ab"}, {3, "*"}},
       mask_of({1, 3})},
      {"a question mark matches only a question mark",
       "A?",
       {{1, "a?"}, {2, "ab"}, {3, "a"}},
       mask_of({1})},
      {"an asterisk is no wild card", "A*", {{1, "ab"}, {2, "a*"}}, mask_of({2})},
      {"text at the start and at the end of lines",
       "EDGE",
       {{1, "edge of a line"},
        {2, std::string(56, ' ') + "edge"},
        {17, "EDGE"},
        {18, std::string(56, '-') + "EDGE"}},
       mask_of({1, 2, 17, 18})},
      {"a text of a whole line",
       text::upper(sixty),
       {{7, sixty},
        {8, sixty.substr(0, 59) + "?"},
        {9,
         [] {
           std::string lower_t = sixty;
           lower_t[0] = 't';
           return lower_t;
         }()},
        {10, sixty.substr(1)}},
       mask_of({7, 9})},
      {"a text longer than a line matches nothing",
       text::upper(sixty) + "X",
       {{1, sixty}, {2, sixty}},
       0},
      {"an empty text matches nothing", "", {{1, "words"}, {2, ""}}, 0},
  };
}

TEST(LineMatcher, MatchesTheLinesThatHoldTheText) {
  for (const Case& c : cases()) {
    std::vector<std::string> lines(18);
    // at() throws for a line number outside 1..18 in the table, where plain indexing would write
    // past the vector.
    for (const auto& [k, line] : c.lines) lines.at(static_cast<std::size_t>(k - 1)) = line;
    records::PageBuffer page = records::make_page(lines);
    // The plain search is held to the expected mask before the matcher is. The lines fill 18 * 60
    // = 1080 bytes from byte 98 of the page record; match_record() takes the whole record, match()
    // only these lines.
    EXPECT_EQ(reference_match(c.text, records::PageRecordBytes(page).subspan<98, 1080>()),
              c.expected)
        << c.what;
    for (auto instructions : both)
      EXPECT_EQ(scan::LineMatcher(c.text, instructions).match_record(page), c.expected) << c.what;
  }
}

// The first and the last places of the page, where the matcher's blocks begin and end, for
// every length of text.
TEST(LineMatcher, FindsTextsOfEveryLengthAtTheEndsOfLines) {
  // 26 + 26 + 8 = 60 characters, so the prefixes cover each length up to a whole line. None of
  // them contains the dash used as filler, so the dash-only lines cannot match.
  const std::string pattern = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
  for (std::size_t n = 1; n <= width; ++n) {
    const std::string text = pattern.substr(0, n), fill(width - n, '-');
    std::vector<std::string> lines(18, std::string(width, '-'));
    lines[0] = text + fill;
    lines[8] = fill + text;
    lines[17] = fill + text;
    records::PageBuffer page = records::make_page(lines);
    for (auto instructions : both)
      EXPECT_EQ(scan::LineMatcher(text, instructions).match_record(page), mask_of({1, 9, 18}))
          << n << " bytes";
  }
}

TEST(LineMatcher, CountAndFirstLine) {
  EXPECT_EQ(scan::line_count(0), 0);
  // Lines count from 1, so 0 is free to mean that no line matched.
  EXPECT_EQ(scan::first_line(0), 0);
  EXPECT_EQ(scan::line_count(mask_of({2, 5, 18})), 3);
  EXPECT_EQ(scan::first_line(mask_of({5, 18})), 5);
  EXPECT_EQ(scan::first_line(mask_of({1})), 1);
  EXPECT_EQ(scan::first_line(mask_of({18})), 18);
}

// Random pages over a few characters (blanks, both cases, accented letters and their capitals,
// letters without a capital, wild card characters), and over all byte values, searched for
// random texts, texts taken from the page's lines, texts across line ends and texts of about a
// line's length; every answer compared with the plain one.
TEST(LineMatcher, AgreesWithThePlainSearchOnRandomPages) {
  const std::string small_alphabet = std::string("aAbB  c*?y") + "\x82\x90\xE1\x98\x84\x8E";
  // The fixed seed makes each run with the same library search the same pages, so a failure can be
  // repeated.
  std::mt19937 random(20240611);
  // Gives a number from 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0; the
  // calls below keep to that.
  auto pick = [&random](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  std::array<unsigned char, page_text_size> page{};
  int matched_somewhere = 0;
  for (int round = 0; round < 4000; ++round) {
    // True in rounds 3, 7, 11 and so on, a quarter of them.
    const bool any_byte = round % 4 == 3;
    // Runs of blanks now and then, as in real pages.
    for (std::size_t i = 0; i < page.size(); ++i) {
      page[i] = any_byte ? static_cast<unsigned char>(pick(256))
                         : static_cast<unsigned char>(small_alphabet[pick(small_alphabet.size())]);
      // The run moves i forward itself, so the outer loop goes on after the blanks. The test of i
      // + 1 stops a run at the end of the page.
      if (pick(50) == 0)
        for (std::size_t j = pick(30); j > 0 && i + 1 < page.size(); --j) page[++i] = ' ';
    }
    const records::PageText lines(page);
    const auto page_chars = [&](std::size_t at, std::size_t n) {
      return std::string(reinterpret_cast<const char*>(page.data()) + at, n);
    };
    for (int t = 0; t < 8; ++t) {
      std::string text;
      switch (t % 4) {
        case 0:  // random, short
          for (std::size_t n = 1 + pick(4); n > 0; --n)
            text += any_byte ? static_cast<char>(pick(256))
                             : small_alphabet[pick(small_alphabet.size())];
          break;
        case 1: {  // from inside one line
          // pick(width - n + 1) keeps the text inside the line: a text of 60 characters can only
          // start at 0, one of 59 at 0 or 1.
          std::size_t line = pick(18), n = 1 + pick(width), at = pick(width - n + 1);
          text = page_chars(line * width + at, n);
          break;
        }
        case 2: {  // across the end of a line
          // The line is one of the first 17, so another follows. With n = 2 the start is column 59
          // counted from 0, which takes one byte from each line; for longer texts too, at least
          // one byte falls on either side.
          std::size_t line = pick(17), n = 2 + pick(20), at = width - 1 - pick(n - 1);
          text = page_chars(line * width + at, n);
          break;
        }
        case 3: {  // about a whole line, sometimes one byte too long
          // Lengths run from 58 to 61. A text of 61 bytes from the last line would end at 1020 +
          // 61 = 1081, one past the page, so the start is moved back to 1019.
          std::size_t line = pick(18), n = width - 2 + pick(4);
          text = page_chars(std::min(line * width, page.size() - n), n);
          break;
        }
      }
      // Half the texts go in upper-cased and half as they are, since the matcher must give the
      // same answer for both.
      if (pick(2) == 0) text = text::upper(text);
      // Even a text taken from across a line end may occur inside some line by chance, so the
      // expected mask is computed and not assumed to be 0.
      scan::LineMask expected = reference_match(text, lines);
      for (auto instructions : both)
        ASSERT_EQ(scan::LineMatcher(text, instructions).match(lines), expected)
            << "round " << round << " text '" << text << "' of " << text.size() << " bytes";
      matched_somewhere += expected != 0;
    }
  }
  // The cases must have found something often enough to mean anything.
  EXPECT_GT(matched_somewhere, 4000 * 8 / 3);
}

}  // namespace

}  // namespace line_matcher_test
