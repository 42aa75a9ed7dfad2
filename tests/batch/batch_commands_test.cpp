// The batch commands as a user runs them from the shell: the real reader binary on a small
// library, its output, its messages and its exit status; and the counts beside what Word Line
// Count shows on the screen for the same book.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace batch_commands_test {

using namespace testing_support;

namespace {

// A book with a coded introduction, two numbered chapters (the second empty) and an appendix:
// the chapter list reads IN, 01, 02, AP. Lines are code page 850 (0x10 is the ► glyph).
BookSpec alpha_book() {
  BookSpec book;
  book.file_name = "DATA.ABC";
  book.title = "Alpha Book";
  book.codes = "INAP";
  book.chapters = {
      {"Introduction", 1, {{"The lantern of the harbour", "a glyph \x10 arrow",
                            "ends with a word", "a word, and more", "  two leading blanks"}}, {}},
      {"One", 3, {{"first page"}, {"lantern on page two"}}, {}},
      {"Two", 0, {}, {}},
      {"Appendix", 2, {{"appendix"}, {"", "", "LANTERN in capitals   "}}, {}},
  };
  return book;
}

BookSpec second_book() {
  BookSpec book = BookSpec::simple("DATA.DEF", "Second Book", {2});
  book.chapters[0].page_lines = {{"another lantern"}};
  return book;
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The reader run through the shell with `args` (already quoted), stdout and stderr apart.
Outcome run_reader(const std::string& args, const TempDir& scratch) {
  const std::filesystem::path out = scratch / "stdout", err = scratch / "stderr";
  CommandOutcome run = run_command("{ " + shell_quoted(READER_BINARY) + " " + args + " >" +
                                   shell_quoted(out.string()) + " 2>" +
                                   shell_quoted(err.string()) + "; }");
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  return {run.status, read(out), read(err)};
}

class BatchCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    write_book(library.path(), alpha_book());
    write_book(library.path(), second_book());
    // Refused by discovery: no title marker. Named by nothing, it is passed over silently.
    library.write_file("DATA.BAD", std::string(3000, 'x'));
    library.write_file("NOTES.TXT", "not a book\n");
  }
  Outcome run(const std::string& args) { return run_reader(args + " " + dir(), scratch); }
  std::string dir() const { return shell_quoted(library.path().string()); }

  TempDir library, scratch;
};

// What the directory holds: names, sizes and modification times.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> snapshot(const TempDir& dir) {
  std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    files[entry.path().filename().string()] = {static_cast<std::uintmax_t>(st.st_size),
                                               st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return files;
}

}  // namespace

TEST_F(BatchCommands, FindPrintsEveryMatchingLineWithItsPlace) {
  struct Case {
    const char* args;
    const char* out;
    int status;
  };
  const Case cases[] = {
      // Hits in several chapters and books, case-blind, numbered as the lists number them.
      {"--find lantern",
       "DATA.ABC:IN:1:1:The lantern of the harbour\n"
       "DATA.ABC:01:2:1:lantern on page two\n"
       "DATA.ABC:AP:2:3:LANTERN in capitals\n"
       "DATA.DEF:01:1:1:another lantern\n",
       0},
      // Blanks count: the trailing blank matches the blanks that fill a short line.
      {"--find ' word '", "DATA.ABC:IN:1:3:ends with a word\n", 0},
      {"--find '  two'", "DATA.ABC:IN:1:5:  two leading blanks\n", 0},
      // The glyph typed in UTF-8 is the code page's character, and is printed as the screen shows it.
      {"--find '►'", "DATA.ABC:IN:1:2:a glyph ► arrow\n", 0},
      // A book named twice, in another case, is read once.
      {"--find lantern --book data.def --book DATA.DEF", "DATA.DEF:01:1:1:another lantern\n", 0},
      {"--find='Chapter 2 page 3 line 18'", "DATA.ABC:01:3:18:Chapter 2 page 3 line 18\n", 0},
      {"--find zyzzyva", "", 1},
      // A character no book can hold matches nothing.
      {"--find '€'", "", 1},
      {"--count lantern", "DATA.ABC:3\nDATA.DEF:1\n", 0},
      {"--count zyzzyva", "DATA.ABC:0\nDATA.DEF:0\n", 1},
      {"--list", "DATA.ABC\tAlpha Book\t4\t6\nDATA.DEF\tSecond Book\t1\t2\n", 0},
      {"--list --book data.def", "DATA.DEF\tSecond Book\t1\t2\n", 0},
      // An empty chapter prints nothing, and succeeds.
      {"--dump data.abc --chapter 02", "", 0},
      {"--dump DATA.ABC --chapter 2", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome o = run(c.args);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, c.status);
  }
}

TEST_F(BatchCommands, DumpPrintsThePagesAsTextWithAFormFeedLineBetween) {
  Outcome whole = run("--dump data.abc");
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; at < whole.out.size(); at = next + 1) {
    next = whole.out.find('\n', at);
    ASSERT_NE(next, std::string::npos) << "every line ends with LF";
    lines.push_back(whole.out.substr(at, next - at));
  }
  // 6 pages of 18 lines and 5 form-feed lines between them.
  ASSERT_EQ(lines.size(), 6u * 18 + 5);
  EXPECT_EQ(lines[0], "The lantern of the harbour");
  EXPECT_EQ(lines[1], "a glyph ► arrow");
  EXPECT_EQ(lines[18], "\f");
  EXPECT_EQ(lines[19], "first page");
  EXPECT_EQ(lines[6 * 19 - 1 - 18 + 2], "LANTERN in capitals");  // the last page's third line
  for (const std::string& line : lines)
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "right-trimmed: '" << line << "'";

  Outcome chapter = run("--dump DATA.ABC --chapter ap");
  EXPECT_EQ(chapter.status, 0);
  EXPECT_EQ(chapter.out.substr(0, 9), "appendix\n");
  EXPECT_EQ(std::count(chapter.out.begin(), chapter.out.end(), '\f'), 1);
}

TEST_F(BatchCommands, ErrorsNameTheFileAndTheOtherBooksAreStillRead) {
  const auto before = snapshot(library);
  struct Case {
    std::string args;  // the book directory is added after them
    std::string out;
    std::string err;   // a part of the message
  };
  const Case cases[] = {
      {"--count lantern --book DATA.XYZ --book DATA.DEF", "DATA.DEF:1\n", "reader: DATA.XYZ: no such book\n"},
      {"--find lantern --book DATA.BAD", "", "reader: DATA.BAD: not a book: "},
      {"--count lantern --book NOTES.TXT", "", "reader: NOTES.TXT: not a book"},
      {"--dump DATA.BAD", "", "reader: DATA.BAD: not a book"},
      {"--dump DATA.XYZ", "", "reader: DATA.XYZ: no such book"},
      {"--dump DATA.ABC --chapter 07", "", "reader: DATA.ABC: no chapter 07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome o = run(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, c.out);
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line: " << o.err;
  }
  // Batch mode only reads: no disk test file, no DAT.ERR, no READER.ERR.
  EXPECT_EQ(snapshot(library), before);

  Outcome missing = run_reader("--list " + shell_quoted((library / "missing").string()), scratch);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing: no such directory"), std::string::npos) << missing.err;

  for (const std::string& usage : {"--find x --count y " + dir(), "--chapter 01 --list " + dir(),
                                  "--dump A --book B " + dir(), dir() + " --find"}) {
    SCOPED_TRACE(usage);
    Outcome o = run_reader(usage, scratch);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("Try 'reader --help'"), std::string::npos) << o.err;
  }
}

TEST_F(BatchCommands, CountsAreThoseWordLineCountShows) {
  for (const char* text : {"lantern", " word ", "line 1", "a"}) {
    SCOPED_TRACE(text);
    Outcome o = run("--count " + shell_quoted(text) + " --book DATA.ABC");
    ASSERT_EQ(o.out.rfind("DATA.ABC:", 0), 0u) << o.out << o.err;
    const std::string count = o.out.substr(9, o.out.size() - 10);

    ScriptedReader r;
    write_book(r.dir.path(), alpha_book());
    r.script.keys({"Down", "T", "W"}).type(text).key("Enter");
    bool seen = false;
    r.script.check([&](const forms::Screen&) {
      seen = true;
      EXPECT_NE(r.screen_text().find("Finds──► " + count + " "), std::string::npos)
          << "batch count " << count << "\n" << r.screen_text();
    });
    r.script.key("Enter");
    r.run();
    EXPECT_TRUE(seen);
  }
}

TEST(BatchOutput, AClosedPipeEndsQuietly) {
  TempDir library, scratch;
  write_book(library.path(), BookSpec::simple("DATA.BIG", "Big", {200, 200}));
  // Far more output than a pipe holds: the reader meets the closed pipe while writing.
  CommandOutcome o = run_command("bash -c " + shell_quoted(
      shell_quoted(READER_BINARY) + " --find line " + shell_quoted(library.path().string()) +
      " 2>" + shell_quoted((scratch / "err").string()) +
      " | head -1; exit ${PIPESTATUS[0]}"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.output, "DATA.BIG:01:1:1:Chapter 1 page 1 line 1\n");
  EXPECT_EQ(scratch.read_file("err"), "");
}

TEST_F(BatchCommands, ADamagedBookIsReportedAndTheOthersAreStillRead) {
  // A book discovery takes, whose chapter base points before the file: its chapters cannot be
  // read.
  write_book(library.path(), BookSpec::simple("DATA.DMG", "Damaged", {2}));
  std::string bytes = library.read_file("DATA.DMG");
  const std::size_t trailer = bytes.size() - records::directory_record_size;
  const std::int32_t before_file = -5;
  std::memcpy(bytes.data() + trailer + records::ConstTrailerRecord::chapter_base_offset,
              &before_file, sizeof before_file);
  library.write_file("DATA.DMG", bytes);

  for (const char* args : {"--count lantern", "--find lantern", "--list"}) {
    SCOPED_TRACE(args);
    Outcome o = run(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind("reader: DATA.DMG: ", 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.out.find("DATA.ABC"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("DATA.DEF"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("DATA.DMG"), std::string::npos) << o.out;
  }
}

}  // namespace batch_commands_test
