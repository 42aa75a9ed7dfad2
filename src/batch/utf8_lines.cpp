/*
 * Turns code page 850 bytes into UTF-8 through a 256-entry table that the constructor fills and
 * the append methods only read. append_line works out the trimmed length and leaves the conversion
 * to append.
 */
#include "batch/utf8_lines.hpp"

#include <algorithm>

#include "text/cp850.hpp"

namespace batch {

Utf8Lines::Utf8Lines() {
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    text::append_utf8(utf8, text::cp850_to_unicode(static_cast<unsigned char>(b)));
    Glyph& glyph = glyphs_[static_cast<std::size_t>(b)];
    glyph.size = static_cast<unsigned char>(utf8.size());
    for (std::size_t i = 0; i < utf8.size() && i < sizeof glyph.bytes; ++i) glyph.bytes[i] = utf8[i];
  }
}

void Utf8Lines::append(std::string& out, const unsigned char* text, std::size_t size) const {
  // A line at a time through a buffer on the stack: one append for the line, not one per byte.
  char buffer[records::line_width * 3];
  while (size > 0) {
    const std::size_t part = std::min(size, records::line_width);
    char* at = buffer;
    for (std::size_t i = 0; i < part; ++i) {
      const Glyph& glyph = glyphs_[text[i]];
      // Three bytes are copied whatever the glyph's size, and the next glyph overwrites the
      // surplus: after sizes 1 and 3, at stands at buffer + 4.
      at[0] = glyph.bytes[0];
      at[1] = glyph.bytes[1];
      at[2] = glyph.bytes[2];
      at += glyph.size;
    }
    out.append(buffer, static_cast<std::size_t>(at - buffer));
    text += part;
    size -= part;
  }
}

void Utf8Lines::append_line(std::string& out, records::PageText lines, int k) const {
  const unsigned char* line =
      lines.data() + records::line_width * static_cast<std::size_t>(k - 1);
  std::size_t size = records::line_width;
  while (size > 0 && (line[size - 1] == ' ' || line[size - 1] == 0)) --size;
  append(out, line, size);
}

}  // namespace batch
