/*
 * Turns a BookSpec into the record layer's BookDescription, filling each page with its explicit
 * lines or with generated text that names its own position. The writer and page_record_of count a
 * chapter's pages through the same helper, so the record numbers given afterwards match the file.
 * The sparse variant first writes an ordinary small book, then changes its chapter and trailer
 * records in memory and lays the pieces out again around a hole.
 */
#include "support/book_builder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace testing_support {

BookSpec BookSpec::simple(std::string file_name, std::string title, std::vector<int> page_counts) {
  BookSpec recipe;
  recipe.file_name = std::move(file_name);
  recipe.title = std::move(title);
  for (std::size_t i = 0; i < page_counts.size(); ++i)
    recipe.chapters.push_back({"Chapter " + std::to_string(i + 1), page_counts[i], {}, {}});
  return recipe;
}

std::string generated_line(int chapter, int page, int line) {
  return "Chapter " + std::to_string(chapter) + " page " + std::to_string(page) + " line " +
         std::to_string(line);
}

namespace {
// Explicit pages can raise the count but not lower it: pages = 1 with two entries in page_lines
// gives 2, and pages = 3 with one entry gives 3.
int page_count_of(const ChapterSpec& chapter) {
  return std::max(chapter.pages, static_cast<int>(chapter.page_lines.size()));
}
}  // namespace

std::int32_t page_record_of(const BookSpec& recipe, const records::BookLayout& layout,
                            int chapter, int page) {
  // page_base is the record number just before the first page, as pages count from 1. With
  // chapters of 3 and 2 pages, chapter 2 page 1 is page_base + 3 + 1. A chapter number too far
  // past the recipe's last makes at() throw.
  std::int32_t record = layout.page_base;
  for (int c = 1; c < chapter; ++c)
    record += page_count_of(recipe.chapters.at(static_cast<std::size_t>(c - 1)));
  return record + page;
}

records::BookLayout write_book(const std::filesystem::path& dir, const BookSpec& recipe) {
  records::BookDescription book;
  // Only the name inside the trailer changes here; the file on disk keeps recipe.file_name.
  book.identity.file_name = recipe.trailer_name.value_or(recipe.file_name);
  book.identity.title_line = recipe.title_line;
  book.identity.book_title = recipe.title;
  book.identity.chapter_codes = recipe.codes;
  book.leading_bytes = recipe.exe_prefix;
  int c = 0;
  for (const ChapterSpec& chapter_recipe : recipe.chapters) {
    ++c;
    records::ChapterDescription chapter;
    chapter.title = chapter_recipe.title;
    chapter.tag12 = chapter_recipe.tag12;
    int pages = page_count_of(chapter_recipe);
    for (int p = 1; p <= pages; ++p) {
      std::vector<std::string> lines;
      if (static_cast<std::size_t>(p) <= chapter_recipe.page_lines.size()) {
        lines = chapter_recipe.page_lines[static_cast<std::size_t>(p - 1)];
      } else {
        for (int k = 1; k <= records::lines_per_page; ++k)
          lines.push_back(generated_line(c, p, k));
      }
      chapter.pages.push_back(
          records::make_page(lines, "P" + std::to_string(p), recipe.data_version));
    }
    book.chapters.push_back(std::move(chapter));
  }
  return records::write_book(dir / recipe.file_name, book);
}

void write_sparse_book(const std::filesystem::path& dir, const std::string& file_name,
                       std::uint64_t length, std::int32_t pages, std::int32_t chapters) {
  records::BookLayout layout = write_book(dir, BookSpec::simple(file_name, "Sparse Book", {3}));
  const std::filesystem::path path = dir / file_name;
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t size = records::directory_record_size;
  records::DirectoryBuffer trailer{};
  // The trailer is the file's last directory record. It is cut off the body here so that it can be
  // written again at the new end.
  std::copy_n(bytes.end() - static_cast<std::ptrdiff_t>(size), size, trailer.begin());
  bytes.resize(bytes.size() - size);
  auto* chapter_bytes = reinterpret_cast<unsigned char*>(bytes.data()) +
                        static_cast<std::size_t>(layout.chapter_base) * size;
  records::DirectoryBuffer chapter{};
  std::copy_n(chapter_bytes, size, chapter.begin());
  records::ChapterRecord c(chapter);
  c.set_page_count(pages);
  // The last page has to move with the page count, or the two fields of the chapter record would
  // contradict each other.
  c.set_last_page(c.first_page_before() + pages);
  std::copy_n(chapter.begin(), size, chapter_bytes);
  records::TrailerRecord t(trailer);
  t.set_total_pages(pages);
  t.set_chapter_count(chapters);

  // Both record grids end on the last whole page record.
  length -= length % records::page_record_size;
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) throw std::runtime_error("cannot rewrite the sparse book");
  // The order matters: the body goes to the front, ftruncate extends the file with zeros that need
  // no disk space, and the trailer after them brings it to exactly `length`. The length must leave
  // room for body and trailer, as ftruncate would otherwise cut the body. The first failing step
  // skips the rest, and the file is closed before the throw.
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
            ::ftruncate(fd, static_cast<off_t>(length - size)) == 0 &&
            ::pwrite(fd, trailer.data(), size, static_cast<off_t>(length - size)) ==
                static_cast<ssize_t>(size);
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write the sparse book");
}

}  // namespace testing_support
