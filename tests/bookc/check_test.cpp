// The bookc program itself: --check on good and bad files, and the compile command line.
#include <gtest/gtest.h>

#include <string>

#include "support/book_builder.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace check_test {

namespace {

using testing_support::BookSpec;
using testing_support::TempDir;

using Outcome = testing_support::CommandOutcome;
using testing_support::run_command;
using testing_support::shell_quoted;

// Runs the bookc binary through the shell. Only the program path is quoted here: `arguments` is
// pasted in as it stands, so callers must pass every path through shell_quoted themselves.
Outcome bookc(const std::string& arguments) {
  return run_command(shell_quoted(BOOKC_BINARY) + " " + arguments);
}

// One directory holds a good book, one of the wrong data version, a file too short to be a book
// and a READER.EXE; --check is then given a single file, two files, the whole directory and a name
// that does not exist.
TEST(BookcCheck, DescribesBooksAndTellsWhyOthersAreNot) {
  TempDir dir;
  // The page counts 3, 1 and 120 cover the plural, the singular and the widest number, so the
  // expected lines below also pin the column alignment.
  BookSpec good = BookSpec::simple("DATA.GUD", "Good Book", {3, 1, 120});
  // One two-letter code covers the first chapter only. The chapters after it are numbered from 01,
  // so the one titled Chapter 2 is listed as 01 and Chapter 3 as 02.
  good.codes = "IN";
  good.chapters[0].title = "Introduction";
  testing_support::write_book(dir.path(), good);
  BookSpec old = BookSpec::simple("DATA.OLD", "Old Book", {1});
  // Only the data version differs from an ordinary book, so the refusal must come from that field.
  old.data_version = 1;
  testing_support::write_book(dir.path(), old);
  dir.write_file("DATA.SHT", "short");
  // At this length it would be reported as too short if it were checked, so the absence of its
  // name from the directory's output shows that it was skipped.
  dir.write_file("READER.EXE", "the reader itself is never checked");

  Outcome one = bookc("--check " + shell_quoted((dir / "DATA.GUD").string()));
  EXPECT_EQ(0, one.status) << one.output;
  EXPECT_NE(std::string::npos, one.output.find("DATA.GUD: book")) << one.output;
  EXPECT_NE(std::string::npos, one.output.find("title        Good Book")) << one.output;
  EXPECT_NE(std::string::npos, one.output.find("process date 1226")) << one.output;
  EXPECT_NE(std::string::npos, one.output.find("    IN      3 pages  Introduction\n"))
      << one.output;
  EXPECT_NE(std::string::npos, one.output.find("    01      1 page   Chapter 2\n")) << one.output;
  EXPECT_NE(std::string::npos, one.output.find("    02    120 pages  Chapter 3\n")) << one.output;

  // The refused book comes first and the good one last: a good file at the end must not reset the
  // exit status to 0.
  Outcome bad = bookc("--check " + shell_quoted((dir / "DATA.OLD").string()) + " " +
                      shell_quoted((dir / "DATA.GUD").string()));
  EXPECT_EQ(1, bad.status) << bad.output;
  EXPECT_NE(std::string::npos, bad.output.find("DATA.OLD: not a book: data version 1, expected 2"))
      << bad.output;

  Outcome all = bookc("--check " + shell_quoted(dir.path().string()));
  EXPECT_EQ(1, all.status);
  EXPECT_NE(std::string::npos, all.output.find("DATA.SHT: not a book: shorter than 200 bytes"))
      << all.output;
  EXPECT_EQ(std::string::npos, all.output.find("READER.EXE")) << all.output;

  // A file that cannot be opened gets a message of its own, apart from "not a book", but the same
  // status 1.
  Outcome missing = bookc("--check " + shell_quoted((dir / "DATA.NON").string()));
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.output.find("DATA.NON: cannot read")) << missing.output;
}

TEST(BookcCommand, CompilesIntoTheOutputDirectoryOrReportsAndFails) {
  TempDir dir;
  dir.write_file("guide.src", "@book DATA.GDE\n@title Guide\n@chapter 1 One\nHello.\n");
  // The unknown directive stands on the fourth line, which is the number the message must carry.
  dir.write_file("broken.src", "@book DATA.BRK\n@title Broken\n@chapter 1 One\n@nosuch\n");
  std::filesystem::create_directory(dir / "out");

  Outcome ok =
      bookc(shell_quoted((dir / "guide.src").string()) + " -o " + shell_quoted((dir / "out").string()));
  EXPECT_EQ(0, ok.status) << ok.output;
  EXPECT_NE(std::string::npos, ok.output.find("DATA.GDE, 1 chapter, 1 page")) << ok.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "DATA.GDE"));
  // The directory holds just DATA.GDE at this point, so status 0 means that bookc accepts its own
  // output.
  EXPECT_EQ(0, bookc("--check " + shell_quoted((dir / "out").string())).status);

  Outcome broken =
      bookc(shell_quoted((dir / "broken.src").string()) + " -o " + shell_quoted((dir / "out").string()));
  EXPECT_EQ(1, broken.status);
  EXPECT_NE(std::string::npos, broken.output.find("broken.src:4: unknown directive @nosuch"))
      << broken.output;
  // A source that fails must leave no book behind, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "DATA.BRK"));

  // A stub that is no regular file (here the source's own directory) is a source error too.
  dir.write_file("stub.src", "@book READSTB.EXE\n@title Stub\n@stub .\n@chapter 1 One\nx\n");
  Outcome stub =
      bookc(shell_quoted((dir / "stub.src").string()) + " -o " + shell_quoted((dir / "out").string()));
  EXPECT_EQ(1, stub.status) << stub.output;
  EXPECT_NE(std::string::npos,
            stub.output.find("stub.src:3: the stub file . is a directory, not a regular file"))
      << stub.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "READSTB.EXE"));

  // A wrong command line gives 2, which keeps it apart from the 1 of a source or book that fails.
  EXPECT_EQ(2, bookc("--no-such-option x").status);
  Outcome help = bookc("--help");
  EXPECT_EQ(0, help.status);
  EXPECT_NE(std::string::npos, help.output.find("--check")) << help.output;
}

// -o names a directory that is not there yet: it is made, with its missing parents, for the
// books and for the text files; one that cannot be made is told and nothing is written.
TEST(BookcCommand, OutputDirectoryIsMadeWhenMissing) {
  TempDir dir;
  dir.write_file("guide.src", "@book DATA.GDE\n@title Guide\n@chapter 1 One\nHello.\n");
  dir.write_file("FMAP", "plain figure\n");
  dir.write_file("a-file", "not a directory");
  struct Case {
    const char* mode;    // "" compiles guide.src, "--text" converts FMAP
    const char* output;  // the -o argument, below the temporary directory
    int status;
    // nullptr marks a case that must fail.
    const char* written;  // the file expected in the output directory
    const char* told;     // part of what bookc says
  };
  // Each successful case names a different directory, so none finds one made by an earlier case.
  // The failing ones meet a regular file, first as a parent of the output directory, then as the
  // directory itself.
  const Case cases[] = {
      {"", "new", 0, "DATA.GDE", "DATA.GDE, 1 chapter, 1 page"},
      {"", "deeper/and/deeper", 0, "DATA.GDE", "DATA.GDE, 1 chapter, 1 page"},
      {"--text", "texts/here", 0, "FMAP", ""},
      {"", "a-file/sub", 1, nullptr, "a-file/sub: cannot make the directory: Not a directory"},
      {"--text", "a-file", 1, nullptr, "a-file: not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " -o " + c.output);
    std::string input = shell_quoted((dir / (*c.mode != '\0' ? "FMAP" : "guide.src")).string());
    Outcome run =
        bookc(std::string(c.mode) + " " + input + " -o " + shell_quoted((dir / c.output).string()));
    EXPECT_EQ(c.status, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.told)) << run.output;
    if (c.written != nullptr) {
      EXPECT_TRUE(std::filesystem::is_regular_file(dir / c.output / c.written));
    } else {
      // The failure concerns the directory, not the command line, so the usage text must not
      // appear.
      EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
    }
  }
  // Neither failing case may replace or change the file standing in the way.
  EXPECT_EQ(dir.read_file("a-file"), "not a directory");
}

TEST(BookcCommand, TextFilesBecomeCodePage850WithCrLf) {
  TempDir dir;
  dir.write_file("FMAP",
                 "ZEB\xE2\x96\xBA\n\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9\n\tend\n");
  std::filesystem::create_directory(dir / "out");
  Outcome run =
      bookc("--text " + shell_quoted((dir / "FMAP").string()) + " -o " + shell_quoted((dir / "out").string()));
  EXPECT_EQ(0, run.status) << run.output;
  // Each UTF-8 sequence shrinks to one byte, for example E2 94 8C to DA and C3 A9 to 82; the tab
  // at the line start becomes eight blanks and each LF becomes CR LF. The blank after \xBF also
  // ends that escape, since the c of "caf" would otherwise be read as another hex digit.
  EXPECT_EQ("ZEB\x10\r\n\xDA\xC4\xBF caf\x82\r\n        end\r\n", dir.read_file("out/FMAP"));
}

}  // namespace

}  // namespace check_test
