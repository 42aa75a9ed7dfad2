// The bash completion of reader (completion/reader), sourced in a plain bash with the words of
// a command line set as bash sets them on Tab, in a book directory of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "packaging_checks.hpp"
#include "support/temp_dir.hpp"

namespace completion_test {

namespace {

using testing_support::run_command;
using testing_support::shell_quoted;
using testing_support::TempDir;

// What the completion offers for the words after "reader" when word `at` of them (the last one
// when not given) is being completed, run in `dir`. The completing function is the one the
// file registers for reader.
std::set<std::string> offered(const std::filesystem::path& dir, const std::vector<std::string>& words,
                              std::size_t at = 0) {
  if (at == 0) at = words.size();
  std::string array;
  for (const std::string& word : words) array += " " + shell_quoted(word);
  const std::string script =
      "source " + shell_quoted(std::string(READER_SOURCE_DIR) + "/completion/reader") + "\n"
      "complete=$(complete -p reader) || exit 3\n"
      "function=${complete##*-F }; function=${function%% *}\n"
      "COMP_WORDS=(reader" + array + "); COMP_CWORD=" + std::to_string(at) + "\n"
      "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
      "\"$function\" reader \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  testing_support::CommandOutcome run =
      run_command("cd " + shell_quoted(dir.string()) + " && bash --norc --noprofile -c " +
                  shell_quoted(script));
  EXPECT_EQ(run.status, 0) << run.output;
  std::set<std::string> candidates;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) candidates.insert(line);
  return candidates;
}

class ReaderCompletion : public testing::Test {
 protected:
  void SetUp() override {
    dir.write_file("DATA.ABC", "");
    dir.write_file("readbird.exe", "");
    dir.write_file("NOTE.TXT", "");
    dir.write_file("steps.txt", "");
    std::filesystem::create_directory(dir / "shelf");
    std::filesystem::create_directory(dir / "DATA.DIR");  // a directory is no book
    dir.write_file("shelf/DATA.LHT", "");
  }
  TempDir dir;
};

TEST_F(ReaderCompletion, OffersWhatEachPlaceOnTheLineTakes) {
  const struct {
    std::vector<std::string> words;
    std::size_t at;  // the word being completed, from 1; 0 for the last
    std::set<std::string> expected;
  } cases[] = {
      {{"--f"}, 0, {"--find"}},
      {{"--c"}, 0, {"--count", "--chapter"}},
      {{"--book", ""}, 0, {"DATA.ABC", "readbird.exe"}},
      {{"--book", "d"}, 0, {"DATA.ABC"}},
      {{"--dump", ""}, 0, {"DATA.ABC", "readbird.exe"}},
      // The book directory given on the line, before or after the word being completed.
      {{"shelf", "--book", ""}, 0, {"DATA.LHT"}},
      {{"--dump", "", "shelf"}, 2, {"DATA.LHT"}},
      {{"--script", "st"}, 0, {"steps.txt"}},
      {{"--find", ""}, 0, {}},
      {{"sh"}, 0, {"shelf"}},
  };
  for (const auto& c : cases) {
    std::string line = "reader";
    for (const std::string& word : c.words) line += " '" + word + "'";
    EXPECT_EQ(offered(dir.path(), c.words, c.at), c.expected) << line << ", word " << c.at;
  }
}

// Every option the reader's --help names, the batch commands' options and every switch are
// offered.
TEST_F(ReaderCompletion, OffersEveryOptionAndSwitchOfTheHelp) {
  const std::set<std::string> options = packaging::options_in_help(READER_BINARY);
  ASSERT_FALSE(options.empty());
  const std::set<std::string> got = offered(dir.path(), {"--"});
  for (const std::string& option : options) EXPECT_EQ(got.count(option), 1u) << option;
  for (const char* option : {"--find", "--count", "--dump", "--chapter", "--list", "--book"})
    EXPECT_EQ(got.count(option), 1u) << option;
  const std::set<std::string> switches = offered(dir.path(), {"/"});
  for (const char* sw : {"/E", "/M", "/F", "/C"}) EXPECT_EQ(switches.count(sw), 1u) << sw;
  // A switch typed in small letters is offered as written in the help. (Directories of the
  // root that begin alike are offered too, as a slash also starts an absolute path.)
  EXPECT_EQ(offered(dir.path(), {"/m"}).count("/M"), 1u);
}

}  // namespace

}  // namespace completion_test
