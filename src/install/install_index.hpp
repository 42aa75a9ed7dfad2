#pragma once
// The install index "BOOK1.IND" of a data disk: install entries of eight items each, read in
// order with the reader's sequential text input (items apart by commas or line ends, quoted
// or unquoted).
#include <filesystem>
#include <optional>
#include <string>

#include "os/text_file.hpp"

namespace install {

struct InstallEntry {
  std::string install_command;  // kinds 1 and 4: the program and its arguments
  std::string package_file;     // kind 6: the copied package; kind 3: names the program made
  std::string source_file;      // on the data disk, from its root ("\" separates folders)
  std::string entry_title;      // shown in the install list, and how the entry is found again
  int install_kind = 0;         // 1 to 6
  std::string target_name;      // kind 5: the final name; kind 6: the program's, ending in "."
  int part_count = 0;           // pieces of a split package (kinds 3, 4, 5)
  double needed_bytes = 0;      // disk space the book needs; 0 when not given
};

class InstallIndex {
 public:
  // Failure 53 when the file is not there.
  explicit InstallIndex(const std::filesystem::path& file);

  // The next entry; nothing at the end of the file. What is left after the last whole entry
  // (blank lines, or an entry the end of the file cuts short) is not an entry.
  std::optional<InstallEntry> next();

 private:
  os::TextInput in_;
};

}  // namespace install
