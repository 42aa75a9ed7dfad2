/*
 * Splits a file into lines and recognises header and directive lines by the byte 16 after their
 * letters. LineReader takes bytes from a buffer that peek() refills and next_line() consumes,
 * while the free functions each judge a single line.
 */
#include "records/figure_file.hpp"

#include "text/number_text.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace records {
namespace {

constexpr char kMarker = static_cast<char>(16);
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

LineReader::LineReader(const std::filesystem::path& path)
    : fd_(os::open_file(path, os::OpenMode::read)), buffer_(kBufferSize) {}

int LineReader::peek() {
  if (position_ < filled_) return buffer_[position_];
  if (ended_) return -1;
  // Keeps buffer_offset_ the file offset of buffer_[0], on which line_start_ relies.
  buffer_offset_ += filled_;
  position_ = 0;
  filled_ = os::read_some(fd_.get(), buffer_.data(), buffer_.size());
  if (filled_ == 0) {
    ended_ = true;
    return -1;
  }
  return buffer_[0];
}

bool LineReader::at_end() { return peek() < 0; }

std::string LineReader::next_line(std::size_t keep) {
  std::string line;
  int c = peek();
  line_start_ = buffer_offset_ + position_;
  for (; c >= 0 && c != '\r' && c != '\n'; c = peek()) {
    // Bytes beyond keep are dropped but still consumed, so the next call begins at the next line.
    if (line.size() < keep) line.push_back(static_cast<char>(c));
    ++position_;
  }
  // CR, LF and CR LF each end one line. The peek() after CR may refill the buffer, so a pair split
  // between two reads still counts once.
  if (c == '\r') {
    ++position_;
    c = peek();
  }
  if (c == '\n') ++position_;
  return line;
}

bool is_figure_header(std::string_view line) {
  return line.size() >= 4 && text::upper(line.substr(0, 3)) == "ZEB" && line[3] == kMarker;
}

std::optional<FigureDirective> parse_directive(std::string_view line) {
  if (line.size() < 2 || line[1] != kMarker) return std::nullopt;
  std::string letter = text::upper(text::rtrim(line.substr(0, 1)));
  if (letter.size() != 1 || std::string_view("WHLT").find(letter[0]) == std::string_view::npos)
    return std::nullopt;
  double v = text::round_half_even(text::leading_number(line.substr(2)));
  // A number no window can have is no place or size: kept within the screen's reach.
  if (!(v > -1000)) v = -1000;
  // The negated test above also turns NaN into -1000, so the cast below gets a value it can hold.
  if (v > 1000) v = 1000;
  return FigureDirective{letter[0], static_cast<int>(v)};
}

bool is_rewritten_header_line(std::string_view line) {
  // Letter case counts here, unlike in is_figure_header() and parse_directive(): a line beginning
  // "zeb" or "w" is not matched.
  if (line.size() >= 4 && line.substr(0, 3) == "ZEB" && line[3] == kMarker) return true;
  return line.size() >= 2 && std::string_view("TLWH").find(line[0]) != std::string_view::npos &&
         line[1] == kMarker;
}

}  // namespace records
