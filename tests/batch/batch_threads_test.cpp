// The batch commands give the same output on one thread and on many: the pages of a book are
// scanned in blocks on every thread, and printed in page order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "batch/batch_run.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"

namespace batch_threads_test {

using namespace testing_support;

TEST(BatchThreads, ManyThreadsPrintWhatOneDoes) {
  TempDir library, scratch;
  // Chapters of uneven lengths across more than a dozen blocks, in two books.
  write_book(library.path(), BookSpec::simple("DATA.ONE", "One", {700, 3, 0, 1200, 257}));
  write_book(library.path(), BookSpec::simple("DATA.TWO", "Two", {300}));
  auto output_of = [&](const batch::Command& command, unsigned threads) {
    const std::filesystem::path file = scratch / ("out" + std::to_string(threads));
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    std::ostringstream err;
    int status = batch::run(command, library.path(), err, {fd, threads});
    ::close(fd);
    EXPECT_EQ(err.str(), "");
    return std::to_string(status) + "\n" + scratch.read_file(file.filename().string());
  };
  const batch::Command commands[] = {
      {batch::Kind::find, "line 1", {}, {}},
      {batch::Kind::find, "page 13 line", {"DATA.ONE"}, {}},
      {batch::Kind::count, "7 line", {}, {}},
      {batch::Kind::dump, "", {"DATA.ONE"}, {}},
  };
  for (const batch::Command& command : commands) {
    SCOPED_TRACE(command.text);
    const std::string one = output_of(command, 1);
    EXPECT_GT(one.size(), 20u);
    EXPECT_EQ(output_of(command, 8), one);
  }
}

}  // namespace batch_threads_test
