/*
 * Turns directive arguments into record bytes and record bytes back into arguments. The parse
 * functions return false and put a reason in `problem` for input they refuse, while single_text
 * proves its own output by parsing it again. PageFields::apply and chapter_record copy parsed runs
 * straight to their offsets, so each run must already lie inside the record, which run_fits can
 * test. differing_runs works the other way and finds the runs that turn a made record back into
 * the original.
 */
#include "stored_fields.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "page_source.hpp"
#include "records/book_writer.hpp"

namespace bookc {
namespace {

std::string_view trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  // Text of blanks alone has no first character, and substr(npos) would throw std::out_of_range.
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hex digits in pairs, blanks between the pairs allowed.
bool parse_hex_bytes(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    // A last digit without a partner is refused. A split pair such as "3 F" fails below instead,
    // because the blank is no hex digit.
    if (i + 1 >= text.size()) return false;
    int high = hex_digit(text[i]), low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // Blank text is refused too, so a run that parsed holds at least one byte; run_fits counts on
  // that for its "size() - 1".
  return !out.empty();
}

std::string hex_bytes(std::string_view bytes) {
  std::string out;
  char pair[4];
  for (char b : bytes) {
    // Where char is signed, a byte from 80 hex up would widen to a negative int and print as
    // FFFFFF80 without the cast.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(b));
    if (!out.empty()) out += ' ';
    out += pair;
  }
  return out;
}

}  // namespace

bool is_decimal(std::string_view s) {
  std::size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  // Moves i past a run of digits and returns how many there were, which may be none.
  auto digits = [&] {
    std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on either side of the point will do: "7." and ".5" pass, "." and "-" do not.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

SingleBytes single_bytes(float value) {
  SingleBytes bytes{};
  records::put_single(bytes.data(), value);
  return bytes;
}

std::string single_text(const SingleBytes& bytes) {
  float value = records::get_single(bytes.data());
  char buffer[64];
  // Without a precision argument, to_chars writes the shortest text that reads back as the same
  // value.
  std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, written.ptr);
  SingleBytes again{};
  std::string problem;
  // A not-a-number or infinity comes out as letters, which is_decimal refuses, so such values fall
  // through to the hex form.
  if (written.ec == std::errc() && parse_single(text, again, problem) && again == bytes)
    return text;
  return "bytes " + hex_bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), 4));
}

// `bytes` is changed only on success; `problem` is set only on failure.
bool parse_single(std::string_view text, SingleBytes& bytes, std::string& problem) {
  text = trim(text);
  // The blank after the word is part of the test, so "bytes" alone is treated as a number and gets
  // the second message.
  if (text.substr(0, 6) == "bytes " || text.substr(0, 6) == "bytes\t") {
    std::string raw;
    if (!parse_hex_bytes(text.substr(6), raw) || raw.size() != 4) {
      problem = "\"bytes\" is followed by the four bytes in hex, such as bytes 00 00 80 3F";
      return false;
    }
    std::memcpy(bytes.data(), raw.data(), 4);
    return true;
  }
  // This also refuses empty text, which makes reading text[0] below valid.
  if (!is_decimal(text)) {
    problem = "a decimal number such as 7 or -2.5 is needed, or bytes HH HH HH HH";
    return false;
  }
  // from_chars does not take a leading "+".
  std::string_view digits = text[0] == '+' ? text.substr(1) : text;
  float value = 0;
  std::from_chars_result parsed =
      std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The form is already checked, so what fails here is size: 1e39 is beyond the largest single,
  // about 3.4e38.
  if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size()) {
    problem = "the number is out of the range a single holds";
    return false;
  }
  bytes = single_bytes(value);
  return true;
}

bool parse_page_number(std::string_view text, PageNumber& number, std::string& problem) {
  number = PageNumber{};
  if (trim(text) == "position") {
    number.position = true;
    return true;
  }
  // The reason parse_single gives is replaced, since it does not mention "position".
  if (!parse_single(text, number.bytes, problem)) {
    problem = "@pagenumber takes \"position\", a decimal number or bytes HH HH HH HH";
    return false;
  }
  return true;
}

bool parse_byte_run(std::string_view text, ByteRun& run, std::string& problem) {
  text = trim(text);
  // With no blank, `space` is npos and the whole text becomes the offset. The condition below
  // tests for npos before it calls substr(space), which would throw.
  std::size_t space = text.find_first_of(" \t");
  std::string_view offset = text.substr(0, space);
  std::size_t value = 0;
  std::from_chars_result parsed =
      std::from_chars(offset.data(), offset.data() + offset.size(), value);
  if (offset.empty() || parsed.ec != std::errc() || parsed.ptr != offset.data() + offset.size() ||
      space == std::string_view::npos || !parse_hex_bytes(text.substr(space), run.bytes)) {
    problem = "an offset and the bytes from it in hex are needed, such as 4 00 00 80 3F";
    return false;
  }
  run.offset = value;
  return true;
}

std::string byte_run_text(const ByteRun& run) {
  return std::to_string(run.offset) + " " + hex_bytes(run.bytes);
}

// The whole run must lie in a single range. Four bytes at 96 end at 100, past the page range that
// ends at 98, and the message reads "bytes 96 to 99 are not one of the ranges 0 to 97 and 1178 to
// 1199".
bool run_fits(const ByteRun& run, std::span<const ByteRange> ranges, std::string& problem) {
  for (const ByteRange& range : ranges)
    if (run.offset >= range.begin && run.offset + run.bytes.size() <= range.end) return true;
  problem = "bytes " + std::to_string(run.offset) + " to " +
            std::to_string(run.offset + run.bytes.size() - 1) + " are not one of the ranges";
  for (std::size_t i = 0; i < ranges.size(); ++i)
    problem += (i == 0                   ? " "
                : i + 1 == ranges.size() ? " and "
                                         : ", ") +
               std::to_string(ranges[i].begin) + " to " + std::to_string(ranges[i].end - 1);
  return false;
}

// Both spans must reach the end of the last range, and the runs come in offset order only if the
// ranges do. For 1 2 3 4 against 1 0 0 4 the result is one run at offset 1 with the bytes 02 03.
std::vector<ByteRun> differing_runs(std::span<const unsigned char> original,
                                    std::span<const unsigned char> made,
                                    std::span<const ByteRange> ranges) {
  std::vector<ByteRun> runs;
  for (const ByteRange& range : ranges) {
    for (std::size_t i = range.begin; i < range.end;) {
      if (original[i] == made[i]) {
        ++i;
        continue;
      }
      ByteRun run{i, {}};
      // Stopping at range.end keeps a run from crossing into the next range, so run_fits accepts
      // it for the same ranges.
      for (; i < range.end && original[i] != made[i]; ++i)
        run.bytes.push_back(static_cast<char>(original[i]));
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

std::string field_text(std::string_view stored) {
  std::size_t end = stored.find_last_not_of(' ');
  // A field of blanks alone gives empty text.
  stored = stored.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::string out, character;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    auto b = static_cast<unsigned char>(stored[i]);
    // Tested before plain_text because a single brace opens the {&N} form.
    if (b == '{') {
      out += "{{";
    } else if ((i > 0 || b != ' ') && plain_text(stored.substr(i, 1), character)) {
      out += character;
    } else {
      out += "{&" + std::to_string(b) + "}";
    }
  }
  return out;
}

records::PageBuffer new_book_page() {
  records::PageBuffer page = records::blank_page();
  std::fill_n(page.begin() + chart_field_offset, chart_field_size, static_cast<unsigned char>(' '));
  return page;
}

// Whatever is not given keeps the value already on the page. The runs go last, so they win over
// the number and chart where they overlap them.
void PageFields::apply(records::PageBuffer& page, std::int64_t position) const {
  if (number) {
    if (number->position)
      records::PageRecord(page).set_number_field(static_cast<float>(position));
    else
      std::copy(number->bytes.begin(), number->bytes.end(),
                page.begin() + records::PageRecord::number_field_offset);
  }
  if (chart) records::put_text(page.data() + chart_field_offset, chart_field_size, *chart);
  for (const ByteRun& run : bytes)
    std::copy(run.bytes.begin(), run.bytes.end(),
              page.begin() + static_cast<std::ptrdiff_t>(run.offset));
}

void PageDefaults::set(const PageFields& fields) {
  if (fields.number) {
    // A later fixed number switches this off again; fields without a number leave it alone.
    number_position = fields.number->position;
    if (number_position) records::PageRecord(page).set_number_field(0);
  }
  // No page's place is known yet, so "position" stores 0 here and number_position records that the
  // place is still to be filled in.
  fields.apply(page, 0);
}

records::DirectoryBuffer chapter_record(std::string_view title, const ChapterFields& fields) {
  records::DirectoryBuffer record{};
  records::ChapterRecord chapter(record);
  chapter.set_tag12(fields.tag12);
  chapter.set_chapter_title(title);
  // Bytes 78 to 85 keep the zeros from the initialization above.
  std::fill(record.begin() + 86, record.end(), static_cast<unsigned char>(' '));
  // Copied last, so a run can replace part of the tag, the title or the blanks; where two runs
  // overlap, the later one wins.
  for (const ByteRun& run : fields.bytes)
    std::copy(run.bytes.begin(), run.bytes.end(),
              record.begin() + static_cast<std::ptrdiff_t>(run.offset));
  return record;
}

}  // namespace bookc
