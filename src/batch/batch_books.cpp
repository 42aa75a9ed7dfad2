/*
 * Chooses the book files of a directory and opens each into a Book. select_books gives the file
 * names and open_book reads one of them; a failure met while checking or opening a single file
 * becomes a message, so that the other books can still be read. The Messages object is shared by
 * both, and its flag, once set, stays set, which lets the caller work out the exit status at the
 * end.
 */
#include "batch/batch_books.hpp"

#include <algorithm>
#include <ostream>

#include "os/failure.hpp"
#include "records/book_records.hpp"
#include "scan/book_discovery.hpp"
#include "text/strings.hpp"

namespace batch {

void Messages::error(const std::string& file, const std::string& reason) {
  err_ << "reader: " << file << ": " << reason << '\n' << std::flush;
  any_ = true;
}

void Messages::error(const std::string& reason) {
  err_ << "reader: " << reason << '\n' << std::flush;
  any_ = true;
}

std::int64_t Book::pages() const {
  std::int64_t total = 0;
  for (const scan::ChapterPages& chapter : chapters) total += chapter.pages;
  return total;
}

namespace {

std::string failure_reason(const os::Failure& failure) {
  // The failure's own text wins; the general text for its number stands in only when there is
  // none.
  return failure.message().empty() ? os::failure_message(failure.number()) : failure.message();
}

// Discovery's test of one file: the reason it is refused, or empty for a book. A file that
// cannot be read is refused with the reason.
std::string refusal(os::Directory& directory, const std::string& file) {
  try {
    records::BookCheck check = records::check_book(directory.path(), file);
    // The prefix is how readable() later tells a file that was read and refused from one that
    // could not be read, so both must change together.
    return check.is_book() ? std::string() : "not a book: " + records::describe(check);
  } catch (const os::Failure& failure) {
    return failure_reason(failure);
  }
}

// An empty reason gives false as well, so callers test for a book first.
bool readable(const std::string& reason) { return reason.rfind("not a book: ", 0) == 0; }

}  // namespace

std::vector<std::string> select_books(os::Directory& directory,
                                      const std::vector<std::string>& named, Messages& messages) {
  const std::vector<std::string> candidates = scan::book_candidates(directory);
  std::vector<std::string> books;
  if (named.empty()) {
    for (const std::string& file : candidates) {
      // Without names, a file that is simply not a book is no error; only a failed read is
      // reported.
      std::string reason = refusal(directory, file);
      if (reason.empty())
        books.push_back(file);
      else if (!readable(reason))
        messages.error(file, reason);
    }
    return books;
  }
  // Each name once, the first spelling kept.
  std::vector<std::string> wanted;
  for (const std::string& name : named)
    if (std::ranges::none_of(wanted, [&](const std::string& w) { return text::iequals(w, name); }))
      wanted.push_back(name);
  // First come the names that match no candidate, so their messages precede those for files
  // refused below.
  for (const std::string& name : wanted) {
    if (std::ranges::any_of(candidates, [&](const std::string& c) { return text::iequals(c, name); }))
      continue;
    // The plain-name test comes before the look-up, so a name with a path in it is never searched
    // for in the directory.
    if (!os::is_plain_name(name))
      messages.error(name, "a book is a file of the book directory, named DATA.??? or READ?*.EXE");
    else if (directory.find(name))
      messages.error(name, "not a book: a book is named DATA.??? or READ?*.EXE");
    else
      messages.error(name, "no such book");
  }
  // The loop goes over the candidates, not the names, which gives discovery order and the spelling
  // on disk: "data.002" and "data.001" asked for in that order give DATA.001, DATA.002 if
  // discovery lists them so.
  for (const std::string& file : candidates) {
    if (std::ranges::none_of(wanted, [&](const std::string& w) { return text::iequals(w, file); }))
      continue;
    // A file asked for by name is reported for either kind of refusal.
    std::string reason = refusal(directory, file);
    if (reason.empty())
      books.push_back(file);
    else
      messages.error(file, reason);
  }
  return books;
}

bool open_book(os::Directory& directory, const std::string& file, Book& book, Messages& messages) {
  try {
    // The book is filled in step by step, so after a false return it may be half filled and must
    // not be used.
    book.file = file;
    book.path = directory.resolve_inside(file);
    records::BookFile opened(book.path);
    records::DirectoryBuffer trailer_bytes{};
    opened.read_trailer(trailer_bytes);
    records::ConstTrailerRecord trailer(trailer_bytes);
    // The count takes the file's length into account as well as the trailer, and the labels and
    // the page layout are both built from this one count.
    std::int32_t count = records::bounded_chapter_count(trailer, opened.length());
    book.title = std::string(trailer.book_title());
    book.chapter_labels = records::chapter_list_labels(trailer.chapter_codes(), count);
    book.chapters = scan::lay_out_chapters(opened, trailer.chapter_base(), count);
    return true;
  } catch (const os::Failure& failure) {
    messages.error(file, failure_reason(failure));
    return false;
  }
}

}  // namespace batch
