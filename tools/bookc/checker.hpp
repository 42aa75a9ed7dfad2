#pragma once
// "bookc --check": tests files the way the reader's discovery does and describes each book.
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace bookc {

// Checks each argument: a file is tested as a book; a directory has each of its DATA.* and
// READ*.EXE files (READER.EXE aside) tested. For a book the report gives its title, title line,
// chapter list and page counts; for another file, why it is not a book. Texts are written as
// UTF-8. Gives 0 when every file checked is a book (and at least one was checked), 1 otherwise.
int check_books(std::span<const std::string> arguments, std::ostream& out);

// The report for one file; gives whether it is a book.
bool check_one(const std::filesystem::path& path, std::ostream& out);

}  // namespace bookc
