#pragma once
// bookc --import dictd: a dictd dictionary (NAME.index and NAME.dict or NAME.dict.dz) made into
// a book. The index is read into memory (headwords, offsets, lengths); the entries' texts are
// read one at a time as the book is made, in its order, and turned into book source lines that
// go through the same parser and compiler as a source file.
//
// The book: the title from the 00-database-short entry (cut to 46 characters), the other
// 00-database-* entries in an information chapter (IN), then a chapter for each initial letter
// that has headwords (Aa, Bb ... Zz) and one for the headwords that begin with anything else
// (##), in that order. In a chapter the headwords are sorted as dictd sorts them (letters,
// digits and blanks, without regard to case or accents); each entry begins on a line of its
// own, after an empty line. An entry listed under several headwords is written once, under the
// first of them; the others get a line of their own that links to it. Every headword is a
// named target at its entry (the first entry, where several share a name once upper-cased, as
// the reader looks names up), unless the name cannot be one (longer than 64 characters, or
// holding "]"); a cross-reference "{word}" to one becomes a named link.
#include <filesystem>
#include <string>
#include <vector>

#include "compiler.hpp"

namespace bookc {

struct DictdImport {
  std::filesystem::path index;
  std::filesystem::path data;
  std::string book;   // the book file; empty: DATA. and the first three letters of NAME
  std::string title;  // UTF-8; empty: from the 00-database-short entry, or NAME
};

// The files the command line names: NAME or NAME.index (NAME.index with NAME.dict.dz, or
// NAME.dict when there is no .dz), or the index and the data file (in either order). False,
// with the reason, for anything else.
bool find_dictd_files(const std::vector<std::string>& operands, DictdImport& import,
                      std::string& problem);

// Writes the book into options.output_dir; nothing is written when the index, the data or the
// options have an error, and every error is listed as "file:line: message".
CompileResult import_dictd(const DictdImport& import, CompileOptions options);

}  // namespace bookc
