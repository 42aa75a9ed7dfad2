/*
 * Gathers the lettered directories a user can install from and keeps one of them chosen.
 * list_drives() builds the list and DriveChooser takes it over in offer(). Keys, typed letters and
 * new lists all end in choose(), which sets the index and the caption together.
 */
#include "install/drive_list.hpp"

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "forms/keys.hpp"
#include "os/failure.hpp"

namespace install {
namespace {

constexpr int kDiskNotReady = 71;

char upper_letter(int c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
  return 0;
}

bool taken(const std::vector<Drive>& drives, char letter) {
  return std::any_of(drives.begin(), drives.end(),
                     [&](const Drive& d) { return d.letter == letter; });
}

bool has_directory(const std::vector<Drive>& drives, const std::filesystem::path& dir) {
  std::filesystem::path normal = dir.lexically_normal();
  return std::any_of(drives.begin(), drives.end(),
                     [&](const Drive& d) { return d.directory.lexically_normal() == normal; });
}

}  // namespace

std::vector<Drive> list_drives(const std::filesystem::path& book_directory,
                               std::string_view setting,
                               const std::vector<std::filesystem::path>& media) {
  std::vector<Drive> drives{{'C', book_directory}};
  while (!setting.empty()) {
    std::size_t end = std::min(setting.find(':'), setting.size());
    std::string_view item = setting.substr(0, end);
    // The last entry has no colon after it, so the length is capped: for "A=/x" `end` is 4, and 4
    // characters are removed rather than 5.
    setting.remove_prefix(std::min(end + 1, setting.size()));
    char letter = item.size() > 2 && item[1] == '=' ? upper_letter(item[0]) : 0;
    if (letter != 0 && !taken(drives, letter))
      drives.push_back({letter, std::filesystem::path(item.substr(2))});
  }
  char next = 'D';
  for (const std::filesystem::path& medium : media) {
    if (has_directory(drives, medium)) continue;
    while (next <= 'Z' && taken(drives, next)) ++next;
    // Letters have run out at Z, and the media still left are not offered.
    if (next > 'Z') break;
    drives.push_back({next, medium});
  }
  std::sort(drives.begin(), drives.end(),
            [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  return drives;
}

std::string drive_caption(const Drive& drive) {
  return std::string(1, drive.letter) + ": " + drive.directory.string();
}

void check_ready(const Drive& drive) {
  std::error_code ec;
  // With the error code a missing directory gives failure 71 here instead of a filesystem
  // exception.
  if (!std::filesystem::is_directory(drive.directory, ec) ||
      ::access(drive.directory.c_str(), R_OK | X_OK) != 0)
    throw os::Failure(kDiskNotReady);
}

DriveChooser::DriveChooser(std::string name, int left_, int top_, int width_, int height_)
    : forms::DriveList(std::move(name), left_, top_, width_, height_) {
  offer({});
}

void DriveChooser::offer(std::vector<Drive> drives) {
  // The constructor's call comes with drives_ still empty, when chosen() would have no element to
  // return.
  char letter = drives_.empty() ? 'C' : chosen().letter;
  drives_ = std::move(drives);
  // chosen() and the clamp in choose() both rely on at least one drive being there.
  if (drives_.empty()) drives_.push_back({'C', {}});
  chosen_ = 0;
  if (!choose_letter(letter)) choose_letter('C');
  // Covers a list with neither the old letter nor C: the first drive is chosen and the caption
  // still gets set.
  choose(chosen_);
}

void DriveChooser::choose(int index) {
  // Steps past either end stay there: with three drives, Down on the last asks for 3 and gets 2.
  chosen_ = std::clamp(index, 0, static_cast<int>(drives_.size()) - 1);
  drive = drive_caption(chosen());
}

bool DriveChooser::choose_letter(int letter) {
  char wanted = upper_letter(letter);
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    if (wanted != 0 && drives_[i].letter == wanted) {
      choose(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

bool DriveChooser::default_key_down(forms::Ui&, int code, int) {
  int last = static_cast<int>(drives_.size()) - 1;
  switch (code) {
    case forms::key::down:
    case forms::key::right:
      choose(chosen_ + 1);
      return true;
    case forms::key::up:
    case forms::key::left:
      choose(chosen_ - 1);
      return true;
    case forms::key::page_down:
    case forms::key::end:
      choose(last);
      return true;
    case forms::key::page_up:
    case forms::key::home:
      choose(0);
      return true;
    default:
      return false;
  }
}

bool DriveChooser::default_key_press(forms::Ui&, int ch) {
  return choose_letter(ch);
}

}  // namespace install
