#include "install/install_index.hpp"

#include "os/failure.hpp"
#include "text/numbers.hpp"

namespace install {

namespace {
constexpr int kPastEnd = 62;  // input past the end of the file
}  // namespace

InstallIndex::InstallIndex(const std::filesystem::path& file) : in_(file) {}

std::optional<InstallEntry> InstallIndex::next() {
  if (in_.eof()) return std::nullopt;
  InstallEntry e;
  try {
    e.install_command = in_.read_item();
    // Blank lines after the last entry read as one empty item.
    if (e.install_command.empty() && in_.eof()) return std::nullopt;
    e.package_file = in_.read_item();
    e.source_file = in_.read_item();
    e.entry_title = in_.read_item();
    e.install_kind = text::saturating_int(in_.read_number());
    e.target_name = in_.read_item();
    e.part_count = text::saturating_int(in_.read_number());
    e.needed_bytes = in_.read_number();
  } catch (const os::Failure& failure) {
    if (failure.number() == kPastEnd) return std::nullopt;
    throw;
  }
  return e;
}

}  // namespace install
