#include "batch/utf8_lines.hpp"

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
  for (std::size_t i = 0; i < size; ++i) {
    const Glyph& glyph = glyphs_[text[i]];
    if (glyph.size == 1)
      out.push_back(glyph.bytes[0]);
    else
      out.append(glyph.bytes, glyph.size);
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
