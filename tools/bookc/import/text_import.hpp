#pragma once
// bookc --import text: plain UTF-8 text files made into a book. Each file is a numbered chapter,
// or, where it holds form feeds, each part of it between them that holds any text; a chapter's
// title is its first line that is not blank (cut to 54 characters), or the file's name for a
// file without text. The lines are sorted as LineSorter tells: paragraphs are filled to 60
// columns by the parser, as a source's paragraphs are; indented lines are kept as they are (cut
// with a continuation mark where longer than a line), and characters outside code page 850
// become "?". The lines go through the same parser and compiler as a source file.
#include <filesystem>
#include <string>
#include <vector>

#include "compiler.hpp"

namespace bookc {

struct TextImport {
  std::vector<std::filesystem::path> files;
  std::string book;   // the book file, DATA.xxx or READxxxx.EXE
  std::string title;  // UTF-8
};

// Writes the book into options.output_dir; nothing is written on an error, and every error is
// listed as "file:line: message".
CompileResult import_text(const TextImport& import, CompileOptions options);

}  // namespace bookc
