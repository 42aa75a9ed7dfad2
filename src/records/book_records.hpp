#pragma once
// The book file: one file read through two grids of fixed-size records, the 200-byte directory
// records (chapters and the trailer) and the 1200-byte page records (18 lines of 60 characters).
// This header holds the value encodings, typed views over the record buffers, the validity test
// that discovery applies, and the rules that turn a trailer into the chapter list and a chapter
// into the page list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "os/file_identity.hpp"

namespace os {
class RecordFile;
}

namespace records {

inline constexpr std::size_t directory_record_size = 200;
inline constexpr std::size_t page_record_size = 1200;
inline constexpr int lines_per_page = 18;
inline constexpr std::size_t line_width = 60;
// Directory records per page record: page record m holds directory records 6m-5 .. 6m.
inline constexpr std::int64_t directory_records_per_page = 6;

using DirectoryBuffer = std::array<unsigned char, directory_record_size>;
using PageBuffer = std::array<unsigned char, page_record_size>;

// ---------------------------------------------------------------------------------------------
// Value encodings. Little-endian whatever the host is. TEXT(n) is n bytes padded with blanks.

std::int32_t get_long(const unsigned char* at);
void put_long(unsigned char* at, std::int32_t value);
float get_single(const unsigned char* at);
void put_single(unsigned char* at, float value);
// The n bytes as stored (blanks included).
std::string get_text(const unsigned char* at, std::size_t n);
// Writes `value` cut or padded with blanks to exactly n bytes.
void put_text(unsigned char* at, std::size_t n, std::string_view value);

// The same over a span and an offset; the field must lie inside the span (std::out_of_range).
std::int32_t get_long(std::span<const unsigned char> bytes, std::size_t offset);
void put_long(std::span<unsigned char> bytes, std::size_t offset, std::int32_t value);
float get_single(std::span<const unsigned char> bytes, std::size_t offset);
void put_single(std::span<unsigned char> bytes, std::size_t offset, float value);
std::string get_text(std::span<const unsigned char> bytes, std::size_t offset, std::size_t n);
void put_text(std::span<unsigned char> bytes, std::size_t offset, std::size_t n,
              std::string_view value);

// Leading and trailing blanks removed (only blanks: other bytes are text).
std::string_view trim_blanks(std::string_view s);

// Throws std::out_of_range for a line number outside 1..18.
[[noreturn]] void throw_bad_line(int k);

// ---------------------------------------------------------------------------------------------
// Typed views. A view refers to a buffer it does not own; `Byte` is `unsigned char` for a view
// that can change the buffer and `const unsigned char` for one that only reads it. Getters named
// `*_raw` give the stored bytes; the others give them trimmed of blanks.

template <typename Byte, std::size_t Size>
class RecordView {
 public:
  using Buffer = std::conditional_t<std::is_const_v<Byte>, const std::array<unsigned char, Size>,
                                    std::array<unsigned char, Size>>;
  explicit RecordView(Buffer& buffer) : bytes_(buffer.data()) {}
  // A record inside a larger block (many records read at once).
  explicit RecordView(std::span<Byte, Size> bytes) : bytes_(bytes.data()) {}
  // A read-only view of the same buffer a writable view refers to.
  template <typename Other>
  requires(std::is_const_v<Byte> && !std::is_const_v<Other>)
      RecordView(const RecordView<Other, Size>& other)
      : bytes_(other.data()) {}

  Byte* data() const { return bytes_; }

 protected:
  std::int32_t long_at(std::size_t offset) const { return get_long(bytes_ + offset); }
  float single_at(std::size_t offset) const { return get_single(bytes_ + offset); }
  std::string_view text_at(std::size_t offset, std::size_t n) const {
    return {reinterpret_cast<const char*>(bytes_ + offset), n};
  }
  void set_long_at(std::size_t offset, std::int32_t v) const requires(!std::is_const_v<Byte>) {
    put_long(bytes_ + offset, v);
  }
  void set_single_at(std::size_t offset, float v) const requires(!std::is_const_v<Byte>) {
    put_single(bytes_ + offset, v);
  }
  void set_text_at(std::size_t offset, std::size_t n, std::string_view v) const
      requires(!std::is_const_v<Byte>) {
    put_text(bytes_ + offset, n, v);
  }

 private:
  Byte* bytes_;
};

// The last directory record of a book file.
template <typename Byte>
class BasicTrailerRecord : public RecordView<Byte, directory_record_size> {
  using Base = RecordView<Byte, directory_record_size>;

 public:
  static constexpr std::size_t chapter_base_offset = 0, total_pages_offset = 4,
                               page_base_offset = 8, file_name_offset = 12, file_name_size = 12,
                               title_line_offset = 24, title_line_size = 54,
                               chapter_count_offset = 78, reserved_text_offset = 86,
                               reserved_text_size = 4, chapter_codes_offset = 90,
                               chapter_codes_size = 64, book_title_offset = 154,
                               book_title_size = 46;
  // The marker every book's title line begins with.
  static constexpr std::string_view marker = "ZEB(c)";

  using Base::Base;

  std::int32_t chapter_base() const { return this->long_at(chapter_base_offset); }
  std::int32_t total_pages() const { return this->long_at(total_pages_offset); }
  std::int32_t page_base() const { return this->long_at(page_base_offset); }
  std::string_view file_name_raw() const { return this->text_at(file_name_offset, file_name_size); }
  std::string_view file_name() const { return trim_blanks(file_name_raw()); }
  std::string_view title_line_raw() const {
    return this->text_at(title_line_offset, title_line_size);
  }
  std::string_view title_line() const { return trim_blanks(title_line_raw()); }
  std::int32_t chapter_count() const { return this->long_at(chapter_count_offset); }
  std::string_view reserved_text() const {
    return this->text_at(reserved_text_offset, reserved_text_size);
  }
  std::string_view chapter_codes_raw() const {
    return this->text_at(chapter_codes_offset, chapter_codes_size);
  }
  std::string_view chapter_codes() const { return trim_blanks(chapter_codes_raw()); }
  std::string_view book_title_raw() const {
    return this->text_at(book_title_offset, book_title_size);
  }
  std::string_view book_title() const { return trim_blanks(book_title_raw()); }
  // The process date: the last four non-blank characters of the title line.
  std::string_view process_date() const {
    std::string_view t = title_line();
    return t.size() <= 4 ? t : t.substr(t.size() - 4);
  }
  bool has_marker() const { return title_line_raw().substr(0, marker.size()) == marker; }

  void set_chapter_base(std::int32_t v) const { this->set_long_at(chapter_base_offset, v); }
  void set_total_pages(std::int32_t v) const { this->set_long_at(total_pages_offset, v); }
  void set_page_base(std::int32_t v) const { this->set_long_at(page_base_offset, v); }
  void set_file_name(std::string_view v) const {
    this->set_text_at(file_name_offset, file_name_size, v);
  }
  void set_title_line(std::string_view v) const {
    this->set_text_at(title_line_offset, title_line_size, v);
  }
  void set_chapter_count(std::int32_t v) const { this->set_long_at(chapter_count_offset, v); }
  void set_reserved_text(std::string_view v) const {
    this->set_text_at(reserved_text_offset, reserved_text_size, v);
  }
  void set_chapter_codes(std::string_view v) const {
    this->set_text_at(chapter_codes_offset, chapter_codes_size, v);
  }
  void set_book_title(std::string_view v) const {
    this->set_text_at(book_title_offset, book_title_size, v);
  }
};

// Directory record chapter_base + c: the chapter at chapter-list position c.
template <typename Byte>
class BasicChapterRecord : public RecordView<Byte, directory_record_size> {
  using Base = RecordView<Byte, directory_record_size>;

 public:
  static constexpr std::size_t first_page_before_offset = 0, last_page_offset = 4,
                               page_count_offset = 8, tag12_offset = 12, tag12_size = 12,
                               chapter_title_offset = 24, chapter_title_size = 54;

  using Base::Base;

  std::int32_t first_page_before() const { return this->long_at(first_page_before_offset); }
  std::int32_t last_page() const { return this->long_at(last_page_offset); }
  std::int32_t page_count() const { return this->long_at(page_count_offset); }
  std::string_view tag12() const { return this->text_at(tag12_offset, tag12_size); }
  std::string_view chapter_title_raw() const {
    return this->text_at(chapter_title_offset, chapter_title_size);
  }
  std::string_view chapter_title() const { return trim_blanks(chapter_title_raw()); }

  void set_first_page_before(std::int32_t v) const {
    this->set_long_at(first_page_before_offset, v);
  }
  void set_last_page(std::int32_t v) const { this->set_long_at(last_page_offset, v); }
  void set_page_count(std::int32_t v) const { this->set_long_at(page_count_offset, v); }
  void set_tag12(std::string_view v) const { this->set_text_at(tag12_offset, tag12_size, v); }
  void set_chapter_title(std::string_view v) const {
    this->set_text_at(chapter_title_offset, chapter_title_size, v);
  }
};

// Page record m: one page of 18 lines. Comment files use the same layout.
template <typename Byte>
class BasicPageRecord : public RecordView<Byte, page_record_size> {
  using Base = RecordView<Byte, page_record_size>;

 public:
  static constexpr std::size_t data_version_offset = 0, number_field_offset = 8,
                               page_tag_offset = 86, page_tag_size = 12, lines_offset = 98;

  using Base::Base;

  float data_version() const { return this->single_at(data_version_offset); }
  float number_field() const { return this->single_at(number_field_offset); }
  std::string_view page_tag() const { return this->text_at(page_tag_offset, page_tag_size); }
  // Line k (1..18): the 60 bytes as stored. std::out_of_range for another k.
  std::string_view line(int k) const { return this->text_at(line_offset(k), line_width); }

  void set_data_version(float v) const { this->set_single_at(data_version_offset, v); }
  void set_number_field(float v) const { this->set_single_at(number_field_offset, v); }
  void set_page_tag(std::string_view v) const {
    this->set_text_at(page_tag_offset, page_tag_size, v);
  }
  // Stores `text` cut or padded with blanks to 60 bytes.
  void set_line(int k, std::string_view text) const {
    this->set_text_at(line_offset(k), line_width, text);
  }
  // All 18 lines blank.
  void clear_lines() const {
    for (int k = 1; k <= lines_per_page; ++k) set_line(k, {});
  }

  static std::size_t line_offset(int k) {
    if (k < 1 || k > lines_per_page) throw_bad_line(k);
    return lines_offset + line_width * static_cast<std::size_t>(k - 1);
  }
};

using TrailerRecord = BasicTrailerRecord<unsigned char>;
using ConstTrailerRecord = BasicTrailerRecord<const unsigned char>;
using ChapterRecord = BasicChapterRecord<unsigned char>;
using ConstChapterRecord = BasicChapterRecord<const unsigned char>;
using PageRecord = BasicPageRecord<unsigned char>;
using ConstPageRecord = BasicPageRecord<const unsigned char>;

// A page record as stored and its 18 lines one after the other, wherever the bytes are held (a
// page buffer, a block of many records read at once): spans that copy nothing.
inline constexpr std::size_t page_text_size = line_width * static_cast<std::size_t>(lines_per_page);
using PageRecordBytes = std::span<const unsigned char, page_record_size>;
using PageText = std::span<const unsigned char, page_text_size>;

inline PageText page_text(PageRecordBytes record) {
  return record.subspan<PageRecord::lines_offset, page_text_size>();
}

// ---------------------------------------------------------------------------------------------
// One book file, opened read-only. Both grids read the same bytes through one descriptor; records
// beyond the end of the file read as zeros. Failures are os::Failure.

class BookFile {
 public:
  explicit BookFile(const std::filesystem::path& path);
  ~BookFile();
  BookFile(BookFile&&) noexcept;
  BookFile& operator=(BookFile&&) noexcept;

  // The length when the file was opened (a book is only read; a change of it is told by the
  // identity of a later opening).
  std::uint64_t length() const;
  // The open file's identity now (an fstat): a book truncated or replaced while open has
  // another.
  os::FileIdentity identity() const;
  // Its identity when it was opened, as the opening's fstat found it (no further call).
  os::FileIdentity identity_when_opened() const;
  // The number of the last directory record, which is the trailer.
  std::int64_t trailer_number() const;
  void read_directory_record(std::int64_t n, DirectoryBuffer& buffer) const;
  // Directory records n, n + 1, ... in one read, into `out` (a whole number of records).
  void read_directory_run(std::int64_t n, std::span<unsigned char> out) const;
  void read_page_record(std::int64_t m, PageBuffer& buffer) const;
  void read_trailer(DirectoryBuffer& buffer) const {
    read_directory_record(trailer_number(), buffer);
  }
  void close();

 private:
  // The file is opened when it is first asked about: one open, one fstat, then only reads.
  os::RecordFile& file() const;
  std::filesystem::path path_;
  mutable std::unique_ptr<os::RecordFile> file_;
};

// ---------------------------------------------------------------------------------------------
// The validity test discovery applies, in its order.

enum class BookCheckStatus {
  valid,
  not_a_book_name,  // not named as a book file (is_book_file_name); the file is not opened
  too_short,        // shorter than one directory record
  no_marker,        // the title line does not begin with the marker
  name_mismatch,    // the trailer's file name is not the file's name in upper case
  wrong_version,    // the first page record carries another data version
};

inline constexpr float expected_data_version = 2.0f;

struct BookCheck {
  BookCheckStatus status = BookCheckStatus::too_short;
  float data_version = 0;     // of the first page record, when the test got that far
  DirectoryBuffer trailer{};  // the trailer bytes, when the file was long enough
  std::uint64_t length = 0;
  // The first page record (page_base + 1) and its bytes, when the test read it; 0 otherwise.
  std::int64_t first_page = 0;
  PageBuffer first_page_bytes{};
  bool is_book() const { return status == BookCheckStatus::valid; }
};

// Tests the file `name` (as found in `dir`). A missing or unreadable file is an os::Failure.
BookCheck check_book(const std::filesystem::path& dir, std::string_view name);
// The same test of `file`, the file named `name`, which it opens (unless the name already
// refuses it) and leaves open: one open, one fstat and the two reads of the trailer and the
// first page.
BookCheck check_book(const BookFile& file, std::string_view name);

// A book as discovery tested it, its file still open: the file and what the test read (the
// trailer, the first page) serve the book's first screen, which then opens and reads nothing
// a second time.
struct CheckedBook {
  std::string name;  // the book's file name as the book list holds it
  BookFile file;
  BookCheck check;
};
// A short English description of a status ("data version 1, expected 2" and the like).
std::string describe(const BookCheck& check);

// ---------------------------------------------------------------------------------------------
// Counts from a damaged book bounded by what the file can hold, for the lists the reader fills.

// The most numbered chapters the chapter list can name (three-digit labels).
inline constexpr std::int32_t max_numbered_chapters = 999;

// The trailer's chapter count, at least 0 and at most the number of directory records and the
// number of chapters the list can name (the codes and 999 numbered chapters).
std::int32_t bounded_chapter_count(const ConstTrailerRecord& trailer, std::uint64_t file_length);
// How many footnote records the book's pages need: the highest page index (page record minus
// page_base) that the pages of its listed chapters reach, within the file, and not more than
// the trailer's total_pages. For a sound book that is total_pages.
std::int32_t footnote_records_needed(const BookFile& file, const ConstTrailerRecord& trailer);
// The chapter's page count, at least 0 and at most the number of page records.
std::int32_t bounded_page_count(const ConstChapterRecord& chapter, std::uint64_t file_length);

// ---------------------------------------------------------------------------------------------
// The chapter list and the page list.

// The two-character codes of the trimmed code field, from the left (a last odd character is a
// code of its own).
std::vector<std::string> split_chapter_codes(std::string_view trimmed_codes);
// chapter_count minus the number of codes (negative on a damaged book).
std::int32_t numbered_chapter_count(std::string_view trimmed_codes, std::int32_t chapter_count);
// The entries of the chapter list: codes but "AP" in stored order, the numbered chapters, then
// "AP" ("APP" beside more than 99 numbered chapters). Callers pass a bounded chapter count.
std::vector<std::string> chapter_list_labels(std::string_view trimmed_codes,
                                             std::int32_t chapter_count);
// Entry i (from 1) of the page list of a chapter with page_count pages.
std::string page_list_label(std::int32_t i, std::int32_t page_count);
// The digits the page list pads its numbers to: 2, or 3 beside more than 99 pages.
inline int page_label_digits(std::int32_t page_count) { return page_count > 99 ? 3 : 2; }

// ---------------------------------------------------------------------------------------------
// Companion files.

// Whether `name` (either case) is named as a book file: DATA, a point and a three-character
// extension, or READ, one to four characters more and .EXE. Only such a name gives companion
// files valid names; others that the patterns "DATA.*" and "READ*.EXE" take in (DATA.AB,
// DATA, READ.EXE) do not name books.
bool is_book_file_name(std::string_view name);
// DATA.ABC gives ABC; READLAW1.EXE gives LAW1.
std::string companion_base(std::string_view book_file_name);
// companion_name("DATA.ABC", "CMT") and companion_name("DATA.ABC", ".CMT") give ABC.CMT.
std::string companion_name(std::string_view book_file_name, std::string_view extension);

}  // namespace records
