// bookc --source a page at a time: the source is handed out in pieces as it is made, each page
// tried as prose only where the filling could give it back, and a book that gives no source
// leaves nothing behind, wherever the source was to go.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "book_to_source.hpp"
#include "page_source.hpp"
#include "source_parser.hpp"
#include "support/book_builder.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace source_stream_test {

namespace {

using testing_support::BookSpec;
using testing_support::TempDir;

TEST(SourceStream, ComesInPiecesThatMakeTheWholeSource) {
  TempDir dir;
  testing_support::write_book(dir.path(), BookSpec::simple("DATA.ABC", "Pieces", {30, 0, 12}));
  bookc::BookToSource whole = bookc::book_to_source(dir / "DATA.ABC");
  ASSERT_TRUE(whole.ok);
  std::string joined;
  int pieces = 0;
  bookc::BookToSource made = bookc::book_to_source(dir / "DATA.ABC", [&](std::string_view piece) {
    joined.append(piece);
    ++pieces;
  });
  ASSERT_TRUE(made.ok);
  EXPECT_EQ(whole.source, joined);
  EXPECT_EQ(made.pages, 42);
  EXPECT_GT(pieces, 42) << "a piece for every page at least";
}

// The pages a source of random paragraphs compiles to: list items, indented and long words,
// links with blanks in their names, blank lines, page breaks.
std::vector<records::PageBuffer> random_pages(std::uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> words = {
      "a",
      "of",
      "the",
      "river",
      "stone",
      "bridges",
      "{>Old Town}",
      "{#12}",
      "{!}",
      "see{>Map}",
      "{F:map}",
      "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnop",
      "caf\xC3\xA9",
      "{{brace}}",
      "x"};
  std::string source = "@book DATA.RND\n@title Random\n@chapter 1 Random\n";
  for (int paragraph = 0; paragraph < 60; ++paragraph) {
    switch (pick(6)) {
      case 0:
        source += "- ";
        break;
      case 1:
        source += std::to_string(pick(120)) + ". ";
        break;
      case 2:
        source += std::string(static_cast<std::size_t>(pick(8)), ' ');
        break;
      default:
        break;
    }
    for (int w = pick(90); w >= 0; --w) {
      source += words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      source += pick(7) == 0 ? "\n" : " ";
    }
    source += pick(5) == 0 ? "\n@page\n" : pick(3) == 0 ? "\n" : "\n\n";
  }
  struct Pages : bookc::PageSink {
    void begin_chapter(const bookc::BookSource&, const bookc::SourceChapter&) override {}
    void add_page(const records::PageBuffer& page) override { all.push_back(page); }
    std::vector<records::PageBuffer> all;
  } pages;
  bookc::Diagnostics diagnostics;
  bookc::SourceParser parser("random", ".", bookc::ParseOptions{}, diagnostics, pages);
  for (std::size_t at = 0; at < source.size();) {
    std::size_t end = source.find('\n', at);
    parser.line(std::string_view(source).substr(at, end - at));
    at = end + 1;
  }
  parser.finish();
  EXPECT_FALSE(diagnostics.has_errors()) << diagnostics.lines().front();
  return pages.all;
}

// The quick tests never pass over a page whose paragraphs the compiler gives back.
TEST(SourceStream, NoPageThatTheFillingGivesBackIsTakenForVerbatim) {
  bookc::PageProbe probe;
  int prose = 0, passed_over = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (const records::PageBuffer& page : random_pages(seed)) {
      bookc::PageLines lines = bookc::page_lines(page);
      std::size_t n = bookc::content_lines(lines);
      std::string text;
      bookc::append_paragraphs(text, lines, n);
      records::PageBuffer again;
      bool gives_back = n > 0 && probe.compile(text, 1, again) && bookc::page_lines(again) == lines;
      bool tried = bookc::could_be_prose(lines, n);
      if (gives_back) {
        ++prose;
        EXPECT_TRUE(tried) << text;
      }
      passed_over += tried ? 0 : 1;
    }
  }
  EXPECT_GT(prose, 100);
  EXPECT_GT(passed_over, 20) << "pages the quick tests tell from prose";
}

// A chapter title no source can hold, found after the pages of the chapter before it were
// made: no file is written, and nothing goes to the standard output.
TEST(SourceStream, ABookThatGivesNoSourceLeavesNothing) {
  TempDir dir;
  BookSpec book = BookSpec::simple("DATA.ABC", "Half", {5, 2});
  book.chapters[1].title = "Flag \x01 in a title";
  testing_support::write_book(dir.path(), book);
  const std::string bookc = testing_support::shell_quoted(BOOKC_BINARY);
  const std::string path = testing_support::shell_quoted((dir / "DATA.ABC").string());
  testing_support::CommandOutcome to_file =
      testing_support::run_command(bookc + " --source " + path + " -o " +
                                   testing_support::shell_quoted((dir / "half.book").string()));
  EXPECT_EQ(to_file.status, 1);
  EXPECT_NE(to_file.output.find("the title of chapter 02 cannot be written"), std::string::npos)
      << to_file.output;
  EXPECT_FALSE(dir.exists("half.book"));
  testing_support::CommandOutcome to_stdout =
      testing_support::run_command("(" + bookc + " --source " + path + " 2>/dev/null) > " +
                                   testing_support::shell_quoted((dir / "stdout.book").string()));
  EXPECT_EQ(to_stdout.status, 1);
  EXPECT_EQ(dir.read_file("stdout.book"), "");
}

}  // namespace

}  // namespace source_stream_test
