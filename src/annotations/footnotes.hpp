#pragma once
// Footnotes: a two-line note per page in the footnote file beside the book, shown in a pane
// over the last three text lines (drawn by the page display), marked by an indicator bar, and
// edited in place.
#include <cstdint>
#include <string_view>

#include "annotations/region_editor.hpp"

namespace core {
struct Core;
}

namespace annotations {

// The stamp written when a footnote is saved (the reader only tests it against 0 and shows it).
inline constexpr float saved_footnote_stamp = 1;

class Footnotes {
 public:
  explicit Footnotes(core::Core& core);

  // E and "&Edit Footnote": the footnote file made when the user agrees, then the editor on
  // the page's footnote.
  void edit_footnote_command();
  // Gives whether the footnote file is there afterwards; a failure is told in a message box.
  bool create_footnote_file();
  void edit_footnote();

 private:
  // The records the open book's pages need (records::footnote_records_needed).
  std::int32_t records_needed();
  // Writes the edited text as the page's footnote record and syncs it to the disk.
  void save_footnote(std::string_view edited);
  core::Core& core_;
  // What the editor keeps from one edit to the next, for the whole run.
  EditorState editor_state_;
};

}  // namespace annotations
