#pragma once
// "bookc --source": the book source of a book file, for authors who hold a book and want to
// edit it. Compiling the source again gives a book with the same chapters, codes, titles, title
// line and page lines. Pages whose lines the paragraph filling gives back are written as
// paragraphs; the others as verbatim blocks. Link and comment flags come back as their link
// forms, and characters that no other form holds as {&code}.
//
// The source is made a page at a time and given out as it is made, so a book of any size takes
// the same memory: the pages are read in blocks, and each page's source is compiled again right
// away by a parser that follows the whole source, its pages compared with the book's.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bookc {

struct BookToSource {
  bool ok = false;
  std::string source;               // UTF-8; only from the form without a writer
  std::vector<std::string> errors;  // why no source could be made
  std::vector<std::string> notes;   // what the source leaves out beside the book, and why
  int pages = 0;
  int verbatim_pages = 0;
};

// Reads the book file (it must pass the reader's book test) and makes its source, handing it
// to `write` in pieces. When the result is not ok, what was written is no source: the caller
// throws it away (a file written through os::ReplaceFile is then not committed).
BookToSource book_to_source(const std::filesystem::path& book,
                            const std::function<void(std::string_view)>& write);

// The same with the source in the result's `source`.
BookToSource book_to_source(const std::filesystem::path& book);

}  // namespace bookc
