#pragma once
// Page lines as the batch commands print them: right-trimmed (the blanks that fill a line, and
// the zero bytes that show as blanks) and turned from code page 850 into UTF-8 with the glyphs the
// screen shows, through a table made once.
#include <array>
#include <cstddef>
#include <string>

#include "records/book_records.hpp"

namespace batch {

class Utf8Lines {
 public:
  Utf8Lines();
  // Appends line k (1..18) of the page's text, right-trimmed, without a line end.
  void append_line(std::string& out, records::PageText lines, int k) const;
  // Appends a code page 850 text as it stands.
  void append(std::string& out, const unsigned char* text, std::size_t size) const;

 private:
  struct Glyph {
    unsigned char size;
    char bytes[3];
  };
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace batch
