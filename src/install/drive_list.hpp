#pragma once
// The drives the install dialog offers. A drive is a letter standing for a directory: "C:" is
// always the book directory; further letters come from the READER_DRIVES setting
// ("A=/media/cdrom:D=/srv/books") and, after those, from the removable media mounted on the
// machine, each on the next free letter from D on. A data disk's root is its drive's
// directory.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control.hpp"

namespace install {

struct Drive {
  char letter = 'C';
  std::filesystem::path directory;
};

// The drives in the order of their letters. In `setting` entries are apart by ":", each a
// letter, "=" and a directory; entries of another shape, for C, or for a letter given before
// are passed over. A medium whose directory a drive has already is not offered again.
std::vector<Drive> list_drives(const std::filesystem::path& book_directory,
                               std::string_view setting,
                               const std::vector<std::filesystem::path>& media);

// "A: /media/cdrom".
std::string drive_caption(const Drive& drive);

// Failure 71 (disk not ready) unless the drive's directory is there and may be listed.
void check_ready(const Drive& drive);

// The drive list control Drive1: shows the chosen drive; Up, Down, PgUp, PgDn, Home and End
// choose another, and so does typing a drive's letter. Its value (`drive`) is the chosen
// drive's caption.
class DriveChooser : public forms::DriveList {
 public:
  DriveChooser(std::string name, int left, int top, int width, int height);

  // Offers these drives (never none: C is always there); the drive of the letter chosen
  // before stays chosen when it is still offered, else C.
  void offer(std::vector<Drive> drives);
  const std::vector<Drive>& drives() const { return drives_; }
  int chosen_index() const { return chosen_; }
  const Drive& chosen() const { return drives_[static_cast<std::size_t>(chosen_)]; }
  void choose(int index);
  // Whether a drive of that letter (either case) is offered; it is chosen then.
  bool choose_letter(int letter);

  bool default_key_down(forms::Ui& ui, int code, int shift) override;
  bool default_key_press(forms::Ui& ui, int ch) override;

 private:
  std::vector<Drive> drives_;
  int chosen_ = 0;
};

}  // namespace install
