// The books bookc writes, byte for byte, and what is left when writing one fails. The sources in
// compiled/ beside this test hold every directive between them; the files bookc made of them
// are kept there too. The pages go into the book file while the source is parsed, laid out for
// the chapters counted before parsing (a source file) or for those found by its end (a source
// read from a pipe): both give these bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chapter_lines.hpp"
#include "compiler.hpp"
#include "os/write_faults.hpp"
#include "support/temp_dir.hpp"

namespace compiled_books_test {

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const fs::path kCompiled = fs::path(READER_SOURCE_DIR) / "tests" / "bookc" / "compiled";

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Where two files first differ, for the message.
std::string first_difference(const std::string& made, const std::string& kept) {
  auto at = std::mismatch(made.begin(), made.end(), kept.begin(), kept.end());
  return "sizes " + std::to_string(made.size()) + " and " + std::to_string(kept.size()) +
         ", first difference at byte " + std::to_string(at.first - made.begin());
}

// Every file of `expected` is in `out` with the same bytes, and nothing else is.
void expect_same_files(const fs::path& out, const fs::path& expected) {
  ASSERT_EQ(listing(out), listing(expected));
  for (const std::string& name : listing(expected)) {
    std::string made = read_bytes(out / name), kept = read_bytes(expected / name);
    EXPECT_TRUE(made == kept) << name << ": " << first_difference(made, kept);
  }
}

// The source given through a pipe, as /dev/fd/N (what a shell's <(...) gives): no chapters are
// counted in advance. A relative @stub would be looked for beside the pipe, so it is named in
// full.
bookc::CompileResult compile_through_pipe(std::string source, bookc::CompileOptions options) {
  const std::string stub = "@stub program.bin";
  if (std::size_t at = source.find(stub); at != std::string::npos)
    source.replace(at, stub.size(), "@stub " + (kCompiled / "program.bin").string());
  int ends[2];
  EXPECT_EQ(0, ::pipe(ends));
  EXPECT_LT(source.size(), 65536u) << "the source must fit in the pipe";
  EXPECT_EQ(static_cast<ssize_t>(source.size()), ::write(ends[1], source.data(), source.size()));
  ::close(ends[1]);
  options.source = "/dev/fd/" + std::to_string(ends[0]);
  bookc::CompileResult result = bookc::compile_book(options);
  ::close(ends[0]);
  return result;
}

TEST(CompiledBooks, AreTheBytesKeptBesideTheirSources) {
  struct Case {
    std::string source;
    bool comments;  // --comments
  };
  for (const Case& c :
       {Case{"every_directive", false}, Case{"dated", false}, Case{"dated", true}}) {
    SCOPED_TRACE(c.source);
    bookc::CompileOptions options;
    options.source = kCompiled / (c.source + ".book");
    options.comments = c.comments;
    {
      TempDir out;
      options.output_dir = out.path();
      bookc::CompileResult result = bookc::compile_book(options);
      ASSERT_TRUE(result.ok) << joined(result.errors);
      expect_same_files(out.path(), kCompiled / c.source);
    }
    TempDir out;
    options.output_dir = out.path();
    bookc::CompileResult result = compile_through_pipe(read_bytes(options.source), options);
    ASSERT_TRUE(result.ok) << joined(result.errors);
    expect_same_files(out.path(), kCompiled / c.source);
  }
}

// A disk that fills up while the pages are written: the source is read to its end, then the
// failure is told, and neither the book, nor its temporary file, nor a companion is left.
TEST(CompiledBooks, AWriteThatFailsLeavesNothing) {
  TempDir dir;
  std::string source = "@book DATA.BIG\n@title Big\n@chapter 1 One\n@target Start\n";
  for (int line = 0; line < 2000; ++line)
    source += "Line " + std::to_string(line) + " of a book of a few megabytes.\n@page\n";
  source += "@chapter 2 Two\n@target 1\nThe end {of the source\n";
  dir.write_file("book.src", source.substr(0, source.rfind('{')) + "\n");
  fs::create_directory(dir / "out");
  bookc::CompileOptions options;
  options.source = dir / "book.src";
  options.output_dir = dir / "out";
  {
    os::testing::FailWritesAfter full(600'000, ENOSPC);
    bookc::CompileResult result = bookc::compile_book(options);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.errors.size(), 1u) << joined(result.errors);
    EXPECT_EQ(0u, result.errors[0].find((dir / "out" / "DATA.BIG").string() + ": cannot write: "))
        << result.errors[0];
  }
  EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{});

  // A source error found after pages were written: the same.
  dir.write_file("book.src", source);
  bookc::CompileResult result = bookc::compile_book(options);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(listing(dir / "out"), std::vector<std::string>{});
}

TEST(ChapterLines, AreCountedAsTheParserReadsLines) {
  struct Case {
    const char* name;
    std::string source;
    int chapters;
  };
  const std::string megabyte_line(1 << 20, 'x');
  const std::vector<Case> cases = {
      {"plain", "@book DATA.ABC\n@chapter IN Intro\ntext\n@chapter 1 One\n", 2},
      {"byte order mark", "\xEF\xBB\xBF@chapter 1 One\n", 1},
      {"mark only on the first line", "text\n\xEF\xBB\xBF@chapter 1 One\n", 0},
      {"CR LF", "@chapter\r\n@chapter 1 One\r\n", 2},
      {"tab", "@chapter\t1\n", 1},
      {"at the end without a line end", "text\n@chapter", 1},
      {"CR at the end", "text\n@chapter\r", 1},
      {"another directive", "@chapters\n@chapter:\n@chapter\rX\n", 0},
      {"not at the line's start", " @chapter 1\nx@chapter 1\n", 0},
      {"a text line", "@@chapter 1 One\n", 0},
      {"past the first read", megabyte_line.substr(0, (1 << 20) - 5) + "\n@chapter 1 One\n", 1},
      {"a line longer than a read", megabyte_line + megabyte_line + "\n@chapter 1 One\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write_file("book.src", c.source);
    EXPECT_EQ(bookc::count_chapter_lines(dir / "book.src"), c.chapters);
  }
  TempDir dir;
  EXPECT_EQ(bookc::count_chapter_lines(dir.path()), std::nullopt);
  EXPECT_EQ(bookc::count_chapter_lines(dir / "missing"), std::nullopt);
}

}  // namespace

}  // namespace compiled_books_test
