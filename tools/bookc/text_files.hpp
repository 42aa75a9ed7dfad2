#pragma once
// Text files that lie beside the books (figure files, information files): written by hand in
// UTF-8, stored in code page 850 with CR LF line ends.
#include <filesystem>

#include "source_parser.hpp"

namespace bookc {

// Converts `source` into output_dir under the same name. Nothing is written on an error.
bool convert_text_file(const std::filesystem::path& source, const std::filesystem::path& output_dir,
                       bool replace_unknown, Diagnostics& diagnostics);

}  // namespace bookc
