#pragma once
// The companion files of a book as "bookc --source" reads them, page by page: the main comment
// file (BASE.CMT), the footnote file (BASE.FOT), and the targets that point into the book, the
// hyperflags of BASE.HRK and the records of index.hyp that name it. They are found as the
// reader finds them (any letter case) and read through the record layer the reader reads them
// with.
//
// Comment and footnote records are read in blocks as the pages ask for them. The targets are
// sorted by the page and line they point to before the first page is made: a compact entry for
// each (its place and its record's number), the record itself read again when its page comes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/book_records.hpp"
#include "records/footnote_record.hpp"
#include "records/location_record.hpp"
#include "source_notes.hpp"

namespace bookc {

class RecordBlocks;

class BookCompanions {
 public:
  // The companions of book `book_file` (as its trailer names it) in `dir`.
  BookCompanions(const std::filesystem::path& dir, std::string_view book_file, SourceNotes& notes);
  ~BookCompanions();
  BookCompanions(const BookCompanions&) = delete;
  BookCompanions& operator=(const BookCompanions&) = delete;

  bool has_comment_file() const { return comments_ != nullptr; }
  bool has_footnote_file() const { return footnotes_ != nullptr; }

  // The comment record of page record m (blank where the file holds none).
  records::PageBuffer comment(std::int64_t page_record);
  // The footnote record of the page whose book_page_index is n (blank where there is none).
  records::FootnoteBuffer footnote(std::int64_t page_index);

  // A target that points into a page.
  struct Target {
    std::string name;         // code page 850, trimmed; empty for a numbered target
    std::int32_t number = 0;  // the index.hyp record; 0 for a named target
    int line = 0;             // 1 to 18
    records::LocationBuffer record{};
    std::string where;  // "GDE.HRK record 3", for notes
  };
  // The targets that point to lines of page record m, in line order: those a source can hold
  // (the others were told as notes when the files were read).
  std::vector<Target> targets_on(std::int64_t page_record);
  // Tells of the targets that pointed to no page the book's chapters hold: none of them was
  // asked for by targets_on.
  void note_unplaced();

 private:
  struct Entry {
    std::int32_t page_record;
    std::int32_t line;
    std::int64_t record_number;
    bool numbered;
    bool placed = false;
  };
  void read_flags(const std::filesystem::path& path, const std::string& file);
  void read_index(const std::filesystem::path& path);
  void drop_repeated_names();
  records::LocationBuffer record_of(const Entry& entry) const;
  std::string where(const Entry& entry) const;

  std::string book_file_;
  SourceNotes& notes_;
  std::unique_ptr<RecordBlocks> comments_;
  std::unique_ptr<RecordBlocks> footnotes_;
  std::unique_ptr<os::RecordFile> flags_, index_;
  std::string flags_name_;
  std::vector<Entry> entries_;  // by page record, line, then file order
};

}  // namespace bookc
