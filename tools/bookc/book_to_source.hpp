#pragma once
// "bookc --source": the book source of a book file, for authors who hold a book and want to
// edit it. Compiling the source again gives the book back byte for byte (what it cannot give
// back is told as notes) together with what its companion files hold: the comments of BASE.CMT,
// the footnotes of BASE.FOT, the hyperflags of BASE.HRK and the records of index.hyp that point
// into the book. Pages whose lines the paragraph filling gives back are written as paragraphs;
// the others as verbatim blocks. Link and comment flags come back as their link forms, and
// characters that no other form holds as {&code}.
//
// The source is made a page at a time and given out as it is made, so a book of any size takes
// the same memory: the pages and the comment and footnote records are read in blocks, and each
// page's source is compiled again right away by a parser that follows the whole source, its
// page and what it binds to the page compared with the book's.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bookc {

class StubOutput;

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
// throws it away (a file written through os::ReplaceFile is then not committed). The program
// part of a READxxxx.EXE book goes to `stub`, which the source's @stub line names; without
// one it is not carried (a note says so).
BookToSource book_to_source(const std::filesystem::path& book,
                            const std::function<void(std::string_view)>& write,
                            StubOutput* stub = nullptr);

// The same with the source in the result's `source`.
BookToSource book_to_source(const std::filesystem::path& book);

}  // namespace bookc
