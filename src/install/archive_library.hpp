#pragma once
// The archive library, loaded when an install first unpacks a package rather than at every
// start: it brings a dozen libraries of its own (compression, XML, Unicode data), which the
// reader's screens and batch commands never need. Its functions are called through this table.
#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace install {

#define READER_ARCHIVE_FUNCTIONS(X)                                                        \
  X(archive_read_new) X(archive_read_free) X(archive_read_support_format_zip)             \
  X(archive_read_support_format_lha) X(archive_read_support_format_tar)                   \
  X(archive_read_support_format_7zip) X(archive_read_support_filter_gzip)                 \
  X(archive_read_support_filter_bzip2) X(archive_read_support_filter_xz)                  \
  X(archive_read_open_fd) X(archive_read_next_header) X(archive_read_data_block)          \
  X(archive_error_string) X(archive_entry_pathname) X(archive_entry_hardlink)             \
  X(archive_entry_filetype) X(archive_entry_perm)

struct ArchiveLibrary {
#define READER_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  READER_ARCHIVE_FUNCTIONS(READER_ARCHIVE_POINTER)
#undef READER_ARCHIVE_POINTER
};

// The library, loaded at the first call; nullptr when it cannot be, with `why` set to a message
// for the user that names the library and the reason.
const ArchiveLibrary* archive_library(std::string& why);

}  // namespace install
