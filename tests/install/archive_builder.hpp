#pragma once
// Archives for the install tests, made with libarchive in memory: zip (optionally behind a
// program stub, as a self-extracting package is) and tar. Besides files an entry may be a
// symbolic link, a hard link to an earlier entry, a folder or a special file (tar only).
#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace install_test {

struct ArchiveEntry {
  std::string name;
  std::string data;         // a file's content
  std::string link_target;  // when not empty: a symbolic link to this
  std::string hard_link{};  // when not empty: a hard link to the entry of this name
  unsigned type = 0;        // when not 0: an entry of this type (AE_IFDIR, AE_IFIFO, AE_IFCHR)
};

enum class ArchiveFormat { zip, tar };

inline std::string make_archive(ArchiveFormat format, const std::vector<ArchiveEntry>& entries,
                                const std::string& stub = {}) {
  std::size_t room = 1 << 16;
  for (const ArchiveEntry& e : entries) room += e.data.size() + e.name.size() + 1024;
  std::string buffer(room, '\0');
  std::size_t used = 0;
  archive* a = archive_write_new();
  if (format == ArchiveFormat::zip)
    archive_write_set_format_zip(a);
  else
    archive_write_set_format_pax_restricted(a);
  if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a));
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    if (e.type != 0) {
      archive_entry_set_filetype(entry, e.type);
      if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, 0x0105);  // as /dev/tty
    } else if (!e.hard_link.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, e.hard_link.c_str());
      archive_entry_set_size(entry, 0);
    } else if (e.link_target.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.link_target.c_str());
    }
    archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
    if (archive_write_header(a, entry) != ARCHIVE_OK)
      throw std::runtime_error(archive_error_string(a));
    if (!e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return stub + buffer.substr(0, used);
}

// A few kilobytes that stand for the program a self-extracting package starts with.
inline std::string program_stub() {
  std::string stub = "MZ";
  stub.resize(4096, '\x90');
  return stub;
}

}  // namespace install_test
