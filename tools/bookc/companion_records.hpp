#pragma once
// The records a source's targets and footnotes become in the companion files: what the
// compiler writes, and what "bookc --source" compares the records it reads with.
#include <cstdint>
#include <string_view>

#include "records/footnote_record.hpp"
#include "records/location_record.hpp"
#include "source_parser.hpp"

namespace bookc {

// The location record of a target in a book of `chapter_count` chapters whose page the
// compiled book holds in page record `page_record`: its name in upper case (blank for a
// numbered target), the book file, the chapter number and index, the page index and record,
// the line, the chapter scroll value (the chapter number) and maximum (the chapter count).
records::LocationBuffer target_location(const SourceTarget& target, std::string_view book_file,
                                        std::int32_t chapter_count, std::int32_t page_record);

// The footnote record of a footnote: its stamp and its two lines.
records::FootnoteBuffer footnote_record(const SourceFootnote& note);

}  // namespace bookc
