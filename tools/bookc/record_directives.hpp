#pragma once
// The directives "bookc --source" writes for the bytes of a book's records beside its text
// (see stored_fields.hpp): those of the header for the trailer and for what every page holds,
// and those of a chapter for its record.
#include <optional>
#include <string>
#include <string_view>

#include "records/book_records.hpp"
#include "stored_fields.hpp"

namespace bookc {

// The header lines that set what every page holds, taken from the book's first page (its
// number field 0 needs none, 1 gives "position"), and what they make a page start as.
struct PageDefaultLines {
  std::string lines;
  PageDefaults defaults;
};
PageDefaultLines page_default_lines(records::PageRecordBytes first_page);

// The lines that set a page's number and chart fields where they differ from the defaults.
std::string page_field_lines(records::PageRecordBytes page, const PageDefaults& defaults,
                             std::int64_t position);

// The lines after @chapter that give a chapter record's tag and its other bytes (its title
// being `title`, as @chapter gives it).
std::string chapter_field_lines(const records::DirectoryBuffer& record, std::string_view title);

// The header lines for the trailer: @chaptercodes where the codes are not stored in the order
// of the chapters (`in_order`), @reserved for its reserved text. Nothing when the codes cannot
// be written.
std::optional<std::string> trailer_lines(const records::ConstTrailerRecord& trailer,
                                         std::string_view in_order);

}  // namespace bookc
