#pragma once
// Running a batch command against a book directory: the output on a file descriptor (stdout),
// the messages on an error stream, and grep's exit status: 0 when something was found (for
// --dump and --list, when they succeeded), 1 when nothing matched, 2 after any error. The book
// directory is only read.
#include <filesystem>
#include <iosfwd>

#include "batch/batch_command.hpp"

namespace batch {

inline constexpr int found_status = 0;
inline constexpr int nothing_found_status = 1;
inline constexpr int error_status = 2;

struct RunSettings {
  int output_fd = 1;
  unsigned threads = 0;  // 0: every processor the process may use
};

int run(const Command& command, const std::filesystem::path& book_directory, std::ostream& err,
        const RunSettings& settings = {});

}  // namespace batch
