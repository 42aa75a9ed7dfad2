// The exit report: after the user ends the program, on a directory the reader may not write,
// and after a failure while a page is shown, with what each leaves in "READER.ERR".
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "os/failure.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace exit_report_test {

using namespace testing_support;

namespace {

std::vector<std::string> split(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    out.push_back(text.substr(at, next - at));
  out.push_back(text.substr(at));
  return out;
}

// The version line, the "Code" lines and their figures, as every report begins; `shown` is the
// data version of the page on display.
void expect_report_head(const std::vector<std::string>& lines, int shown = 2) {
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "Version ─► Read V-8.3");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Code V ─► 2  " + std::to_string(shown));
  EXPECT_EQ(lines[3], "Code L ─► 70");
  EXPECT_EQ(lines[4], "");
  const char* codes[] = {"0T", "1F", "2S", "4D"};
  for (int i = 0; i < 4; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(5 + i)];
    EXPECT_TRUE(std::regex_match(line, std::regex(std::string("Code ") + codes[i] + " ─► \\d+")))
        << line;
  }
}

// The report's lines (the scripted reader hands the report over as UTF-8 lines).
std::vector<std::string> report_lines(std::string report) {
  if (!report.empty() && report.back() == '\n') report.pop_back();
  return split(report, "\n");
}

bool has_error_line(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.rfind("Error", 0) == 0) return true;
  return false;
}

// The book directory seen through a read-only mount (as root, for whom file modes stop
// nothing), or with its write bits taken away otherwise. `reason` tells why neither worked.
class ReadOnlyDirectory {
 public:
  explicit ReadOnlyDirectory(const std::filesystem::path& dir) : dir_(dir) {
    if (::geteuid() != 0) {
      if (::chmod(dir.c_str(), 0555) == 0) {
        path_ = dir;
        chmodded_ = true;
      } else {
        reason_ = "chmod failed";
      }
      return;
    }
    // A mount namespace of this process's own, private, so nothing shows outside it and a
    // test that dies leaves no mount behind.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason_ = "cannot make a mount namespace (" + std::string(std::strerror(errno)) + ")";
      return;
    }
    if (::mount(dir.c_str(), view_.path().c_str(), nullptr, MS_BIND, nullptr) != 0) {
      reason_ = "cannot bind-mount (" + std::string(std::strerror(errno)) + ")";
      return;
    }
    mounted_ = true;
    if (::mount(nullptr, view_.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                nullptr) != 0) {
      reason_ = "cannot remount read-only (" + std::string(std::strerror(errno)) + ")";
      return;
    }
    path_ = view_.path();
  }
  ~ReadOnlyDirectory() {
    if (mounted_) ::umount2(view_.path().c_str(), MNT_DETACH);
    if (chmodded_) ::chmod(dir_.c_str(), 0755);
  }
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

  // Empty when the directory could not be made read-only.
  const std::filesystem::path& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path dir_;
  TempDir view_;
  std::filesystem::path path_;
  std::string reason_;
  bool mounted_ = false;
  bool chmodded_ = false;
};

}  // namespace

TEST(ExitReport, NormalExitReportsAndLogsNothing) {
  for (const char* key : {"Q", "Escape"}) {
    for (bool old_log : {false, true}) {
      SCOPED_TRACE(std::string(key) + (old_log ? " with an old READER.ERR" : ""));
      ScriptedReader r;
      write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {2}));
      const std::string old = "Error -> 53 \r\n";
      if (old_log) r.dir.write_file("READER.ERR", old);
      r.script.key(key).key("Enter");  // "     Exit Program": OK
      RunResult res = r.run();
      ASSERT_TRUE(res.exited);
      EXPECT_EQ(res.status, 0);
      std::vector<std::string> lines = report_lines(res.report);
      expect_report_head(lines);
      EXPECT_EQ(lines.size(), 9u) << res.report;
      EXPECT_FALSE(has_error_line(lines));
      if (old_log) {
        EXPECT_EQ(r.dir.read_file("READER.ERR"), old);
      } else {
        EXPECT_FALSE(r.dir.exists("READER.ERR"));
      }
    }
  }
}

TEST(ExitReport, DirectoryTheReaderMayNotWrite) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {2}));
  ReadOnlyDirectory read_only(r.dir.path());
  if (read_only.path().empty()) {
    std::printf("skipped: no read-only book directory could be made here: %s\n",
                read_only.reason().c_str());
    GTEST_SKIP() << read_only.reason();
  }
  r.options.book_directory = read_only.path();
  RunResult res = r.run();
  ASSERT_TRUE(res.exited);
  EXPECT_NE(res.status, 0);
  std::vector<std::string> lines = report_lines(res.report);
  // No page was read yet: the page buffer holds data version 0.
  expect_report_head(lines, 0);
  ASSERT_EQ(lines.size(), 12u) << res.report;
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "WARNING - PROGRAM MUST HAVE DISK ACCESS");
  EXPECT_EQ(lines[11], "");
  EXPECT_FALSE(has_error_line(lines));
  EXPECT_FALSE(r.dir.exists("READER.ERR"));
  EXPECT_FALSE(r.dir.exists("zeb.tmp"));
}

TEST(ExitReport, MissingBookFileWhileShowingAPage) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Book", {3}));
  const std::string old = "an earlier line\r\n";
  r.dir.write_file("READER.ERR", old);
  r.script.check([&](const forms::Screen&) { std::filesystem::remove(r.dir / "DATA.ABC"); });
  r.script.key("Down");
  RunResult res = r.run();
  ASSERT_TRUE(res.exited);
  EXPECT_EQ(res.status, 1);

  std::string log = r.dir.read_file("READER.ERR");
  ASSERT_EQ(log.substr(0, old.size()), old);
  ASSERT_GE(log.size(), old.size() + 2);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  std::vector<std::string> logged =
      split(log.substr(old.size(), log.size() - old.size() - 2), "\r\n");
  ASSERT_EQ(logged.size(), 9u) << log;
  EXPECT_EQ(logged[0], "Error -> 53 ");
  EXPECT_EQ(logged[1], "Error$ -> " + os::failure_message(53));
  EXPECT_TRUE(std::regex_match(logged[2], std::regex("ErLine -> [1-9]\\d* "))) << logged[2];
  EXPECT_TRUE(std::regex_match(logged[3], std::regex("ErDiv  -> -?\\d+ "))) << logged[3];
  EXPECT_EQ(logged[4].rfind("Erdev$ -> ", 0), 0u) << logged[4];
  const char* memory[] = {"Remaining space for temporary strings (in bytes)",
                          "Remaining space in far memory for data and code",
                          "Remaining stack space (in bytes)",
                          "Remaining space within the data segment of the current form"};
  for (int i = 0; i < 4; ++i) {
    const std::string& line = logged[static_cast<std::size_t>(5 + i)];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex("(\\d+ +)(.*)"))) << line;
    EXPECT_EQ(m[2].str(), memory[i]);
    // The text starts a print zone (columns 1, 15, 29, ...), after the figure.
    EXPECT_EQ(m[1].length() % 14, 0) << line;
  }

  // The screen shows the same lines after the head and an empty line.
  std::vector<std::string> shown = report_lines(res.report);
  expect_report_head(shown);
  ASSERT_EQ(shown.size(), 19u) << res.report;
  EXPECT_EQ(shown[9], "");
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(shown[10 + i], logged[i]);
  // The memory is measured once: the "Code" lines show the figures the memory lines log.
  for (std::size_t i = 0; i < 4; ++i) {
    std::smatch code, logged_figure;
    ASSERT_TRUE(std::regex_match(shown[5 + i], code, std::regex("Code .. ─► (\\d+)")));
    ASSERT_TRUE(std::regex_match(logged[5 + i], logged_figure, std::regex("(\\d+) .*")));
    EXPECT_EQ(code[1].str(), logged_figure[1].str()) << shown[5 + i] << "\n" << logged[5 + i];
  }
}

}  // namespace exit_report_test
