#pragma once
// Book marks and hyperflags: named reading positions kept as location records in the ".MRK"
// files of the books (".HRK" in hyperflag edit mode, "/E"), the marker list that shows the names
// of every such file of the directory, and setting, going to and deleting marks.
//
// The reader has one location record buffer (core::RecordBuffers::location). Reading a mark file loads
// its records into it one after the other, and a new record is the buffer with its name and
// position set: the fields the reader never sets are written back as the buffer holds them.
#include <string>
#include <string_view>

#include "annotations/marker_list.hpp"
#include "os/failure.hpp"
#include "records/location_record.hpp"

namespace core {
struct Core;
}

namespace annotations {

// The message of a mark, hyperflag or link target that could not be stored in `file`.
std::string not_saved_message(std::string_view file, const os::Failure& failure);

class Marks {
 public:
  explicit Marks(core::Core& core);

  // The mark file of the open book for the active kind: DATA.001 gives 001.MRK, READ1234.EXE
  // 1234.MRK (".HRK" in hyperflag edit mode).
  std::string mark_file_name() const;
  // "*.MRK", or "*.HRK" in hyperflag edit mode.
  std::string_view active_pattern() const;

  // Refills the marker list from the records of every file of the active kind, read in
  // blocks, up to MarkerList::max_names names (0-byte files are deleted on the way), and sets
  // mark_list_count. The location buffer ends holding the last record listed.
  void load_marker_list();
  // Asks for a name (or, in Auto Mark, makes one) and appends the position to the mark file:
  // the reader's own, or the search's (in the location buffer) while a hit is on display.
  void set_book_mark();
  // Hyperflag edit mode: asks for a flag name and appends the position to the hyperflag file.
  void set_hyperflag();
  // Removes every record named `name` from the first file of the active kind that holds one:
  // the file is read and replaced under its lock, so records another reader adds meanwhile
  // stay.
  void delete_mark(std::string_view name);
  // Deletes every "*.MRK" file of the directory (in either mode).
  void kill_all_marks();
  // Shows the marker list and goes to the mark chosen; "No Marks Set" when there is none.
  void go_to_book_mark();
  // Looks for `name` in the files matching `pattern` (the active kind when empty), from
  // `first_file` on in directory order, and goes there, switching books when the mark belongs
  // to another installed book. No match, or a book that is not installed: nothing moves.
  void find_mark_and_go(std::string_view name, std::string_view first_file,
                        std::string_view pattern = {});

  // Whether the reader can go to the position `mark` (read from `file`) holds: its chapter
  // number and page record give numbers from 1 up once rounded, as in every position the
  // reader stores (not NaN, an infinity, 0 or less). A damaged one is told in a message naming
  // the file, and nothing moves.
  bool usable(const records::ConstLocationRecord& mark, std::string_view file);

  MarkerList marker_list;

 private:
  // The default name of the next mark: the mark file's name without its extension, "-" and
  // the number of known names + 1 in three digits at least (001-001, 001-010, 001-121).
  std::string default_mark_name(int known) const;
  // Appends the location record buffer to `file` after its last whole record, in one write
  // under the file's lock.
  void append_location(const std::string& file);
  // append_location; a failure is told in a message naming the file (false then).
  bool store_location(const std::string& file);
  core::Core& core_;
};

}  // namespace annotations
