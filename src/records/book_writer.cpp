/*
 * Writes book files front to back, and the footnote, comment and location files that go with them.
 * A book goes out in one pass: leading bytes, room for the chapter records, then pages as they
 * arrive under the chapter begun last. Where each chapter's pages lie is known only at the end, so
 * finish() goes back to fill in the chapter records, appends the trailer and commits. The order is
 * therefore constructor, begin_chapter, its add_page calls, and finish once. The companion writers
 * likewise build a whole file and commit it last.
 */
#include "records/book_writer.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "os/failure.hpp"
#include "os/record_file.hpp"
#include "records/footnote_record.hpp"

namespace records {

// ---------------------------------------------------------------------------------------------
// Layout and pages

BookLayout plan_layout(std::int32_t chapter_count, std::uint64_t leading_bytes) {
  if (chapter_count < 0) throw std::invalid_argument("negative chapter count");
  BookLayout layout;
  layout.chapter_count = chapter_count;
  // Rounded up, so the chapter area starts on a page record boundary: 0 leading bytes take 0
  // records, 1 to 1200 take 1, 1201 take 2.
  layout.leading_page_records =
      static_cast<std::int64_t>((leading_bytes + page_record_size - 1) / page_record_size);
  std::int64_t p = layout.leading_page_records;
  // The usual room grows by one page record per nine chapters, while six directory records fit in
  // one, so a long chapter list outgrows it. With 30 chapters both rules give p + 6; with 60 this
  // one gives p + 9 and the next p + 11, which wins.
  std::int64_t base = p + chapter_count / 9 + 3;
  // Chapter records end at directory record 6P + N + 1, which page record H must still hold.
  std::int64_t holding = p + (static_cast<std::int64_t>(chapter_count) + 1 + 5) / 6;
  std::int64_t page_base = std::max(base, holding);
  // The limit also keeps 6p + 1 below within 32 bits, since p is less than page_base.
  if (page_base > std::numeric_limits<std::int32_t>::max() / 8)
    throw std::length_error("book too large");
  // The first directory record after the leading page records. Chapter c, counted from 1, is at
  // chapter_base + c, so this record itself holds no chapter.
  layout.chapter_base = static_cast<std::int32_t>(directory_records_per_page * p + 1);
  layout.page_base = static_cast<std::int32_t>(page_base);
  return layout;
}

PageBuffer make_page(std::span<const std::string> lines, std::string_view page_tag,
                     float data_version, float number_field) {
  if (lines.size() > static_cast<std::size_t>(lines_per_page))
    throw std::invalid_argument("a page holds at most 18 lines");
  // Starting from a blank page leaves the lines that are not given as blanks, not zeros.
  PageBuffer buffer = blank_page(page_tag, data_version);
  PageRecord page(buffer);
  page.set_number_field(number_field);
  for (std::size_t i = 0; i < lines.size(); ++i) page.set_line(static_cast<int>(i) + 1, lines[i]);
  return buffer;
}

PageBuffer blank_page(std::string_view page_tag, float data_version) {
  // Zeros first: the number field and the bytes that no setter covers stay zero, while the tag and
  // the lines become blanks.
  PageBuffer buffer{};
  PageRecord page(buffer);
  page.set_data_version(data_version);
  page.set_page_tag(page_tag);
  page.clear_lines();
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// BookWriter

BookWriter::BookWriter(const std::filesystem::path& path, BookIdentity identity,
                       std::int32_t chapter_count, std::string_view leading_bytes,
                       ChapterCount count)
    : identity_(std::move(identity)),
      layout_(plan_layout(chapter_count, leading_bytes.size())),
      count_(count),
      file_(std::make_unique<os::ReplaceFile>(path)) {
  // Only an exact count is worth reserving for; otherwise the number of chapters is settled in
  // finish().
  if (count_ == ChapterCount::exact) chapters_.reserve(static_cast<std::size_t>(chapter_count));
  file_->write(leading_bytes);
  // Leading padding, directory area (filled in by finish) up to the first page.
  file_->fill(
      0, static_cast<std::uint64_t>(layout_.page_base) * page_record_size - leading_bytes.size());
}

BookWriter::~BookWriter() = default;

void BookWriter::begin_chapter(std::string_view title, std::string_view tag12) {
  DirectoryBuffer record{};
  ChapterRecord chapter(record);
  chapter.set_tag12(tag12);
  chapter.set_chapter_title(title);
  // The bytes from offset 86 on are blanks in a written chapter record.
  std::fill(record.begin() + 86, record.end(), static_cast<unsigned char>(' '));
  begin_chapter(record);
}

void BookWriter::begin_chapter(const DirectoryBuffer& record) {
  if (!file_) throw std::logic_error("book already finished");
  if (count_ == ChapterCount::exact &&
      chapters_.size() >= static_cast<std::size_t>(layout_.chapter_count))
    throw std::logic_error("more chapters than announced");
  if (chapters_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("too many chapters");
  // The running page total is stored as the number of pages before this chapter; finish() adds
  // page_base to it once that is final.
  chapters_.push_back({record, total_pages_, 0});
}

void BookWriter::add_page(const PageBuffer& page) {
  if (chapters_.empty() || !file_) throw std::logic_error("page outside a chapter");
  // Checked before the write, so that page_base plus the page total, the highest last_page stored,
  // stays within 32 bits. Equality is enough because the total grows by one at a time.
  if (total_pages_ == std::numeric_limits<std::int32_t>::max() - layout_.page_base - 1)
    throw std::length_error("book too large");
  file_->write(page.data(), page.size());
  ++total_pages_;
  ++chapters_.back().pages;
}

// The layout for the chapters begun; the pages move when it starts them elsewhere.
void BookWriter::settle_layout() {
  auto begun = static_cast<std::int32_t>(chapters_.size());
  if (begun == layout_.chapter_count) return;
  if (count_ == ChapterCount::exact) throw std::logic_error("fewer chapters than announced");
  // Passing whole page records gives back the same p, so chapter_base stays put and only page_base
  // can change. Planned for 1 chapter but given 60, the pages move from p + 3 to p + 11.
  BookLayout settled = plan_layout(
      begun, static_cast<std::uint64_t>(layout_.leading_page_records) * page_record_size);
  // add_page checked against the old page_base; a larger one needs the test again.
  if (total_pages_ > std::numeric_limits<std::int32_t>::max() - settled.page_base - 1)
    throw std::length_error("book too large");
  if (settled.page_base != layout_.page_base)
    file_->move_tail(static_cast<std::uint64_t>(layout_.page_base) * page_record_size,
                     static_cast<std::uint64_t>(settled.page_base) * page_record_size);
  layout_ = settled;
}

BookLayout BookWriter::finish(BookIdentity identity) {
  identity_ = std::move(identity);
  return finish();
}

BookLayout BookWriter::finish() {
  if (!file_) throw std::logic_error("book already finished");
  // Must come before the loop, since each chapter's page numbers and the trailer depend on the
  // final page_base.
  settle_layout();
  for (std::size_t c = 0; c < chapters_.size(); ++c) {
    Chapter& chapter = chapters_[c];
    ChapterRecord record(chapter.record);
    // The page record just before the chapter's first. With page_base 5, 3 earlier pages and 2 of
    // its own, before is 8 and the last page 10; a chapter without pages has both equal.
    std::int32_t before = layout_.page_base + chapter.pages_before;
    record.set_first_page_before(before);
    record.set_last_page(before + chapter.pages);
    record.set_page_count(chapter.pages);
    // Cleared even in a record the caller supplied whole; the trailer keeps its chapter count at
    // this offset.
    put_long(chapter.record.data() + 78, 0);
    // Directory records count from 1, hence the minus one in the byte offset. Without leading
    // bytes chapter_base is 1, so the first chapter is record 2, at byte 200.
    std::uint64_t number = static_cast<std::uint64_t>(layout_.chapter_base) + c + 1;
    file_->write_at((number - 1) * directory_record_size, chapter.record.data(),
                    directory_record_size);
  }
  DirectoryBuffer buffer{};
  TrailerRecord trailer(buffer);
  trailer.set_chapter_base(layout_.chapter_base);
  trailer.set_total_pages(total_pages_);
  trailer.set_page_base(layout_.page_base);
  trailer.set_file_name(identity_.file_name);
  trailer.set_title_line(identity_.title_line);
  trailer.set_chapter_count(layout_.chapter_count);
  trailer.set_reserved_text(identity_.reserved_text);
  trailer.set_chapter_codes(identity_.chapter_codes);
  trailer.set_book_title(identity_.book_title);
  // Follows the last page, which makes it the last directory record, where a reader looks for the
  // trailer.
  file_->write(buffer.data(), buffer.size());
  file_->commit();
  // An empty file_ marks the writer as finished: later begin_chapter, add_page and finish calls
  // throw.
  file_.reset();
  return layout_;
}

BookLayout write_book(const std::filesystem::path& path, const BookDescription& book) {
  // Tested before the cast below, which would otherwise change a larger count.
  if (book.chapters.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("too many chapters");
  BookWriter writer(path, book.identity, static_cast<std::int32_t>(book.chapters.size()),
                    book.leading_bytes);
  for (const ChapterDescription& chapter : book.chapters) {
    writer.begin_chapter(chapter.title, chapter.tag12);
    for (const PageBuffer& page : chapter.pages) writer.add_page(page);
  }
  return writer.finish();
}

// ---------------------------------------------------------------------------------------------
// Companions

void write_footnote_file(const std::filesystem::path& path, std::int32_t total_pages) {
  write_footnote_file(path, total_pages, {});
}

void write_footnote_file(const std::filesystem::path& path, std::int32_t total_pages,
                         std::span<const FootnotePage> footnotes) {
  static_assert(sizeof(FootnotePage::record) == footnote_record_size);
  os::ReplaceFile file(path);
  records::FootnoteBuffer blank = records::blank_footnote();
  // Every page gets a blank record first, so the record number equals the page index and notes may
  // come in any order. Of two notes for one page the later stays.
  for (std::int32_t n = 0; n < total_pages; ++n) file.write(blank.data(), blank.size());
  for (const FootnotePage& note : footnotes) {
    if (note.page_index < 1 || note.page_index > total_pages) throw os::Failure(63);
    file.write_at(static_cast<std::uint64_t>(note.page_index - 1) * footnote_record_size,
                  note.record.data(), note.record.size());
  }
  file.commit();
}

void write_comment_file(const std::filesystem::path& path, std::int32_t record_count,
                        std::span<const CommentPage> comments) {
  os::ReplaceFile file(path);
  PageBuffer blank{};
  PageRecord blank_record(blank);
  blank_record.clear_lines();
  blank_record.set_page_tag({});
  for (std::int32_t n = 0; n < record_count; ++n) file.write(blank.data(), blank.size());
  for (const CommentPage& comment : comments) {
    if (comment.page_record < 1) throw os::Failure(63);
    if (comment.lines.size() > static_cast<std::size_t>(lines_per_page))
      throw std::invalid_argument("a comment holds at most 18 lines");
    // A fresh copy for each comment, so no lines carry over from the one before and unused lines
    // stay blank.
    PageBuffer buffer = blank;
    PageRecord page(buffer);
    page.set_number_field(comment.number);
    for (std::size_t i = 0; i < comment.lines.size(); ++i)
      page.set_line(static_cast<int>(i) + 1, comment.lines[i]);
    file.write_at(static_cast<std::uint64_t>(comment.page_record - 1) * page_record_size,
                  buffer.data(), buffer.size());
  }
  file.commit();
}

void write_location_file(const std::filesystem::path& path,
                         std::span<const records::LocationBuffer> records) {
  os::ReplaceFile file(path);
  for (const auto& record : records) file.write(record.data(), record.size());
  file.commit();
}

void append_location_records(const std::filesystem::path& path,
                             std::span<const records::LocationBuffer> records) {
  // The old records are read in full before the same path is written again. A missing file reads
  // as an empty list, so appending to it creates it.
  std::vector<records::LocationBuffer> all = read_location_file(path);
  all.insert(all.end(), records.begin(), records.end());
  write_location_file(path, all);
}

std::vector<records::LocationBuffer> read_location_file(const std::filesystem::path& path) {
  std::vector<records::LocationBuffer> records;
  std::error_code ec;
  // With the error code, a path that is missing or cannot be examined gives an empty list instead
  // of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return records;
  os::RecordFile file(path, records::location_record_size, os::RecordFile::Access::read);
  std::int64_t count = file.record_count();
  records.resize(static_cast<std::size_t>(count));
  // File records count from 1, the vector from 0.
  for (std::int64_t n = 1; n <= count; ++n) file.read(n, records[static_cast<std::size_t>(n - 1)]);
  return records;
}

}  // namespace records
