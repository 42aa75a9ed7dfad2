// Two readers on one book directory, each a process of its own, setting and deleting marks and
// hyperflags in the same file at the same moment: every record either of them stored is there
// afterwards, and only the deleted ones are gone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace shared_marks_test {

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

struct ReaderRun {
  bool hyperflag_edit = false;
  std::function<void(forms::script::ScriptBackend&)> steps;
};

// Runs each reader in a child process on `books`. The children start up one after the other
// (each makes and deletes the disk test file then) and wait; once all have started they run
// their steps at the same moment. Gives each child's exit status: 0 when its steps ran out, 1
// when it ended through the exit report, 2 when it could not run.
std::vector<int> run_together(const fs::path& books, const std::vector<ReaderRun>& runs) {
  int ready[2], go[2];
  if (::pipe(ready) != 0 || ::pipe(go) != 0) return {};
  std::vector<pid_t> children;
  for (const ReaderRun& run : runs) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      int status = 2;
      {
        ScriptedReader r;
        r.options.book_directory = books;
        r.options.hyperflag_edit = run.hyperflag_edit;
        r.script.check([&](const forms::Screen&) {
          char c = 1;
          if (::write(ready[1], &c, 1) != 1) ::_exit(2);
          // Returns once the parent closed its end: every reader has started.
          while (::read(go[0], &c, 1) > 0) {
          }
        });
        run.steps(r.script);
        status = r.run().exited ? 1 : 0;
      }
      ::_exit(status);
    }
    children.push_back(pid);
    if (pid < 0) break;
    char c = 0;
    if (::read(ready[0], &c, 1) != 1) break;  // the child ended before it started up
  }
  ::close(go[1]);
  ::close(go[0]);
  ::close(ready[0]);
  ::close(ready[1]);
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
      statuses.push_back(-1);
      continue;
    }
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return statuses;
}

std::string numbered(const std::string& stem, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%03d", stem.c_str(), i);
  return name;
}

std::vector<std::string> numbered_names(const std::string& stem, int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(numbered(stem, i));
  return names;
}

// `count` marks (S) or hyperflags (M in hyperflag edit mode) named stem001, stem002, ...
std::function<void(forms::script::ScriptBackend&)> set_named(const std::string& stem, int count,
                                                             bool flags) {
  return [=](forms::script::ScriptBackend& script) {
    for (int i = 1; i <= count; ++i)
      script.key(flags ? "M" : "S").type(numbered(stem, i)).key("Enter");
  };
}

// The names of every whole record of the file, sorted.
std::vector<std::string> sorted_names(const fs::path& file) {
  std::vector<std::string> names;
  for (const auto& buffer : records::read_location_file(file))
    names.emplace_back(records::ConstLocationRecord(buffer).name());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

}  // namespace

TEST(SharedMarks, TwoReadersSettingAtOnceKeepEveryRecord) {
  struct Case {
    const char* what;
    bool flags;
    const char* file;
  };
  const Case cases[] = {
      {"book marks", false, "ABC.MRK"},
      {"hyperflags", true, "ABC.HRK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir books;
    write_book(books.path(), BookSpec::simple("DATA.ABC", "Shared", {3, 4}));
    std::vector<int> statuses =
        run_together(books.path(), {{c.flags, set_named("A", 150, c.flags)},
                                    {c.flags, set_named("B", 150, c.flags)}});
    EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
    EXPECT_EQ(fs::file_size(books / c.file), 300u * records::location_record_size);
    EXPECT_EQ(sorted_names(books / c.file),
              joined(numbered_names("A", 1, 150), numbered_names("B", 1, 150)));
  }
}

// One reader deletes the first 50 of 100 marks in the marker list while the other sets 150
// more in the same file: 200 are left, the other reader's all among them.
TEST(SharedMarks, DeletingWhileAnotherSetsKeepsTheOthersRecords) {
  TempDir books;
  write_book(books.path(), BookSpec::simple("DATA.ABC", "Shared", {3, 4}));
  std::vector<records::LocationBuffer> first;
  for (const std::string& name : numbered_names("D", 1, 100)) {
    records::LocationBuffer buffer = records::blank_location();
    records::LocationRecord rec(buffer);
    rec.set_name(name);
    rec.set_book_file("DATA.ABC");
    rec.set_chapter_number(1);
    rec.set_page_record(4);
    first.push_back(buffer);
  }
  records::write_location_file(books / "ABC.MRK", first);
  auto delete_fifty = [](forms::script::ScriptBackend& script) {
    // The list is sorted: the first entry is always the lowest D mark left.
    script.key("G");
    for (int i = 0; i < 50; ++i) script.key("Del");
    script.key("Esc");
  };
  std::vector<int> statuses =
      run_together(books.path(), {{false, delete_fifty}, {false, set_named("S", 150, false)}});
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  EXPECT_EQ(fs::file_size(books / "ABC.MRK"), 200u * records::location_record_size);
  EXPECT_EQ(sorted_names(books / "ABC.MRK"),
            joined(numbered_names("D", 51, 100), numbered_names("S", 1, 150)));
}

}  // namespace shared_marks_test
