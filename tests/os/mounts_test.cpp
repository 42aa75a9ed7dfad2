/*
 * Feeds mount table texts to the function that picks out removable media and compares the
 * resulting paths, order included. No real mounts are read, so the results do not depend on the
 * machine.
 */
#include "os/mounts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mounts_test {

namespace {

TEST(Mounts, RemovableMediaOfAMountTable) {
  struct Case {
    const char* table;
    std::vector<std::string> media;
  };
  // The doubled backslashes are C++ escapes: the parser sees \040, octal for a blank, and \134,
  // octal for a backslash. The second table lists /mnt/usb twice and ends without a newline. Empty
  // or malformed lines yield nothing.
  const Case cases[] = {
      {"/dev/sda1 / ext4 rw 0 0\n/dev/sr0 /media/cdrom iso9660 ro 0 0\n", {"/media/cdrom"}},
      // Escaped blanks, sorted, each once; the roots themselves and look-alikes are not media.
      {"/dev/sdb1 /run/media/ann/MY\\040STICK vfat rw 0 0\n"
       "/dev/sdc1 /mnt/usb vfat rw 0 0\n"
       "tmpfs /media tmpfs rw 0 0\n"
       "/dev/sdd1 /mnt2/x ext4 rw 0 0\n"
       "/dev/sdc1 /mnt/usb vfat rw 0 0\n"
       "/dev/sde1 /media/a\\134b ext4 rw 0 0",
       {"/media/a\\b", "/mnt/usb", "/run/media/ann/MY STICK"}},
      {"", {}},
      {"broken-line-without-fields\n\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const auto& p : os::removable_media(c.table)) got.push_back(p.string());
    EXPECT_EQ(got, c.media) << c.table;
  }
}

}  // namespace

}  // namespace mounts_test
