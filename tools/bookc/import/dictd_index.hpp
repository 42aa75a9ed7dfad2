#pragma once
// The index of a dictd dictionary (NAME.index): one entry a line, the headword, the offset and
// the length of its text in the data file, tab-separated, the numbers in dictd's base-64 digits;
// some dictionaries add the headword as first written in a fourth field.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "source_parser.hpp"

namespace bookc {

struct IndexEntry {
  std::string headword;  // the bytes of the first field
  std::string original;  // the fourth field, when the line has one
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  int line = 0;  // in the index file, from 1
};

// A number in dictd's base-64 digits: A-Z, a-z, 0-9, "+" and "/" are 0 to 63, the most
// significant digit first. Nothing for an empty text, another character or more than 10 digits
// (60 bits, far past any dictionary).
std::optional<std::uint64_t> base64_number(std::string_view digits);

// The name of a 00-database-* entry (also spelled 00database*), the dictionary's own data,
// without that prefix, in small letters and digits alone: "short", "info", "utf8",
// "dictfmt1130"; nothing for another headword.
std::optional<std::string> metadata_name(std::string_view headword);

// Reads the index; a damaged line is reported as "file:line: message" and left out, blank lines
// are passed over. False when the file cannot be read.
bool read_dictd_index(const std::filesystem::path& path, std::vector<IndexEntry>& entries,
                      Diagnostics& diagnostics);

}  // namespace bookc
