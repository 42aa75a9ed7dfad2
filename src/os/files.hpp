#pragma once
// Whole-file facts by path; failures are os::Failure with the classic numbers. Operations on
// the entries of the book directory by name are os::Directory's.
#include <cstdint>
#include <filesystem>

namespace os {

// Length of a file in bytes.
std::int64_t file_length(const std::filesystem::path& path);

// Bytes available to the user on the file system holding dir.
std::uint64_t free_space(const std::filesystem::path& dir);

}  // namespace os
