#pragma once
// Data packages on this platform are self-extracting archives: zip (also behind a program stub
// in front of it), LHA/LZH, tar (plain or compressed with gzip, bzip2 or xz) and 7z, unpacked
// with libarchive into the book directory.
//
// Entries are outside input, and an install makes regular files and folders only. An entry is
// refused (and nothing of it written) when its name is absolute, has a ".." part or a part
// too long for the file system to name, when it is anything but a file or a folder (a
// symbolic or hard link, a device, a FIFO, a socket), and when it would be written below
// something that is not a folder of its own (a link, a file) or in place of a folder. No part
// of an entry's name is followed as a link: the folders are opened one by one from the book
// directory's descriptor, each without following a link, and the file is made in the last of
// them. Every file is written under a temporary name and renamed into place when complete (a
// link of that name gives way to it; what the link points to is never touched), with the
// permission bits the archive gives it but for set-id bits and write access for others.
#include <filesystem>
#include <string>
#include <vector>

#include "os/copy_file.hpp"

namespace install {

struct UnpackResult {
  bool archive = false;              // the file is an archive of a kind named above
  std::vector<std::string> refused;  // the names of the entries refused, in archive order
  std::string damage;                // why unpacking stopped before the end; empty when it did not
};

// Unpacks the archive `file` into `directory`; `progress` is told the bytes written so far.
// A file that is no such archive gives archive = false and nothing is written.
UnpackResult unpack_archive(const std::filesystem::path& file,
                            const std::filesystem::path& directory,
                            const os::CopyProgress& progress = {});

}  // namespace install
