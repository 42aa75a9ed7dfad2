// `cmake --install` of this build into a prefix of the test's own: the programs run from its bin
// directory, the demo library holds the books the build compiled, the manual pages render and
// the completions parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "packaging_checks.hpp"
#include "support/temp_dir.hpp"

namespace install_test {

namespace {

using packaging::have_tool;
using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::TempDir;

// Each test installs afresh into its own prefix, so nothing one test does there reaches another. A
// failed install is fatal in SetUp, and the test body is then not run.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    // The --prefix given here overrides the one the build was configured with, which keeps the
    // install inside the temporary directory.
    testing_support::CommandOutcome installed =
        run_command(shell_quoted(READER_CMAKE_COMMAND) + " --install " +
                    shell_quoted(READER_BUILD_DIR) + " --prefix " + shell_quoted(prefix.path()));
    ASSERT_EQ(installed.status, 0) << installed.output;
  }

  // The path comes back unquoted: callers that build a command line quote it themselves, while
  // expect_lists_books does its own quoting.
  std::string program(const char* name) const { return (prefix / "bin" / name).string(); }
  std::filesystem::path library() const { return prefix / "share/reader/demo-library"; }

  TempDir prefix;
};

TEST_F(Installed, ProgramsRunFromTheBinDirectory) {
  testing_support::CommandOutcome version = run_command(shell_quoted(program("reader")) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("reader " READER_VERSION, 0), 0u) << version.output;

  testing_support::CommandOutcome help = run_command(shell_quoted(program("bookc")) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: bookc"), std::string::npos) << help.output;
  // Equality is stricter than the prefix test on reader above: bookc has to print this one line
  // and nothing else.
  EXPECT_EQ(run_command(shell_quoted(program("bookc")) + " --version").output,
            "bookc " READER_VERSION "\n");
}

TEST_F(Installed, DemoLibraryHoldsTheBooksOfTheBuild) {
  // book_files gives bare file names, so sets taken from two different directories can be
  // compared. Contents are not compared, only names.
  const std::set<std::string> books = packaging::book_files(library());
  EXPECT_EQ(books, packaging::book_files(std::filesystem::path(READER_BUILD_DIR) / "library"));
  // Two empty sets would be equal too, so without this lower bound the test would pass with no
  // books on either side.
  EXPECT_GE(books.size(), 3u);
  testing_support::CommandOutcome checked =
      run_command(shell_quoted(program("bookc")) + " --check " + shell_quoted(library().string()));
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(Installed, ReaderListsTheDemoBooks) {
  packaging::expect_lists_books(program("reader"), library());
}

TEST_F(Installed, ManualPagesRender) {
  if (!have_tool("man")) GTEST_SKIP() << "man (man-db) is not installed";
  const struct {
    const char* path;
    const char* title;
  } pages[] = {{"share/man/man1/reader.1", "READER(1)"},
               {"share/man/man1/bookc.1", "BOOKC(1)"},
               {"share/man/man5/bookc-source.5", "BOOKC-SOURCE(5)"}};
  for (const auto& page : pages) {
    // A missing page ends the whole test here, so the pages after it are not looked at. A wrong
    // title below is not fatal, and the loop goes on.
    ASSERT_TRUE(std::filesystem::is_regular_file(prefix / page.path)) << page.path;
    EXPECT_NE(packaging::expect_man_renders(prefix / page.path).find(page.title), std::string::npos)
        << page.path;
  }
}

TEST_F(Installed, CompletionsAreInPlaceAndParse) {
  for (const char* name : {"reader", "bookc"}) {
    const std::filesystem::path file = prefix / "share/bash-completion/completions" / name;
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    // With -n bash reads the script and checks its syntax without running it, so no completion
    // gets registered or tried here.
    testing_support::CommandOutcome parsed = run_command("bash -n " + shell_quoted(file.string()));
    EXPECT_EQ(parsed.status, 0) << parsed.output;
    // Exit status 0 alone is not enough: a message printed during the parse fails the test as
    // well.
    EXPECT_EQ(parsed.output, "");
  }
}

}  // namespace

}  // namespace install_test
