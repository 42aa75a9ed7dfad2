/*
 * Tests files as books and prints a report on each. check_books() turns its arguments into single
 * files and gives each to check_one(), which describes a file only once records::check_book has
 * accepted it. A read failure is caught for each file, so the rest are still checked, and the
 * results are combined into one exit status.
 */
#include "checker.hpp"

#include <algorithm>
#include <iomanip>
#include <system_error>
#include <vector>

#include "records/book_records.hpp"
#include "records/chapter_walk.hpp"
#include "os/failure.hpp"
#include "os/directory.hpp"
#include "text/cp850.hpp"
#include "text/upper.hpp"

namespace bookc {

namespace {

std::string utf8(std::string_view cp850) {
  return text::cp850_to_utf8(cp850);
}

void describe_book(const std::filesystem::path& path, std::ostream& out) {
  records::BookFile file(path);
  records::DirectoryBuffer trailer_bytes{};
  // The trailer is read first because the chapter walk and the labels both draw on it.
  file.read_trailer(trailer_bytes);
  records::ConstTrailerRecord trailer(trailer_bytes);
  records::DirectoryBuffer chapter_bytes{};
  // A record before the file reads as a blank chapter.
  records::ChapterWalk chapters(file, trailer, chapter_bytes);
  // The number of chapters the walk goes by, which can differ from the trailer's own count; the
  // report then shows both.
  const std::int32_t count = chapters.chapter_count();
  std::vector<std::string> labels = records::chapter_list_labels(trailer.chapter_codes(), count);

  out << "  title        " << utf8(trailer.book_title()) << "\n";
  out << "  title line   " << utf8(trailer.title_line()) << "\n";
  out << "  process date " << utf8(trailer.process_date()) << "\n";
  out << "  chapters     " << trailer.chapter_count();
  if (count != trailer.chapter_count()) out << " (the file holds at most " << count << ")";
  out << ", codes \"" << utf8(trailer.chapter_codes()) << "\"\n";
  out << "  pages        " << trailer.total_pages() << " (page records from "
      << static_cast<std::int64_t>(trailer.page_base()) + 1 << ")\n";

  // Summed in 64 bits, so that adding up 32-bit page counts cannot overflow.
  std::int64_t listed_pages = 0;
  while (chapters.next()) {
    const std::int32_t c = chapters.position();
    const records::ConstChapterRecord chapter = chapters.chapter();
    const std::int32_t pages = chapters.page_count();
    listed_pages += pages;
    // Positions count from 1 and labels from 0: chapter 3 takes labels[2]. A chapter past the last
    // label is shown as "?".
    std::string label = static_cast<std::size_t>(c) <= labels.size()
                            ? labels[static_cast<std::size_t>(c - 1)]
                            : "?";
    // setw holds for one item but left and right persist, so the alignment is switched back before
    // the page count.
    out << "    " << std::left << std::setw(4) << label << std::right << std::setw(5) << pages
        << (pages == 1 ? " page   " : " pages  ") << utf8(chapter.chapter_title()) << "\n";
  }
  if (listed_pages != trailer.total_pages())
    out << "  note: the chapters hold " << listed_pages << " pages, the trailer counts "
        << trailer.total_pages() << "\n";
}

}  // namespace

bool check_one(const std::filesystem::path& path, std::ostream& out) {
  std::string shown = path.string();
  try {
    records::BookCheck check =
        records::check_book(path.parent_path(), path.filename().string());
    if (!check.is_book()) {
      out << shown << ": not a book: " << utf8(records::describe(check)) << "\n";
      return false;
    }
    out << shown << ": book\n";
    describe_book(path, out);
    // describe_book() can still fail after "book" is printed; the report then goes on with "cannot
    // read" and the file counts as failed.
    return true;
  } catch (const os::Failure& failure) {
    out << shown << ": cannot read: " << failure.message() << "\n";
    return false;
  }
}

int check_books(std::span<const std::string> arguments, std::ostream& out) {
  bool all_books = true;
  std::size_t checked = 0;
  for (const std::string& argument : arguments) {
    std::filesystem::path path(argument);
    std::error_code ec;
    // With the error code, a path that does not exist gives false instead of throwing, and
    // check_one() reports on it.
    if (std::filesystem::is_directory(path, ec)) {
      os::Directory directory(path);
      std::vector<std::string> names = directory.list_matching("DATA.*");
      // READER.EXE fits the pattern too, so it is left out by name, in whatever case the directory
      // spells it.
      for (const std::string& name : directory.list_matching("READ*.EXE"))
        if (text::upper(name) != "READER.EXE") names.push_back(name);
      if (names.empty()) {
        out << argument << ": no DATA.* or READ*.EXE files\n";
        // A directory with nothing to check makes the result 1, even if the other arguments are
        // all books.
        all_books = false;
      }
      for (const std::string& name : names) {
        ++checked;
        // &= calls check_one() even when all_books is already false; && in its place would skip
        // every file after the first bad one.
        all_books &= check_one(path / name, out);
      }
    } else {
      ++checked;
      all_books &= check_one(path, out);
    }
  }
  // Without arguments all_books is still true, so the count is what makes the result 1.
  return all_books && checked > 0 ? 0 : 1;
}

}  // namespace bookc
