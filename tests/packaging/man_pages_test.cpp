// The manual pages of man/: each renders with man and with groff's strictest warnings without a
// word on the standard error, and each program's page describes every option its --help names.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "packaging_checks.hpp"

namespace man_pages_test {

namespace {

using packaging::error_output_of;
using packaging::have_tool;
using testing_support::shell_quoted;

struct Page {
  const char* file;   // under man/
  const char* title;  // as the page's header and footer show it
};

const Page pages[] = {
    {"reader.1", "READER(1)"},
    {"bookc.1", "BOOKC(1)"},
    {"bookc-source.5", "BOOKC-SOURCE(5)"},
};

// Test names and messages show the page's file.
void PrintTo(const Page& page, std::ostream* out) { *out << page.file; }

std::filesystem::path page_path(const Page& page) {
  return std::filesystem::path(READER_SOURCE_DIR) / "man" / page.file;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ManualPage : public testing::TestWithParam<Page> {};

TEST_P(ManualPage, RendersWithManWithoutWarnings) {
  if (!have_tool("man")) GTEST_SKIP() << "man (man-db) is not installed";
  const std::string text = packaging::expect_man_renders(page_path(GetParam()));
  EXPECT_NE(text.find(GetParam().title), std::string::npos) << text;
  EXPECT_NE(text.find("NAME"), std::string::npos) << text;
  EXPECT_NE(text.find("SEE ALSO"), std::string::npos) << text;
}

TEST_P(ManualPage, FormatsWithGroffWithoutWarnings) {
  if (!have_tool("groff")) GTEST_SKIP() << "groff is not installed";
  EXPECT_EQ(error_output_of("groff -k -man -ww -z " + shell_quoted(page_path(GetParam()).string())),
            "");
}

// The test's name after the page's file: reader_1, bookc_source_5.
std::string page_test_name(const testing::TestParamInfo<Page>& page) {
  std::string name = page.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, testing::ValuesIn(pages), page_test_name);

// Each program's page describes every option its --help lists: a tagged paragraph (.TP) whose
// tag names it, written \-\- in roff.
TEST(ManualPages, DescribeEveryOptionOfTheProgramsHelp) {
  const struct {
    const char* program;
    const char* page;
  } programs[] = {{READER_BINARY, "reader.1"}, {BOOKC_BINARY, "bookc.1"}};
  for (const auto& p : programs) {
    const std::set<std::string> options = packaging::options_in_help(p.program);
    ASSERT_FALSE(options.empty()) << p.program << " --help names no option";
    const std::string roff = read_text(std::filesystem::path(READER_SOURCE_DIR) / "man" / p.page);
    for (const std::string& option : options) {
      const std::regex described("\\.TP\n\\.B[IR]? [^\n]*\\\\-\\\\-" + option.substr(2) +
                                 "(?![a-z-])");
      EXPECT_TRUE(std::regex_search(roff, described)) << p.page << " does not describe " << option;
    }
  }
}

}  // namespace

}  // namespace man_pages_test
