#pragma once
// Where the areas of a book file lie, beside where the compiler puts them for a source: what
// "bookc --source" does not carry (another layout, bytes that no record uses, the padding of
// the trailer's texts) is told as notes. The reader follows the record numbers a book stores
// and reads none of these bytes, so a book that differs here reads the same after a recompile;
// it is only not the same file.
#include <cstdint>
#include <span>
#include <vector>

#include "records/book_records.hpp"
#include "records/book_writer.hpp"
#include "source_notes.hpp"

namespace bookc {

// A chapter record's page numbers as stored.
struct ChapterPlace {
  std::int32_t first_page_before = 0, last_page = 0, page_count = 0;
};

// The bytes in front of the chapter records: the whole page records before the one that holds
// directory record chapter_base (a READxxxx.EXE book's program part, which @stub carries).
std::uint64_t leading_bytes(const records::ConstTrailerRecord& trailer);

// Notes what a recompile lays out otherwise than `file` (its trailer `trailer`, the chapter
// records `chapters` and their places): the chapter and page bases, where each chapter's pages
// and the trailer lie, the directory records no chapter uses, the long at 78 of the chapter
// records, and the trailer's bytes (its reserved long at 82, the padding of its texts). The
// layout is the compiler's for these chapters behind `leading` bytes.
void note_layout(const records::BookFile& file, const records::ConstTrailerRecord& trailer,
                 std::span<const records::DirectoryBuffer> chapters,
                 std::span<const ChapterPlace> places, const records::BookLayout& layout,
                 SourceNotes& notes);

}  // namespace bookc
