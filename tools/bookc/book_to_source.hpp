#pragma once
// "bookc --source": the book source of a book file, for authors who hold a book and want to
// edit it. Compiling the source again gives a book with the same chapters, codes, titles, title
// line and page lines. Pages whose lines the paragraph filling gives back are written as
// paragraphs; the others as verbatim blocks. Link and comment flags come back as their link
// forms, and characters that no other form holds as {&code}.
#include <filesystem>
#include <string>
#include <vector>

namespace bookc {

struct BookToSource {
  bool ok = false;
  std::string source;               // UTF-8
  std::vector<std::string> errors;  // why no source could be made
  int pages = 0;
  int verbatim_pages = 0;
};

// Reads the book file (it must pass the reader's book test) and makes its source. The source
// is compiled once more in memory and compared with the book before it is given out.
BookToSource book_to_source(const std::filesystem::path& book);

}  // namespace bookc
