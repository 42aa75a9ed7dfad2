#pragma once
// The mounted file systems, as far as the reader asks: where removable media (a CD, a USB
// stick) are mounted, so the install dialog can offer them as drives.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The mount points of a mount table (the text of /proc/self/mounts: one mount a line, the
// mount point its second field, with a blank, a tab, a line end or a backslash in it written
// as an octal escape such as \040) that lie below /media, /run/media or /mnt, each once, in
// sorted order. A line without a second field is passed over.
std::vector<std::filesystem::path> removable_media(std::string_view mount_table);

// The system's mount table; empty when it cannot be read.
std::string read_mount_table();

}  // namespace os
