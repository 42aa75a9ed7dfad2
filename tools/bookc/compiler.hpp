#pragma once
// Compiling a book source into a book file and its companions.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "source_parser.hpp"

namespace bookc {

struct CompileOptions {
  std::filesystem::path source;
  std::filesystem::path output_dir = ".";
  bool replace_unknown = false;  // "?" for characters outside code page 850
  bool footnotes = false;        // write an empty footnote file (as @footnotes does)
  bool comments = false;         // write the comment file even when the source has no comment
};

struct CompileResult {
  bool ok = false;
  std::vector<std::string> errors;  // "file:line: message" lines
  std::string book_file;            // the book's name, e.g. DATA.GDE
  std::int32_t chapter_count = 0;
  std::int32_t total_pages = 0;
  std::int32_t page_base = 0;
  std::vector<std::string> written;  // names of the files written, the book last
};

// Parses the source and, when it holds no error, writes the book and its companions into the
// output directory: the book file; BASE.HRK for named targets; index.hyp for numbered targets
// (merged with the records other books keep there); BASE.CMT for comments (or on request);
// BASE.FOT for footnotes (or on request); the files of its @figure blocks; master.crt for its
// @chart blocks (merged with the charts of other books). Nothing is written when the source has
// an error.
//
// The pages go into the book's temporary file as the parser makes them, so the memory taken
// does not grow with the book; the companions are written once the source is read, and the
// book is put in place last.
CompileResult compile_book(const CompileOptions& options);

// A source that the caller makes line by line, as an importer turns the files of another kind
// of book into book source: `produce` hands each line to the parser (SourceParser::line, with
// the line number its messages are to name) and reports the problems of its own input into
// `diagnostics`. `options.source` names the source in the parser's messages, and
// `planned_chapters` is the number of chapters the lines will begin, when known. The lines go
// through the same parser and the same writing of the book and its companions as a source
// file, and an error from either side writes nothing.
using SourceProducer = std::function<void(SourceParser& parser, Diagnostics& diagnostics)>;
CompileResult compile_produced_source(const CompileOptions& options,
                                      std::optional<std::int32_t> planned_chapters,
                                      const SourceProducer& produce);

}  // namespace bookc
