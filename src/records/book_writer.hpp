#pragma once
// Writing book files and the companion files that come with a book.
//
// A written book holds, front to back: optional leading bytes (the program part of a READ*.EXE
// book, padded to whole page records so both record grids stay aligned), the directory area
// (one unused directory record, then one chapter record per chapter), the page area (the pages,
// chapter after chapter) and the trailer as the directory record right after the last page.
// The page area starts at page record page_base + 1, with page_base = trunc(N / 9) + 3 for N
// chapters, enlarged where the chapter records would otherwise run into the first pages.
//
// Every file is written through os::ReplaceFile: under a temporary name beside its final one,
// renamed into place when complete, so a failure never leaves a half-written book or companion.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/replace_file.hpp"
#include "records/book_records.hpp"
#include "records/location_record.hpp"

namespace records {

// What the trailer says about the book as a whole.
struct BookIdentity {
  std::string file_name;      // the book file's name as the trailer states it (DATA.ABC)
  std::string title_line;     // begins with the marker "ZEB(c)"; ends with the process date
  std::string book_title;     // the book's entry in the book list
  std::string chapter_codes;  // two-character codes packed without separators
  std::string reserved_text;  // the four characters at offset 86 (blanks when empty)
};

// Where the areas of a book lie.
struct BookLayout {
  std::int32_t chapter_count = 0;
  std::int64_t leading_page_records = 0;  // page records taken by the leading bytes
  std::int32_t chapter_base = 1;          // chapter c is directory record chapter_base + c
  std::int32_t page_base = 3;             // the first page is page record page_base + 1
};

// The layout for N chapters behind `leading_bytes` bytes of other data: page_base is the
// smallest value of at least trunc(N / 9) + 3 (counted after the leading page records) whose
// page records hold every chapter record.
BookLayout plan_layout(std::int32_t chapter_count, std::uint64_t leading_bytes = 0);

// A page with the given lines (cut or padded to 60 bytes; lines past 18 are an error), tag and
// data version. Missing lines are blank.
PageBuffer make_page(std::span<const std::string> lines, std::string_view page_tag = {},
                     float data_version = expected_data_version, float number_field = 0);
// A page with 18 blank lines.
PageBuffer blank_page(std::string_view page_tag = {}, float data_version = expected_data_version);

// Writes one book front to back: pages go straight to the file as they are added, the chapter
// records and the trailer are written by finish(). Only the pages are held nowhere but in the
// file, so a book of any size takes the same memory.
//
// The layout hangs on the number of chapters (page_base grows with it). An exact count is one
// the caller knows up front; a planned count is the caller's best knowledge (a compiler that
// counted the chapter lines of its source before parsing it): finish() lays the book out for the
// chapters actually begun and, when that gives another page base, moves the pages written so far
// to where they belong.
class BookWriter {
 public:
  enum class ChapterCount { exact, planned };

  BookWriter(const std::filesystem::path& path, BookIdentity identity, std::int32_t chapter_count,
             std::string_view leading_bytes = {}, ChapterCount count = ChapterCount::exact);
  ~BookWriter();
  BookWriter(const BookWriter&) = delete;
  BookWriter& operator=(const BookWriter&) = delete;

  // The layout for the announced (or planned) chapter count.
  const BookLayout& layout() const { return layout_; }

  // Starts the next chapter with a record built from a title and the 12 bytes at offset 12.
  void begin_chapter(std::string_view title, std::string_view tag12 = {});
  // Starts the next chapter with its record taken from `record`: the writer sets the page
  // fields and keeps every other byte (a translated chapter keeps its title and tag this way).
  void begin_chapter(const DirectoryBuffer& record);
  void add_page(const PageBuffer& page);

  // Page record number the next added page will get (in the planned layout while the count is
  // a planned one).
  std::int32_t next_page_record() const { return layout_.page_base + total_pages_ + 1; }
  std::int32_t total_pages() const { return total_pages_; }

  // Writes the chapter records and the trailer and puts the file in place; gives the book's
  // final layout. With an exact count all announced chapters must have been begun
  // (std::logic_error otherwise). The second form gives the trailer's identity only now, for a
  // writer whose chapter codes or title line were not known when it was made.
  BookLayout finish();
  BookLayout finish(BookIdentity identity);

 private:
  struct Chapter {
    DirectoryBuffer record;
    std::int32_t pages_before = 0;  // pages of the chapters before it
    std::int32_t pages = 0;
  };

  void settle_layout();

  BookIdentity identity_;
  BookLayout layout_;
  ChapterCount count_;
  std::unique_ptr<os::ReplaceFile> file_;
  std::vector<Chapter> chapters_;
  std::int32_t total_pages_ = 0;
};

// A whole book described in memory.
struct ChapterDescription {
  std::string title;
  std::string tag12;
  std::vector<PageBuffer> pages;
};

struct BookDescription {
  BookIdentity identity;
  std::vector<ChapterDescription> chapters;
  std::string leading_bytes;
};

BookLayout write_book(const std::filesystem::path& path, const BookDescription& book);

// ---------------------------------------------------------------------------------------------
// Companions

// An empty footnote file: total_pages records with stamp 0 and two blank lines.
void write_footnote_file(const std::filesystem::path& path, std::int32_t total_pages);

// One footnote: the record for the book page whose book_page_index is `page_index`.
struct FootnotePage {
  std::int32_t page_index = 0;
  std::array<unsigned char, 124> record{};  // a footnote record
};

// A footnote file of total_pages records: the given footnotes, every other record empty.
void write_footnote_file(const std::filesystem::path& path, std::int32_t total_pages,
                         std::span<const FootnotePage> footnotes);

// One comment page: the comment for the book page in page record `page_record`.
struct CommentPage {
  std::int32_t page_record = 0;
  float number = 1;                // non-zero: the page has a comment
  std::vector<std::string> lines;  // up to 18 lines
};

// A comment file of `record_count` page records (a book's page_base + total_pages covers all
// its pages): the given comment pages, every other record blank with number 0.
void write_comment_file(const std::filesystem::path& path, std::int32_t record_count,
                        std::span<const CommentPage> comments);

// A location file (.MRK, .HRK, index.hyp) holding exactly these records.
void write_location_file(const std::filesystem::path& path,
                         std::span<const records::LocationBuffer> records);
// Appends records to a location file, creating it when missing.
void append_location_records(const std::filesystem::path& path,
                             std::span<const records::LocationBuffer> records);
// All records of a location file; none when it does not exist.
std::vector<records::LocationBuffer> read_location_file(const std::filesystem::path& path);

}  // namespace records
