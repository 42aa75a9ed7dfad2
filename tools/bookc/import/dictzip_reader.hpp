#pragma once
// The data file of a dictd dictionary: NAME.dict, the entries' texts one after the other, or
// NAME.dict.dz, the same compressed by dictzip (a gzip file whose chunks can be inflated one by
// one). The importer reads the entries in the book's order, which is seldom the file's, so a
// compressed file is inflated once, from front to back, into an unnamed temporary file, and
// every entry is read from there as from a plain file: the memory taken does not grow with the
// dictionary, whatever the order of its entries. A plain file is read where it is.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "os/posix_file.hpp"
#include "source_parser.hpp"

namespace bookc {

class DictData {
 public:
  // Opens the data file; nothing, after reporting why as "file: message", when it cannot be
  // read, or when compressed data is damaged or cut short. A file whose name ends in ".dz" or
  // ".gz" must be a gzip file; another is read as it is unless it begins like one.
  static std::unique_ptr<DictData> open(const std::filesystem::path& path,
                                        Diagnostics& diagnostics);

  DictData(os::FileDescriptor file, std::uint64_t size, bool compressed)
      : file_(std::move(file)), size_(size), compressed_(compressed) {}

  // The bytes of the uncompressed data.
  std::uint64_t size() const { return size_; }
  bool compressed() const { return compressed_; }

  // Reads entries, on one thread; several readers may read the same data at once.
  class Reader {
   public:
    explicit Reader(const DictData& data) : data_(data) {}
    // Reads bytes [offset, offset + length), which lie inside size(), into `out`; false with
    // the system's reason in `why` when the read fails.
    bool read(std::uint64_t offset, std::uint64_t length, std::string& out, std::string& why);

   private:
    const DictData& data_;
    // The last block read: entries that follow each other in the file come from one read.
    std::string window_;
    std::uint64_t window_start_ = 0;
  };

 private:
  os::FileDescriptor file_;
  std::uint64_t size_;
  bool compressed_;
};

}  // namespace bookc
