// What the start-up asks of the system for the books, as strace sees the reader run (skipped
// when strace is not installed): discovery opens every book once and tests it with one fstat
// and two reads, and the book shown first is shown from that same opening, its trailer and
// first page not read again.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/shell_command.hpp"
#include "support/temp_dir.hpp"

namespace startup_calls_test {

using namespace testing_support;

namespace {

bool have_strace() { return run_command("command -v strace").status == 0; }

// The calls made on each opening of a file of `dir`, from the opening to the closing of its
// descriptor, by file name: one list of calls per opening, in the order of the trace (strace
// -f output, one call a line).
using Openings = std::map<std::string, std::vector<std::vector<std::string>>>;

// `text` matched as it is by a regular expression.
std::string literally(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

Openings openings(const std::string& trace, const std::string& dir) {
  Openings found;
  const std::regex open_call("open(at)?\\(.*\"" + literally(dir) + "/([^\"]+)\".*= ([0-9]+)$");
  // The openings not closed yet, by descriptor: the file and the number of its opening.
  std::map<std::string, std::pair<std::string, std::size_t>> open_now;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, open_call)) {
      found[m[2]].push_back({line});
      open_now[m[3]] = {m[2], found[m[2]].size() - 1};
      continue;
    }
    for (auto it = open_now.begin(); it != open_now.end(); ++it) {
      const std::string& fd = it->first;
      bool closing = line.find("close(" + fd + ")") != std::string::npos;
      if (!closing && line.find("(" + fd + ",") == std::string::npos) continue;
      found[it->second.first][it->second.second].push_back(line);
      if (closing) open_now.erase(it);
      break;
    }
  }
  return found;
}

int reads_in(const std::vector<std::string>& calls) {
  int n = 0;
  for (const std::string& call : calls) n += call.find("pread") != std::string::npos;
  return n;
}

}  // namespace

TEST(StartupCalls, EachBookIsOpenedOnceAndReadOnce) {
  if (!have_strace()) GTEST_SKIP() << "strace is not installed";
  TempDir work;
  std::filesystem::create_directory(work / "books");
  const std::string books = (work / "books").string();
  for (const char* name : {"DATA.AAA", "DATA.BBB", "READCCC.EXE"})
    write_book(books, BookSpec::simple(name, std::string("Book ") + name, {3, 2}));
  // Companion files of the books not shown are known from the listing alone.
  for (const char* name : {"BBB.FOT", "BBB.CMT", "CCC.FOT", "CCC.CMT"})
    std::ofstream(work / "books" / name) << "x";
  work.write_file("empty.script", "");

  // The leak checker of a sanitizer build does not run under strace.
  CommandOutcome run = run_command(
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -o " +
      shell_quoted((work / "trace").string()) + " " + READER_BINARY +
      " --script " + shell_quoted((work / "empty.script").string()) + " " + shell_quoted(books));
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_NE(run.output.find("Book DATA.AAA - Chapter 1"), std::string::npos) << run.output;

  const std::string trace = work.read_file("trace");
  Openings found = openings(trace, books);
  for (const char* name : {"DATA.AAA", "DATA.BBB", "READCCC.EXE"}) {
    ASSERT_EQ(found[name].size(), 1u) << name << " is opened more than once";
    const std::vector<std::string>& calls = found[name].front();
    if (std::string(name) == "DATA.AAA") {
      // The shown book: the test's trailer and first page, then its first chapter's record.
      EXPECT_EQ(reads_in(calls), 3) << testing::PrintToString(calls);
    } else {
      // The opening, one fstat, the trailer, the first page, the closing.
      EXPECT_EQ(reads_in(calls), 2) << testing::PrintToString(calls);
      EXPECT_EQ(calls.size(), 5u) << testing::PrintToString(calls);
    }
  }
  for (const char* name : {"BBB.FOT", "BBB.CMT", "CCC.FOT", "CCC.CMT"})
    EXPECT_EQ(trace.find("/" + std::string(name) + "\""), std::string::npos)
        << name << ", a companion file of a book not shown, was looked at";
}

}  // namespace startup_calls_test
