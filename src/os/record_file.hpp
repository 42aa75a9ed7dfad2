#pragma once
// A file read and written by fixed-length records, numbered from 1: record n holds the bytes
// from (n - 1) * record_length on. There is no header; the record count is the file length
// divided by the record length. Reading beyond the end gives zeros, so a damaged file whose
// record numbers point outside it reads as blank records; writing beyond the end extends the
// file and the gap reads as zeros.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "os/file_identity.hpp"
#include "os/posix_file.hpp"

namespace os {

class RecordFile {
 public:
  enum class Access { read, read_write };

  // Access::read opens an existing file read-only (Failure 53 when missing); read_write opens
  // it for reading and writing and creates it when missing (Failure 64 for a name that is not
  // a valid short name). A record length of 0 is Failure 5. Only regular files are opened, and
  // read_write never through a symbolic link: anything else is Failure 75 (see
  // os::open_file).
  RecordFile(const std::filesystem::path& path, std::size_t record_length, Access access);

  // Opens the file as the constructor does and holds an exclusive advisory lock on it until
  // it is closed (os::lock_exclusive), waiting while another reader of the directory has it.
  // Readers that add to a file or rewrite it take this lock first, so one never writes over
  // or drops what the other wrote. A file put in place of the locked one (a rewrite renames
  // its new file over the name) or deleted while this one waited is not the one the name
  // stands for any more: the file the name then gives is opened and locked instead (for
  // read_write a missing one is created again, for read it is Failure 53).
  static RecordFile locked(const std::filesystem::path& path, std::size_t record_length,
                           Access access);

  RecordFile(RecordFile&&) noexcept = default;
  RecordFile& operator=(RecordFile&&) noexcept = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() = default;

  std::size_t record_length() const { return record_length_; }
  std::int64_t length() const;
  // What tells this file from another or from itself changed (fstat of the open file).
  FileIdentity identity() const;
  // The identity the file had when it was opened (no further fstat): for a file only read
  // while a change of it is looked for elsewhere, such as a book.
  const FileIdentity& identity_when_opened() const { return opened_; }
  std::int64_t record_count() const;

  // Reads the first out.size() bytes of record n (out may not be longer than a record); what
  // lies beyond the end of the file reads as zeros. n < 1 is Failure 63.
  void read(std::int64_t n, std::span<unsigned char> out) const;

  // Reads records n, n + 1, ... into out, whose size is a whole number of records, in one
  // read; what lies beyond the end of the file reads as zeros. n < 1 is Failure 63, an out of
  // another size Failure 5.
  void read_run(std::int64_t n, std::span<unsigned char> out) const;

  // Reads whole records from record n on into out (a whole number of records long; Failure 5
  // otherwise), as many as fit and as the file holds: gives how many were read, fewer than
  // out holds only at the end of the file (0 there). A damaged tail shorter than a record is
  // never read as one. n < 1 is Failure 63.
  std::size_t read_records(std::int64_t n, std::span<unsigned char> out) const;

  // Writes in.size() bytes at the start of record n (not more than a record). A file opened
  // with Access::read gives Failure 54.
  void write(std::int64_t n, std::span<const unsigned char> in);

  // Makes what was written lasting (fsync): it is on the disk when sync() returns.
  void sync();

  // Closes the file and reports a failure that only shows then; later use is Failure 52.
  void close();
  bool is_open() const { return fd_.is_open(); }

 private:
  off_t offset_of(std::int64_t n, std::size_t size) const;
  int fd() const;

  FileDescriptor fd_;
  FileIdentity opened_;
  std::size_t record_length_;
  Access access_;
};

}  // namespace os
