#pragma once
// Finding a search text in the lines of a page, the inner step of Find, HyperSearch and Word
// Line Count. A line matches when its 60 stored bytes, trailing blanks included and upper-cased
// by text::upper_char, hold the text as a plain substring: no wild cards, no match across two
// lines, and a line counts once however often the text occurs in it.
//
// The text is prepared once per search (LineMatcher) and then applied to page after page.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/book_records.hpp"

namespace scan {

// The 18 lines of a page as stored, one after the other, and the whole record: the spans the
// page scanner hands out.
using records::page_text_size;
using records::PageRecordBytes;
using records::PageText;

// The lines of one page: bit k-1 stands for line k.
using LineMask = std::uint32_t;

inline int line_count(LineMask lines) {
  return std::popcount(lines);
}
// The first line in the mask (1..18), 0 for none.
inline int first_line(LineMask lines) {
  return lines == 0 ? 0 : std::countr_zero(lines) + 1;
}

class LineMatcher {
 public:
  // The instructions the search of a page uses: the widest the processor has (AVX2 on x86-64
  // where present), or those every processor of its kind has. Both find the same lines; base is
  // there to check and to measure that.
  enum class Instructions { widest, base };

  // `text` is the search text as the dialog took it, blanks kept. It is upper-cased here as
  // well, which changes nothing in a text the caller has upper-cased already. An empty text and
  // one longer than a line match nothing.
  explicit LineMatcher(std::string_view text, Instructions instructions = Instructions::widest);

  // The upper-cased search text.
  const std::string& text() const { return text_; }

  // The lines of the page that hold the text.
  LineMask match(PageText lines) const;
  LineMask match_record(PageRecordBytes record) const { return match(records::page_text(record)); }

 private:
  friend struct PageSearch;  // the search of a page, in line_matcher.cpp
  using Search = LineMask (*)(const LineMatcher&, const unsigned char* lines);

  std::string text_;
  Search search_;
  bool matches_nothing_ = true;
  // Candidates are the places where three chosen bytes of the text, the rarest in ordinary
  // text, stand at the right distances: each is compared with both bytes that upper-case to it.
  struct Probe {
    std::size_t offset = 0;  // in the text
    unsigned char a = 0, b = 0;
  };
  static constexpr std::size_t probe_count = 3;
  Probe probes_[probe_count];
  unsigned char fold_[256] = {};  // text::upper_char as a table
};

}  // namespace scan
