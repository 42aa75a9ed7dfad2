#pragma once
// The source of one page of a book for "bookc --source", with what the companion files hold
// for it: its tag and page directives, its comment (@comment) and footnote (@footnote) blocks,
// its lines as paragraphs or verbatim blocks, and the targets that point to its lines (@target)
// before them. The source is compiled again as it is made and must give the page's record back
// byte for byte, and its comment, footnote and targets as the companions hold them; paragraphs
// that do not are written again as verbatim lines.
#include <cstdint>
#include <string>
#include <vector>

#include "book_companions.hpp"
#include "records/book_records.hpp"
#include "source_notes.hpp"
#include "source_parser.hpp"
#include "stored_fields.hpp"

namespace bookc {

// Where a page is, in the book and in the book its source compiles to.
struct PagePlace {
  std::int32_t chapter = 0;          // the chapter's position in the chapter list, from 0
  std::int32_t index = 0;            // the page's within the chapter, from 0
  std::int32_t page_count = 0;       // the chapter's
  std::int64_t position = 1;         // the page's place in the book, from 1
  std::int64_t page_record = 0;      // in the book file
  std::int64_t page_index = 0;       // page_record - page_base: its footnote record
  std::int32_t compiled_record = 0;  // in the compiled book
  std::string label;                 // the chapter's, for messages
};

// What the book's targets are compared with: the records a compile writes for them.
struct TargetBook {
  std::string file_name;
  std::int32_t chapter_count = 0;
};

class PageMaker {
 public:
  PageMaker(PageProbe& probe, BookCompanions& companions, const PageDefaults& defaults,
            TargetBook book, SourceNotes& notes)
      : probe_(probe),
        companions_(companions),
        defaults_(defaults),
        book_(std::move(book)),
        notes_(notes) {}

  struct Made {
    std::string text;  // the page's source, its lines each ended by "\n"
    bool verbatim = false;
    std::vector<std::string> errors;  // why no source gives the page back
  };
  // The source of the page `bytes` at `place`, which begins at line `first_line` of the source.
  Made make(records::PageRecordBytes bytes, const PagePlace& place, int first_line);

 private:
  PageProbe& probe_;
  BookCompanions& companions_;
  const PageDefaults& defaults_;
  TargetBook book_;
  SourceNotes& notes_;
};

}  // namespace bookc
