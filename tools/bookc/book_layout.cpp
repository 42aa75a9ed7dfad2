/*
 * Measures a stored book against the layout planned for its recompile and adds a note for what
 * would not come back. The entry point first compares the bases, then walks the chapters once to
 * total their pages, and that total rather than the trailer's own count fixes where the trailer
 * should start. It then scans the directory area for stray bytes and ends with the trailer record
 * itself. Apart from this, a helper works out how many bytes of whole pages precede the chapter
 * records, which the caller needs before it can plan the layout.
 */
#include "book_layout.hpp"

#include <algorithm>
#include <string>

#include "stored_fields.hpp"

namespace bookc {
namespace {

constexpr std::uint64_t kDirectory = records::directory_record_size;
constexpr std::uint64_t kPage = records::page_record_size;

// The tests must stay in ascending order, since the first bound above the offset decides. Offset
// 82 fails the "< 82" test and so names the reserved long. A run is named by its first byte alone,
// even if it reaches into the next field.
std::string trailer_field(std::size_t offset) {
  using T = records::TrailerRecord;
  if (offset < T::file_name_offset) return "its record numbers";
  if (offset < T::title_line_offset) return "the padding of its file name";
  if (offset < T::chapter_count_offset) return "the padding of its title line";
  if (offset < 82) return "its chapter count";
  if (offset < T::reserved_text_offset) return "its reserved long at 82";
  if (offset < T::chapter_codes_offset) return "its reserved text";
  if (offset < T::book_title_offset) return "the padding of its chapter codes";
  return "the padding of its book title";
}

// Whether the bytes [from, to) of the file are all zeros, but for [skip_from, skip_to).
bool zeros_between(const records::BookFile& file, std::uint64_t from, std::uint64_t to,
                   std::uint64_t skip_from, std::uint64_t skip_to) {
  // A whole number of directory records, so `at` stays on a record boundary from block to block.
  // `from` must lie on one too, because the read takes a record number.
  std::vector<unsigned char> block(64 * kDirectory);
  for (std::uint64_t at = from; at < to;) {
    std::uint64_t n = std::min<std::uint64_t>(block.size(), to - at);
    // Record numbers count from 1, hence the + 1: byte 0 is in record 1.
    file.read_directory_run(static_cast<std::int64_t>(at / kDirectory) + 1,
                            std::span(block.data(), static_cast<std::size_t>(n)));
    for (std::uint64_t i = 0; i < n; ++i)
      if (block[i] != 0 && (at + i < skip_from || at + i >= skip_to)) return false;
    at += n;
  }
  return true;
}

void note_trailer(const records::ConstTrailerRecord& trailer, const records::BookLayout& layout,
                  SourceNotes& notes) {
  // Starts as zeros, and no setter is called for the long at 82, so any other value stored there
  // shows up as a difference.
  records::DirectoryBuffer made{};
  records::TrailerRecord again(made);
  again.set_chapter_base(layout.chapter_base);
  // Copied from the stored trailer, so a wrong page total is not told here; the caller compares it
  // with the chapters' sum.
  again.set_total_pages(trailer.total_pages());
  again.set_page_base(layout.page_base);
  again.set_file_name(trailer.file_name());
  again.set_title_line(trailer.title_line());
  again.set_chapter_count(trailer.chapter_count());
  again.set_reserved_text(trailer.reserved_text());
  again.set_chapter_codes(trailer.chapter_codes());
  again.set_book_title(trailer.book_title());
  constexpr std::array<ByteRange, 1> fields = {
      {{records::TrailerRecord::file_name_offset, kDirectory}}};
  for (const ByteRun& run : differing_runs(std::span(trailer.data(), kDirectory), made, fields))
    notes.add("the trailer's bytes " + std::to_string(run.offset) + " to " +
              std::to_string(run.offset + run.bytes.size() - 1) + " (" + trailer_field(run.offset) +
              "): not carried");
}

}  // namespace

std::uint64_t leading_bytes(const records::ConstTrailerRecord& trailer) {
  std::int64_t before = trailer.chapter_base() - 1;
  if (before <= 0) return 0;
  // The division drops a page that is only partly in front. With p directory records to a page,
  // base p gives 0 bytes and base p + 1 gives one page.
  return static_cast<std::uint64_t>(before / records::directory_records_per_page) * kPage;
}

void note_layout(const records::BookFile& file, const records::ConstTrailerRecord& trailer,
                 std::span<const records::DirectoryBuffer> chapters,
                 std::span<const ChapterPlace> places, const records::BookLayout& layout,
                 SourceNotes& notes) {
  const std::int64_t chapter_base = trailer.chapter_base(), page_base = trailer.page_base();
  if (chapter_base != layout.chapter_base)
    notes.add("the chapter records follow directory record " + std::to_string(chapter_base) +
              "; the recompiled book puts them after record " +
              std::to_string(layout.chapter_base));
  if (page_base != layout.page_base)
    notes.add("the pages follow page record " + std::to_string(page_base) +
              "; the recompiled book puts them after record " + std::to_string(layout.page_base));
  // `before` is the page number each chapter should follow. With base 10 and chapters of 3 and 2
  // pages, the records should hold 10 and 13, then 13 and 15.
  std::int64_t before = page_base, total = 0;
  int moved = 0, long78 = 0;
  for (std::size_t c = 0; c < places.size(); ++c) {
    const ChapterPlace& place = places[c];
    if (place.first_page_before != before || place.last_page != before + place.page_count) ++moved;
    // Advances by the page count, not by the stored last page, so one misplaced chapter does not
    // make those after it count as moved.
    before += place.page_count;
    total += place.page_count;
    if (records::get_long(chapters[c].data() + 78) != 0) ++long78;
  }
  if (moved > 0)
    notes.add(
        std::to_string(moved) + " of the chapter records place their pages elsewhere " +
        "than right after the pages of the chapter before: the recompiled book puts them there");
  if (long78 > 0)
    notes.add(std::to_string(long78) + " of the chapter records hold a long at 78 that is not 0: " +
              "not carried (the book writer puts 0 there)");
  if (trailer.total_pages() != total)
    notes.add("the trailer counts " + std::to_string(trailer.total_pages()) +
              " pages where the chapters hold " + std::to_string(total) + ": not carried");
  // Negative values are raised to 0 before the cast, which would otherwise turn them into huge
  // offsets.
  const std::uint64_t trailer_at =
      (static_cast<std::uint64_t>(std::max<std::int64_t>(page_base, 0)) +
       static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0))) *
      kPage;
  if (file.length() != trailer_at + kDirectory)
    notes.add("the file holds " + std::to_string(file.length()) +
              " bytes where pages and trailer " + "take " +
              std::to_string(trailer_at + kDirectory) + ": what lies between is not carried");
  const std::uint64_t area_from = static_cast<std::uint64_t>(layout.leading_page_records) * kPage;
  // Whole directory records before the trailer at most, in a file of any length.
  const std::uint64_t area_to = std::min<std::uint64_t>(
      static_cast<std::uint64_t>(std::max<std::int64_t>(page_base, 0)) * kPage,
      (file.length() / kDirectory - 1) * kDirectory);
  // Record chapter_base + 1, the first chapter's, starts at this byte. Record chapter_base ends
  // just before it and is therefore scanned, as the note below says.
  const std::uint64_t records_from =
      static_cast<std::uint64_t>(std::max<std::int64_t>(chapter_base, 0)) * kDirectory;
  if (area_from < area_to && !zeros_between(file, area_from, area_to, records_from,
                                            records_from + chapters.size() * kDirectory))
    notes.add("the directory area holds bytes besides the chapter records (directory record " +
              std::to_string(chapter_base) + " and those after the last chapter record): not " +
              "carried, the recompiled book holds zeros there");
  note_trailer(trailer, layout, notes);
}

}  // namespace bookc
