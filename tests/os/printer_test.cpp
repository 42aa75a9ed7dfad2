#include "os/printer.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "os/failure.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace printer_test {

namespace {

using os::Printer;
using testing_support::TempDir;

std::string quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

// The device fault a printer action throws, checked in full; false when nothing was thrown.
bool device_fault(const std::function<void()>& action) {
  try {
    action();
  } catch (const os::Failure& f) {
    EXPECT_EQ(f.number(), 25);
    EXPECT_EQ(f.device_name(), "LPT1:");
    EXPECT_EQ(f.device_code(), 25);
    return true;
  }
  return false;
}

TEST(Printer, LinesGoOutAsUtf8WithCrLf) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string target;
    const char* file;
  };
  const Case cases[] = {
      {"file", (dir / "LPT.TXT").string(), "LPT.TXT"},
      {"command", "|cat > " + quoted(dir / "PIPE.TXT"), "PIPE.TXT"},
  };
  for (const Case& c : cases) {
    Printer printer(c.target);
    printer.print_line("Chapter -> 01");
    printer.print_line("\x82t\x82 \x10\xB3");  // été ►│
    printer.print_line("");
    printer.end_job();
    EXPECT_EQ(dir.read_file(c.file),
              "Chapter -> 01\r\n\xC3\xA9t\xC3\xA9 \xE2\x96\xBA\xE2\x94\x82\r\n\r\n")
        << c.what;
    printer.end_job();  // nothing open: nothing happens
  }
  // A file target is appended to by every job.
  Printer again((dir / "LPT.TXT").string());
  again.print_line("next job");
  again.end_job();
  EXPECT_EQ(dir.read_file("LPT.TXT").substr(dir.read_file("LPT.TXT").size() - 10), "next job\r\n");
}

TEST(Printer, FailuresAreDeviceFaults) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string target;
    int lines;
  };
  const Case cases[] = {
      {"command fails", "|cat > /dev/null; exit 3", 1},
      {"command missing", "|no-such-printer-program-for-the-reader", 1},
      {"command stops reading", "|true", 20000},  // the pipe breaks; SIGPIPE must not end us
      {"directory missing", (dir / "NODIR" / "LPT.TXT").string(), 1},
  };
  for (const Case& c : cases) {
    Printer printer(c.target);
    EXPECT_TRUE(device_fault([&] {
      for (int i = 0; i < c.lines; ++i) printer.print_line(std::string(100, 'x'));
      printer.end_job();
    })) << c.what;
  }
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // ignored only around the writes

  // A FIFO that nobody reads from (in a child, so that a wait cannot hang the test).
  ASSERT_EQ(::mkfifo((dir / "LPT.FIFO").c_str(), 0666), 0);
  EXPECT_EQ(os_test::failure_number_in_child([&] {
              Printer printer((dir / "LPT.FIFO").string());
              printer.print_line("never read");
            }),
            25);
}

TEST(Printer, RetryAfterAFailureStartsAfresh) {
  TempDir dir;
  Printer printer((dir / "OUT" / "LPT.TXT").string());
  EXPECT_TRUE(device_fault([&] { printer.print_line("first"); }));
  std::filesystem::create_directory(dir / "OUT");  // the printer is switched on
  printer.print_line("first");
  printer.print_line("second");
  printer.end_job();
  EXPECT_EQ(dir.read_file("OUT/LPT.TXT"), "first\r\nsecond\r\n");
}

TEST(Printer, CommandMessagesAreKeptOffTheScreen) {
  TempDir dir;
  Printer printer("|echo request id is lp-1; cat > " + quoted(dir / "JOB.TXT") + "; echo done >&2");
  printer.print_line("page");
  printer.end_job();
  EXPECT_EQ(printer.last_output(), "request id is lp-1\ndone\n");
  EXPECT_EQ(dir.read_file("JOB.TXT"), "page\r\n");
}

TEST(Printer, DefaultTarget) {
  struct Case {
    const char* value;
    const char* target;
  };
  const Case cases[] = {
      {nullptr, "|lp"},
      {"", "|lp"},
      {"|cat > somewhere", "|cat > somewhere"},
      {"/dev/lp0", "/dev/lp0"},
  };
  // The value is the caller's: what the environment says does not count here.
  setenv("READER_PRINTER", "|from the environment", 1);
  for (const Case& c : cases) {
    EXPECT_EQ(os::default_printer_target(c.value), c.target) << (c.value ? c.value : "null");
    EXPECT_EQ(Printer(os::default_printer_target(c.value)).target(), c.target);
  }
  unsetenv("READER_PRINTER");
}

}  // namespace

}  // namespace printer_test
