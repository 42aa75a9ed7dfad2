#pragma once
// Whole-file operations by name in a directory. Names are found without regard to letter case
// (see resolve); failures are os::Failure with the classic numbers.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace os {

// A regular file of that name (any letter case) exists in dir.
bool file_exists(const std::filesystem::path& dir, std::string_view name);

// Deletes the file; Failure 53 when there is none.
void remove_file(const std::filesystem::path& dir, std::string_view name);

// Renames `from` to `to` in dir: Failure 53 when `from` is missing, 58 when `to` exists,
// 64 when `to` is not a valid short name.
void rename_file(const std::filesystem::path& dir, std::string_view from, std::string_view to);

// Length of a file in bytes.
std::int64_t file_length(const std::filesystem::path& path);

// Bytes available to the user on the file system holding dir.
std::uint64_t free_space(const std::filesystem::path& dir);

// Deletes every regular file of dir matching the pattern; nothing happens when none matches.
void remove_matching(const std::filesystem::path& dir, std::string_view pattern);

}  // namespace os
