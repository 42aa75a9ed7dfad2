/*
 * Decodes and encodes the fixed fields of book records, reads those records from a book file, and
 * derives from them whether the file is a book, how many chapters and pages it can hold, and how
 * its lists and companion files are named. BookFile opens its file on first use and serves
 * directory and page records by number. check_book goes from the name to the length, the trailer
 * and the first page, stopping at the first failure. Counts taken from a record are held to what
 * the file's length allows, so a damaged number cannot drive a loop or an allocation far beyond
 * the file.
 */
#include "records/book_records.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "os/record_file.hpp"
#include "records/chapter_walk.hpp"
#include "text/numbers.hpp"
#include "text/upper.hpp"

namespace records {

// ---------------------------------------------------------------------------------------------
// Value encodings

std::int32_t get_long(const unsigned char* at) {
  // Builds the value from single bytes, lowest first, so neither the machine's byte order nor the
  // address's alignment matters: 2C 01 00 00 gives 300. The shifts are done unsigned, because a
  // high top byte would not fit a signed int.
  std::uint32_t u = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                    static_cast<std::uint32_t>(at[2]) << 16 |
                    static_cast<std::uint32_t>(at[3]) << 24;
  return std::bit_cast<std::int32_t>(u);
}

void put_long(unsigned char* at, std::int32_t value) {
  auto u = std::bit_cast<std::uint32_t>(value);
  at[0] = static_cast<unsigned char>(u & 0xFF);
  at[1] = static_cast<unsigned char>((u >> 8) & 0xFF);
  at[2] = static_cast<unsigned char>((u >> 16) & 0xFF);
  at[3] = static_cast<unsigned char>((u >> 24) & 0xFF);
}

// Takes over the bit pattern without converting the number: the bytes 00 00 80 3F give 1.0.
float get_single(const unsigned char* at) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(get_long(at)));
}

void put_single(unsigned char* at, float value) {
  put_long(at, std::bit_cast<std::int32_t>(value));
}

std::string get_text(const unsigned char* at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(at), n);
}

// Fills the field exactly: a longer value is cut at n, a shorter one padded with blanks, so "AB"
// in a field of 4 becomes "AB" and two blanks. An empty view may have a null data pointer, which
// memcpy must not be given.
void put_text(unsigned char* at, std::size_t n, std::string_view value) {
  std::size_t used = std::min(n, value.size());
  if (used > 0) std::memcpy(at, value.data(), used);
  std::memset(at + used, ' ', n - used);
}

namespace {
// The offset is tested first so that the subtraction cannot wrap, and offset + width is never
// formed, as it could overflow. In a span of 10, offset 8 with width 4 throws, since only 2 bytes
// are left.
void check_field(std::size_t span_size, std::size_t offset, std::size_t width) {
  if (offset > span_size || width > span_size - offset)
    throw std::out_of_range("record field outside the buffer");
}
}  // namespace

// The span overloads check the field's bounds and then call the pointer versions, which check
// nothing themselves.
std::int32_t get_long(std::span<const unsigned char> bytes, std::size_t offset) {
  check_field(bytes.size(), offset, 4);
  return get_long(bytes.data() + offset);
}

void put_long(std::span<unsigned char> bytes, std::size_t offset, std::int32_t value) {
  check_field(bytes.size(), offset, 4);
  put_long(bytes.data() + offset, value);
}

float get_single(std::span<const unsigned char> bytes, std::size_t offset) {
  check_field(bytes.size(), offset, 4);
  return get_single(bytes.data() + offset);
}

void put_single(std::span<unsigned char> bytes, std::size_t offset, float value) {
  check_field(bytes.size(), offset, 4);
  put_single(bytes.data() + offset, value);
}

std::string get_text(std::span<const unsigned char> bytes, std::size_t offset, std::size_t n) {
  check_field(bytes.size(), offset, n);
  return get_text(bytes.data() + offset, n);
}

void put_text(std::span<unsigned char> bytes, std::size_t offset, std::size_t n,
              std::string_view value) {
  check_field(bytes.size(), offset, n);
  put_text(bytes.data() + offset, n, value);
}

// Strips blanks only, not tabs or zero bytes. The result is a view into `s`, so the caller's text
// must outlive it; an all-blank text gives an empty view.
std::string_view trim_blanks(std::string_view s) {
  std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

void throw_bad_line(int k) {
  throw std::out_of_range("page line " + std::to_string(k) + " is not 1 to 18");
}

// ---------------------------------------------------------------------------------------------
// BookFile

BookFile::BookFile(const std::filesystem::path& path) : path_(path) {}

BookFile::~BookFile() = default;
BookFile::BookFile(BookFile&&) noexcept = default;
BookFile& BookFile::operator=(BookFile&&) noexcept = default;

// The file is read by directory records; page record m is the run of six directory records
// from 6m - 5 on.
os::RecordFile& BookFile::file() const {
  // Opening waits for the first access, so constructing a BookFile reports no error about the
  // file; that comes from whichever call reads first. After close() the next access opens the file
  // again.
  if (!file_)
    file_ = std::make_unique<os::RecordFile>(path_, directory_record_size,
                                             os::RecordFile::Access::read);
  return *file_;
}

std::uint64_t BookFile::length() const {
  return static_cast<std::uint64_t>(file().identity_when_opened().size);
}

os::FileIdentity BookFile::identity() const { return file().identity(); }

os::FileIdentity BookFile::identity_when_opened() const { return file().identity_when_opened(); }

// The trailer is the last whole directory record: bytes left over after it are ignored, and a file
// shorter than one record gives 0, which is no valid record number.
std::int64_t BookFile::trailer_number() const {
  return static_cast<std::int64_t>(length() / directory_record_size);
}

void BookFile::read_directory_record(std::int64_t n, DirectoryBuffer& buffer) const {
  file().read(n, buffer);
}

void BookFile::read_directory_run(std::int64_t n, std::span<unsigned char> out) const {
  file().read_run(n, out);
}

void BookFile::read_page_record(std::int64_t m, PageBuffer& buffer) const {
  std::int64_t first = 0;
  // Record numbers before the file, or past what an offset can reach, are refused as the
  // record file refuses them.
  if (m < 1 || __builtin_mul_overflow(m - 1, directory_records_per_page, &first))
    throw os::Failure(63);
  // Page record 3 has first = 12 and so starts at directory record 13, as 6 * 3 - 5 says.
  file().read_run(first + 1, buffer);
}

void BookFile::close() {
  if (file_) file_->close();
  file_.reset();
}

// ---------------------------------------------------------------------------------------------
// Validity

BookCheck check_book(const std::filesystem::path& dir, std::string_view name) {
  return check_book(BookFile(dir / std::string(name)), name);
}

// Each test relies on the ones before it: a wrong name is refused before the file is opened here,
// and the trailer is read only once the length shows there is one. The result keeps the bytes read
// so far, from which describe() takes the name it reports.
BookCheck check_book(const BookFile& file, std::string_view name) {
  BookCheck result;
  if (!is_book_file_name(name)) {
    result.status = BookCheckStatus::not_a_book_name;
    return result;
  }
  result.length = file.length();
  if (result.length < directory_record_size) {
    result.status = BookCheckStatus::too_short;
    return result;
  }
  file.read_trailer(result.trailer);
  ConstTrailerRecord trailer(result.trailer);
  if (!trailer.has_marker()) {
    result.status = BookCheckStatus::no_marker;
    return result;
  }
  // Only the given name is raised to upper case here, so "data.abc" matches a trailer that names
  // "DATA.ABC".
  if (trailer.file_name() != text::upper(name)) {
    result.status = BookCheckStatus::name_mismatch;
    return result;
  }
  // Widened before adding 1, so the largest page base does not overflow.
  std::int64_t first_page = static_cast<std::int64_t>(trailer.page_base()) + 1;
  // A page base that points before the file reads as a blank record, like one beyond its end.
  if (first_page >= 1) {
    file.read_page_record(first_page, result.first_page_bytes);
    result.first_page = first_page;
  }
  result.data_version = ConstPageRecord(result.first_page_bytes).data_version();
  result.status = result.data_version == expected_data_version ? BookCheckStatus::valid
                                                               : BookCheckStatus::wrong_version;
  return result;
}

namespace {
// A whole version prints without decimals, 3.0 as "3", while 2.5 prints as "2.500000". The
// comparison is made in double, which holds every 32-bit integer and every float exactly.
std::string version_text(float v) {
  if (std::optional<std::int32_t> whole = text::checked_int(v); whole && static_cast<double>(*whole) == static_cast<double>(v))
    return std::to_string(*whole);
  return std::to_string(v);
}
}  // namespace

std::string describe(const BookCheck& check) {
  ConstTrailerRecord trailer(check.trailer);
  switch (check.status) {
    case BookCheckStatus::valid:
      return "a book";
    case BookCheckStatus::not_a_book_name:
      return "a book is named DATA.??? or READ?*.EXE";
    case BookCheckStatus::too_short:
      return "shorter than " + std::to_string(directory_record_size) + " bytes";
    case BookCheckStatus::no_marker:
      return "the title line of the last record does not begin with " +
             std::string(ConstTrailerRecord::marker);
    case BookCheckStatus::name_mismatch:
      return "the trailer names the file \"" + std::string(trailer.file_name()) + "\"";
    case BookCheckStatus::wrong_version:
      return "data version " + version_text(check.data_version) + ", expected " +
             version_text(expected_data_version);
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Bounded counts

namespace {
// The limit is first brought into 0 to the largest int32, so the cast loses nothing and clamp gets
// a lower bound no greater than its upper one. A count of 500 with limit 120 gives 120, and -3
// gives 0.
std::int32_t clamp_count(std::int64_t count, std::int64_t limit) {
  limit = std::min<std::int64_t>(limit, std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(limit, 0)));
}
}  // namespace

// Two limits apply, and the smaller one wins: the chapters that can be given a name, by code or by
// number, and the directory records that fit in the file.
std::int32_t bounded_chapter_count(const ConstTrailerRecord& trailer, std::uint64_t file_length) {
  auto codes = static_cast<std::int64_t>(split_chapter_codes(trailer.chapter_codes()).size());
  std::int64_t nameable = codes + max_numbered_chapters;
  return clamp_count(trailer.chapter_count(),
                     std::min(nameable, static_cast<std::int64_t>(file_length / directory_record_size)));
}

// Finds how far the chapters' pages reach past the page base. With base 10, a chapter that has 40
// pages before it and 5 of its own reaches 35. Chapters without pages are skipped, so their start
// does not count, and the furthest reach is then held to the trailer's total and the page records
// in the file.
std::int32_t footnote_records_needed(const BookFile& file, const ConstTrailerRecord& trailer) {
  std::int64_t page_base = trailer.page_base();
  std::int64_t reach = 0;
  DirectoryBuffer record{};
  // A record before the file reads as a chapter without pages.
  ChapterWalk chapters(file, trailer, record);
  while (chapters.next()) {
    std::int32_t pages = chapters.page_count();
    if (pages == 0) continue;
    reach = std::max(reach, static_cast<std::int64_t>(chapters.chapter().first_page_before()) +
                                pages - page_base);
  }
  return clamp_count(std::min<std::int64_t>(reach, trailer.total_pages()),
                     static_cast<std::int64_t>(file.length() / page_record_size));
}

// The limit is the page records of the whole file, not those left after the chapter's start, so a
// page within the count may still lie beyond the end.
std::int32_t bounded_page_count(const ConstChapterRecord& chapter, std::uint64_t file_length) {
  return clamp_count(chapter.page_count(),
                     static_cast<std::int64_t>(file_length / page_record_size));
}

// ---------------------------------------------------------------------------------------------
// Lists

std::vector<std::string> split_chapter_codes(std::string_view trimmed_codes) {
  std::vector<std::string> codes;
  // An odd length leaves a last code of one character: "INAPX" gives "IN", "AP" and "X".
  for (std::size_t i = 0; i < trimmed_codes.size(); i += 2)
    codes.emplace_back(trimmed_codes.substr(i, 2));
  return codes;
}

std::int32_t numbered_chapter_count(std::string_view trimmed_codes, std::int32_t chapter_count) {
  // Rounds up to match split_chapter_codes, where a single trailing character is a code too. The
  // result is negative when there are more codes than chapters; chapter_list_labels then adds no
  // numbered labels.
  auto codes = static_cast<std::int64_t>((trimmed_codes.size() + 1) / 2);
  return static_cast<std::int32_t>(std::max<std::int64_t>(
      static_cast<std::int64_t>(chapter_count) - codes, std::numeric_limits<std::int32_t>::min()));
}

namespace {
// A number already wider than `width` is kept whole: 7 in width 3 gives "007", 1234 stays "1234".
std::string zero_padded(std::int32_t n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}
}  // namespace

// The "AP" code is held back and put after the numbered chapters, so label order can differ from
// code order. Codes "INAP" with 5 chapters leave 3 numbered ones and give IN, 01, 02, 03, AP; from
// 100 numbered chapters on, the numbers have three digits and the last label is "APP".
std::vector<std::string> chapter_list_labels(std::string_view trimmed_codes,
                                             std::int32_t chapter_count) {
  std::vector<std::string> codes = split_chapter_codes(trimmed_codes);
  std::int32_t numbered = numbered_chapter_count(trimmed_codes, chapter_count);
  std::vector<std::string> labels;
  labels.reserve(codes.size() + static_cast<std::size_t>(std::max(numbered, 0)) + 1);
  bool has_appendix = false;
  for (const std::string& code : codes) {
    if (code == "AP")
      has_appendix = true;
    else
      labels.push_back(code);
  }
  std::size_t width = numbered > 99 ? 3 : 2;
  for (std::int32_t i = 1; i <= numbered; ++i) labels.push_back(zero_padded(i, width));
  if (has_appendix) labels.emplace_back(numbered > 99 ? "APP" : "AP");
  return labels;
}

// The width comes from the page count, not from i, so the labels of one list are padded alike.
std::string page_list_label(std::int32_t i, std::int32_t page_count) {
  return zero_padded(i, static_cast<std::size_t>(page_label_digits(page_count)));
}

// ---------------------------------------------------------------------------------------------
// Companions

bool is_book_file_name(std::string_view name) {
  if (!os::is_dos_name(name)) return false;
  const std::string upper = text::upper(name);
  const std::size_t point = upper.find('.');
  if (point == std::string::npos) return false;
  const std::string_view stem = std::string_view(upper).substr(0, point);
  const std::string_view extension = std::string_view(upper).substr(point + 1);
  // "DATA" needs an extension of exactly three characters. "READ" needs at least one more
  // character before ".EXE", so "READ1.EXE" passes and "READ.EXE" does not.
  if (stem == "DATA") return extension.size() == 3;
  return stem.size() > 4 && stem.substr(0, 4) == "READ" && extension == "EXE";
}

// Does not check that the name is a book's. "DATA.ABC" gives "ABC", its last three characters; any
// other name loses the first four characters of its stem, so "READ12.EXE" gives "12", and a stem
// of four or fewer gives an empty base.
std::string companion_base(std::string_view book_file_name) {
  if (text::upper(book_file_name.substr(0, 4)) == "DATA") {
    return std::string(book_file_name.size() <= 3
                           ? book_file_name
                           : book_file_name.substr(book_file_name.size() - 3));
  }
  std::string_view stem = book_file_name.substr(0, book_file_name.find('.'));
  return std::string(stem.size() <= 4 ? std::string_view{} : stem.substr(4));
}

std::string companion_name(std::string_view book_file_name, std::string_view extension) {
  // The extension may come with or without its point: "DATA.ABC" with ".CMT" or "CMT" gives
  // "ABC.CMT".
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  return companion_base(book_file_name) + "." + std::string(extension);
}

}  // namespace records
