#pragma once
// The source of one book page, for "bookc --source": its stored lines as source lines (flags as
// their link forms, braces doubled, characters no other form holds as {&code}), written as
// paragraphs where the compiler's filling gives exactly these lines back and as a verbatim block
// otherwise.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "records/book_records.hpp"

namespace bookc {

// The 18 lines of a page as stored, 60 bytes each: views into the page's bytes.
using PageLines = std::array<std::string_view, records::lines_per_page>;
PageLines page_lines(records::PageRecordBytes page);

// The lines up to the last that is not blank.
std::size_t content_lines(const PageLines& lines);

// Text of a directive's argument (a title, a code) in UTF-8: characters only, no link forms
// there. False when a byte has no character that gives it back.
bool plain_text(std::string_view cp850, std::string& out);

// Appends one stored line as a source line: trailing blanks dropped, a leading "@" doubled.
void append_source_line(std::string& out, std::string_view line);

// False for pages whose first n lines the paragraph filling cannot give back, by quick tests
// of the lines alone: a blank line at the top or two in a row (the filling leaves out the one
// and joins the other), a line that ends before the first word of the next line of its
// paragraph would have fitted on it (tables, lists of short lines). True tells no more than that
// the page may be prose: compiling its paragraphs decides.
bool could_be_prose(const PageLines& lines, std::size_t n);

// Directives that go before a line of the page (@target lines, each ended by "\n"), the
// line counted from 1; in line order.
struct LineDirective {
  int line = 0;
  std::string text;
};

// Appends the first n lines (n from content_lines) as paragraphs: one source line for each,
// blank lines as they are, the directives before their lines. They give the page back only
// where the filling gives these lines back, which only compiling them tells.
void append_paragraphs(std::string& out, const PageLines& lines, std::size_t n,
                       std::span<const LineDirective> before = {});
// Whether paragraphs can put the directives before their lines: each before one of the first
// n lines that is not blank (a directive binds to the next line that holds text there).
bool fits_paragraphs(const PageLines& lines, std::size_t n, std::span<const LineDirective> before);
// Appends the first n lines as a verbatim block (one blank line for a blank page), closed
// before a line that has directives and opened again after them.
void append_verbatim(std::string& out, const PageLines& lines, std::size_t n,
                     std::span<const LineDirective> before = {});

// The lines of a @comment or @footnote block whose first line is `head` ("@comment 7"):
// paragraphs, or the lines as typed after "verbatim".
void append_block(std::string& out, std::string_view head, const PageLines& lines, std::size_t n,
                  bool verbatim);

}  // namespace bookc
