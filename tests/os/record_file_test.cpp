#include "os/record_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "os/replace_file.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace record_file_test {

namespace {

using os::RecordFile;
using os_test::failure_number;
using testing_support::TempDir;

using Bytes = std::vector<unsigned char>;

Bytes counting(std::size_t n, unsigned char first = 1) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), first);
  return b;
}

TEST(RecordFile, ReadsBeyondTheEndGiveZeros) {
  TempDir dir;
  Bytes content = counting(250);  // two and a half records of 100 bytes
  dir.write_file("BOOK.DAT", std::string(content.begin(), content.end()));
  RecordFile file(dir / "BOOK.DAT", 100, RecordFile::Access::read);
  EXPECT_EQ(file.length(), 250);
  EXPECT_EQ(file.record_count(), 2);

  struct Case {
    std::int64_t record;
    std::size_t data_bytes;  // bytes of the record inside the file; the rest must be zero
  };
  const Case cases[] = {
      {1, 100}, {2, 100},     {3, 50},
      {4, 0},   {1000000, 0}, {std::numeric_limits<std::int64_t>::max() / 100, 0},
  };
  for (const Case& c : cases) {
    Bytes out(100, 0xEE);
    file.read(c.record, out);
    for (std::size_t i = 0; i < out.size(); ++i) {
      unsigned char expected =
          i < c.data_bytes ? content[static_cast<std::size_t>(c.record - 1) * 100 + i] : 0;
      ASSERT_EQ(out[i], expected) << "record " << c.record << " byte " << i;
    }
  }
  Bytes prefix(10);
  file.read(2, prefix);  // the first bytes of a record only
  EXPECT_EQ(prefix[0], content[100]);
}

TEST(RecordFile, BadRecordNumbersAndSizes) {
  TempDir dir;
  dir.write_file("A.DAT", std::string(200, 'x'));
  RecordFile file(dir / "A.DAT", 200, RecordFile::Access::read_write);
  Bytes record(200);
  Bytes too_long(201);
  struct Case {
    const char* what;
    std::function<void()> action;
    int failure;
  };
  const Case cases[] = {
      {"read 0", [&] { file.read(0, record); }, 63},
      {"read -1", [&] { file.read(-1, record); }, 63},
      {"read beyond any offset",
       [&] { file.read(std::numeric_limits<std::int64_t>::max(), record); }, 63},
      {"write 0", [&] { file.write(0, record); }, 63},
      {"write beyond any offset",
       [&] { file.write(std::numeric_limits<std::int64_t>::max() / 2, record); }, 63},
      {"read longer than a record", [&] { file.read(1, too_long); }, 5},
      {"write longer than a record", [&] { file.write(1, too_long); }, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_number(c.action), c.failure) << c.what;
  EXPECT_EQ(file.length(), 200);
  EXPECT_EQ(failure_number([&] { RecordFile(dir / "A.DAT", 0, RecordFile::Access::read); }), 5);
}

TEST(RecordFile, WritingBeyondTheEndLeavesAZeroGap) {
  TempDir dir;
  Bytes record = counting(112);
  {
    RecordFile file(dir / "zeb2.tmp", 112, RecordFile::Access::read_write);  // created
    EXPECT_EQ(file.record_count(), 0);
    file.write(3, record);
    EXPECT_EQ(file.length(), 3 * 112);
    EXPECT_EQ(file.record_count(), 3);
    Bytes out(112, 0xEE);
    file.read(2, out);
    EXPECT_EQ(out, Bytes(112, 0));
    file.read(3, out);
    EXPECT_EQ(out, record);
    file.write(1, Bytes(4, 'N'));  // the start of a record only
    file.close();
    EXPECT_EQ(failure_number([&] { file.read(1, out); }), 52);
  }
  std::string bytes = dir.read_file("zeb2.tmp");
  ASSERT_EQ(bytes.size(), 3u * 112);
  EXPECT_EQ(bytes.substr(0, 4), "NNNN");
  EXPECT_EQ(bytes.substr(4, 220), std::string(220, '\0'));
  EXPECT_EQ(bytes.substr(224), std::string(record.begin(), record.end()));
}

TEST(RecordFile, OpeningRules) {
  TempDir dir;
  dir.write_file("001.mrk", std::string(112, 'a'));
  Bytes record(112, 'b');
  EXPECT_EQ(failure_number([&] { RecordFile(dir / "DATA.ABC", 200, RecordFile::Access::read); }),
            53);
  EXPECT_FALSE(dir.exists("DATA.ABC"));  // reading never creates
  EXPECT_EQ(
      failure_number([&] { RecordFile(dir / "DATA.1.E", 200, RecordFile::Access::read_write); }),
      64);
  EXPECT_EQ(failure_number(
                [&] { RecordFile(dir / "NO" / "A.DAT", 200, RecordFile::Access::read_write); }),
            76);
  EXPECT_EQ(failure_number([&] { RecordFile(dir.path(), 200, RecordFile::Access::read); }), 75);

  RecordFile book(dir / "001.mrk", 112, RecordFile::Access::read);
  EXPECT_EQ(book.record_count(), 1);
  EXPECT_EQ(failure_number([&] { book.write(1, record); }), 54);

  RecordFile marks(dir / "001.mrk", 112, RecordFile::Access::read_write);
  marks.write(2, record);
  EXPECT_EQ(dir.read_file("001.mrk").size(), 224u);
  EXPECT_EQ(book.record_count(), 2);  // the length is read afresh

  RecordFile moved = std::move(marks);
  EXPECT_EQ(moved.record_count(), 2);
}

}  // namespace

namespace {

// Whether process `pid` waits for a file lock (a waiter's line in /proc/locks is marked "->").
bool waits_for_a_lock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos &&
        line.find(" " + std::to_string(pid) + " ") != std::string::npos)
      return true;
  return false;
}

// Runs `action` in a child process and waits until it waits for a lock (at most a few
// seconds); gives the child's id.
pid_t start_waiting_child(const std::function<void()>& action) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int status = 0;
    try {
      action();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);
  }
  for (int i = 0; i < 500 && !waits_for_a_lock(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return pid;
}

int exit_status(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// A writer waits for the lock another holds, and when the holder put a new file in place of
// the old one meanwhile (as a rewrite does), it writes into the new file.
TEST(RecordFile, LockedWaitsAndFollowsAFileReplacedMeanwhile) {
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see a waiting lock in";
  TempDir dir;
  dir.write_file("A.MRK", "first!");
  std::optional<RecordFile> holder(RecordFile::locked(dir / "A.MRK", 6, RecordFile::Access::read));
  pid_t child = start_waiting_child([&] {
    holder.reset();  // the child's copy of the descriptor: the lock stays with the parent's
    RecordFile out = RecordFile::locked(dir / "A.MRK", 6, RecordFile::Access::read_write);
    out.write(out.record_count() + 1, Bytes{'c', 'h', 'i', 'l', 'd', '!'});
    out.close();
  });
  ASSERT_TRUE(waits_for_a_lock(child));
  os::ReplaceFile rewrite(dir / "A.MRK");
  rewrite.write("newer!");
  rewrite.commit();
  holder.reset();
  EXPECT_EQ(exit_status(child), 0);
  EXPECT_EQ(dir.read_file("A.MRK"), "newer!child!");
}

// A file deleted while a writer waits for its lock is made again for it; a reader waiting for
// it finds it missing.
TEST(RecordFile, LockedAfterTheFileWasDeletedMeanwhile) {
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "no /proc/locks to see a waiting lock in";
  for (RecordFile::Access access : {RecordFile::Access::read_write, RecordFile::Access::read}) {
    TempDir dir;
    dir.write_file("A.MRK", "");
    std::optional<RecordFile> holder(RecordFile::locked(dir / "A.MRK", 6, RecordFile::Access::read));
    pid_t child = start_waiting_child([&] {
      holder.reset();  // the child's copy of the descriptor: the lock stays with the parent's
      RecordFile out = RecordFile::locked(dir / "A.MRK", 6, access);
      if (access == RecordFile::Access::read_write) out.write(1, Bytes{'a', 'g', 'a', 'i', 'n', '!'});
      out.close();
    });
    ASSERT_TRUE(waits_for_a_lock(child));
    std::filesystem::remove(dir / "A.MRK");
    holder.reset();
    if (access == RecordFile::Access::read_write) {
      EXPECT_EQ(exit_status(child), 0);
      EXPECT_EQ(dir.read_file("A.MRK"), "again!");
    } else {
      EXPECT_EQ(exit_status(child), 1);  // Failure 53
      EXPECT_FALSE(dir.exists("A.MRK"));
    }
  }
}

}  // namespace record_file_test
