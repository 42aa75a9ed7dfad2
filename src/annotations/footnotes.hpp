#pragma once
// Footnotes: a two-line note per page in the footnote file beside the book, shown in a pane
// over the last three text lines, marked by an indicator bar, and edited in place.
#include <cstdint>
#include <string_view>

#include "records/footnote_record.hpp"

namespace app {
class App;
}

namespace annotations {

// The stamp written when a footnote is saved (the reader only tests it against 0 and shows it).
inline constexpr float saved_footnote_stamp = 1;

class Footnotes {
 public:
  explicit Footnotes(app::App& app);

  // Reads footnote record n (from 1) into the footnote buffer; a missing file or a record
  // beyond its end reads as an empty footnote.
  records::ConstFootnoteRecord read_footnote(std::int64_t n);

  void toggle_footnote_pane();
  void edit_footnote_command();
  // Gives whether the footnote file is there afterwards; a failure is told in a message box.
  bool create_footnote_file();
  void edit_footnote();

  records::FootnoteBuffer footnote_buffer{};

 private:
  // The records the open book's pages need (records::footnote_records_needed).
  std::int32_t records_needed();
  // Writes the edited text as the page's footnote record and syncs it to the disk.
  void save_footnote(std::string_view edited);
  app::App& app_;
};

}  // namespace annotations
