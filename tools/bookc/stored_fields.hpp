#pragma once
// The bytes of a book's records that a source gives beside its text, with directives of their
// own: a page's number field (@pagenumber), its chart field (@pagechart) and any other byte
// outside its lines (@pagebytes); a chapter record's tag (@chaptertag) and its other bytes
// (@chapterbytes); the trailer's reserved text (@reserved). What a source leaves out is what a
// new book holds:
//
//   page record     data version 2 at 0..3, zeros at 4..85 (the number field 0 among them),
//                   a blank tag, a blank chart field at 1178..1197, zeros at 1198..1199
//   chapter record  a blank tag at 12..23, zeros at 78..85, blanks from 86 on
//   trailer         a blank reserved text at 86..89
//
// Values are written the same way in every directive: a single (a number field, a footnote's
// stamp) as a decimal number that gives its four bytes back, or as "bytes HH HH HH HH"; a text
// field as characters, with {&N} for a byte no character gives back and {{ for a brace; a run
// of bytes as "OFFSET HH HH ...".
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/book_records.hpp"

namespace bookc {

using SingleBytes = std::array<unsigned char, 4>;

// A decimal number as the directives and @comment write it: an optional sign, digits with an
// optional point, an optional exponent; not "nan", "inf" or hexadecimal digits, which
// from_chars would take too.
bool is_decimal(std::string_view s);

// The four bytes of `value` as stored (little-endian).
SingleBytes single_bytes(float value);

// "7", "-2.5", "1e+30" (the shortest decimal that gives the bytes back) or "bytes 00 00 C0 7F"
// for a value no decimal gives (not a number, infinity).
std::string single_text(const SingleBytes& bytes);
// Reads what single_text writes (any decimal number a single holds, 0 among them). False, with
// the reason, for anything else.
bool parse_single(std::string_view text, SingleBytes& bytes, std::string& problem);

// @pagenumber: a single, or "position", the page's place in the book counted from 1.
struct PageNumber {
  bool position = false;
  SingleBytes bytes{};
};
bool parse_page_number(std::string_view text, PageNumber& number, std::string& problem);

// Bytes at an offset of a record: "OFFSET HH HH ..." (hex digits in pairs, blanks between pairs
// allowed).
struct ByteRun {
  std::size_t offset = 0;
  std::string bytes;
};
bool parse_byte_run(std::string_view text, ByteRun& run, std::string& problem);
std::string byte_run_text(const ByteRun& run);

// The offsets a record's bytes directive may set, [begin, end) each.
struct ByteRange {
  std::size_t begin, end;
};
// A page's bytes outside its lines.
inline constexpr std::array<ByteRange, 2> page_byte_ranges = {{{0, 98}, {1178, 1200}}};
// A chapter record's bytes but its page numbers (0..11) and the long at 78, which the book
// writer sets itself.
inline constexpr std::array<ByteRange, 2> chapter_byte_ranges = {{{12, 78}, {82, 200}}};
// Whether the run lies inside one of the ranges; the problem in words when it does not.
bool run_fits(const ByteRun& run, std::span<const ByteRange> ranges, std::string& problem);

// The runs where `original` and `made` differ inside the ranges, in offset order.
std::vector<ByteRun> differing_runs(std::span<const unsigned char> original,
                                    std::span<const unsigned char> made,
                                    std::span<const ByteRange> ranges);

// The field text of stored bytes, for a directive's argument: trailing blanks left out (they
// pad the field), a leading blank as {&32} (an argument's leading blanks are not read), a
// brace doubled, {&N} for a byte no character gives back.
std::string field_text(std::string_view stored);

// A page of a new book, as a source without page directives gives it: data version 2, zeros,
// blank lines, tag and chart field.
records::PageBuffer new_book_page();

inline constexpr std::size_t chart_field_offset = 1178, chart_field_size = 20;

// The page directives given for one page (in a chapter) or for every page (in the header).
struct PageFields {
  std::optional<PageNumber> number;
  std::optional<std::string> chart;  // code page 850, at most 20 bytes
  std::vector<ByteRun> bytes;

  bool empty() const { return !number && !chart && bytes.empty(); }
  // Sets what is given on `page`, the page at `position` in the book (from 1): the number
  // field, the chart field, then the bytes, which may set any byte outside the lines.
  void apply(records::PageBuffer& page, std::int64_t position) const;
};

// What every page of a book starts as: a new book's page with the header's page directives.
struct PageDefaults {
  records::PageBuffer page = new_book_page();
  bool number_position = false;  // each page's number field is its place in the book

  void set(const PageFields& fields);
};

// What a source says of a chapter's record beside its title.
struct ChapterFields {
  std::string tag12;           // @chaptertag, code page 850
  std::vector<ByteRun> bytes;  // @chapterbytes, in the order given
};

// The chapter record the book writer is given for a chapter (it sets the page numbers).
records::DirectoryBuffer chapter_record(std::string_view title, const ChapterFields& fields);

}  // namespace bookc
