/*
 * Exercises the file operations on real temporary directories: length, free space, permission
 * failures and, above all, creating a file once. The creation tests compare three things after
 * each call: the result, the file's content and the directory's entries, so a leftover temporary
 * file shows up as well as a wrong result. Scoped write-fault objects count writes or make them
 * fail while they live, and a noted stop signal stands in for a real one. Expected failures are
 * compared by number.
 */
#include "os/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "os/replace_file.hpp"
#include "os/signals.hpp"
#include "os/text_file.hpp"
#include "os/write_faults.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace files_test {

namespace {

namespace fs = std::filesystem;
using os::CreateOnce;
using os_test::entry_names;
using os_test::failure_number;
using testing_support::TempDir;

using Names = std::vector<std::string>;

// A footnote-sized record: four bytes of stamp, then text.
std::array<unsigned char, 124> record_of(char c) {
  // The braces zero the array and the loop starts at 4, so the four stamp bytes stay 0 and the
  // other 120 hold c.
  std::array<unsigned char, 124> r{};
  for (std::size_t i = 4; i < r.size(); ++i) r[i] = static_cast<unsigned char>(c);
  return r;
}

std::string repeated(const std::array<unsigned char, 124>& r, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s.append(r.begin(), r.end());
  return s;
}

TEST(Files, Length) {
  TempDir dir;
  dir.write_file("data.abc", "12345");
  std::filesystem::create_directory(dir / "SUB.DIR");
  EXPECT_EQ(os::file_length(dir / "data.abc"), 5);
  EXPECT_EQ(failure_number([&] { os::file_length(dir / "NONE"); }), 53);
  // A directory exists but has no file length, so it gives 75 and not the 53 of a missing name.
  EXPECT_EQ(failure_number([&] { os::file_length(dir / "SUB.DIR"); }), 75);
}

TEST(Files, FreeSpace) {
  TempDir dir;
  EXPECT_GT(os::free_space(dir.path()), 0u);
  EXPECT_EQ(failure_number([&] { os::free_space(dir / "missing"); }), 53);
}

// A write-protected directory or file is "permission denied", the failure the start-up's disk
// test looks for.
TEST(Files, WriteProtectionIsPermissionDenied) {
  // Permission bits do not hold back the superuser, so the calls below would succeed and the
  // expected 70 would not appear.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
  TempDir dir;
  dir.write_file("001.MRK", "x");
  std::filesystem::permissions(dir / "001.MRK", std::filesystem::perms::owner_read);
  // Without write permission the directory takes no new entries and gives none up. The execute bit
  // stays, because without it 001.MRK could not be reached at all.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(failure_number([&] { os::TextOutput(dir / "ZEB.TMP", os::TextOutput::Mode::create); }),
            70);
  EXPECT_EQ(failure_number(
                [&] { os::RecordFile(dir / "001.MRK", 112, os::RecordFile::Access::read_write); }),
            70);
  // Removing a file depends on the directory's permissions, not on the file's own read-only mode.
  EXPECT_EQ(failure_number([&] { os::Directory(dir.path()).remove_file("001.MRK"); }), 70);
  // Entries can be removed only from a writable directory, so the permission must be back before
  // the temporary directory is cleaned up.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

// What is there is used as it is: a file, a link (to a file or to nothing), even a directory.
TEST(CreateFileOnce, CreatesOnlyWhereNothingIs) {
  TempDir outside;
  outside.write_file("OTHER.FOT", "other");
  const auto record = record_of(' ');
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    CreateOnce result;
  };
  const Case cases[] = {
      {"nothing", [](const TempDir&) {}, CreateOnce::created},
      {"a file", [](const TempDir& d) { d.write_file("ABC.FOT", "kept"); }, CreateOnce::existed},
      {"a link to a file",
       [&](const TempDir& d) { fs::create_symlink(outside / "OTHER.FOT", d / "ABC.FOT"); },
       CreateOnce::existed},
      {"a link to nothing",
       [&](const TempDir& d) { fs::create_symlink(outside / "NONE.FOT", d / "ABC.FOT"); },
       CreateOnce::existed},
      {"a directory", [](const TempDir& d) { fs::create_directory(d / "ABC.FOT"); },
       CreateOnce::existed},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.make(dir);
    // symlink_status looks at the link itself, so a link replaced by a regular file would show as
    // a changed type.
    fs::file_status before = fs::symlink_status(dir / "ABC.FOT");
    EXPECT_EQ(os::create_file_once(dir / "ABC.FOT", record, 250), c.result) << c.what;
    // One entry in every case: the name itself, with no temporary file beside it.
    EXPECT_EQ(entry_names(dir.path()), Names{"ABC.FOT"}) << c.what;
    if (c.result == CreateOnce::created) {
      EXPECT_EQ(dir.read_file("ABC.FOT"), repeated(record, 250));
    } else {
      EXPECT_EQ(fs::symlink_status(dir / "ABC.FOT").type(), before.type()) << c.what;
    }
  }
  // Following the links would have changed OTHER.FOT or created NONE.FOT out here.
  EXPECT_EQ(outside.read_file("OTHER.FOT"), "other");
  EXPECT_EQ(entry_names(outside.path()), Names{"OTHER.FOT"});

  TempDir dir;
  dir.write_file("ABC.FOT", "kept");
  EXPECT_EQ(os::create_file_once(dir / "ABC.FOT", record, 250), CreateOnce::existed);
  EXPECT_EQ(dir.read_file("ABC.FOT"), "kept");
  // A count of 0 is valid: it makes an empty file and still reports it as created.
  EXPECT_EQ(os::create_file_once(dir / "EMPTY.FOT", record, 0), CreateOnce::created);
  EXPECT_EQ(dir.read_file("EMPTY.FOT"), "");
  // Two dots do not make a short name, which gives 64; a missing directory gives 76. Neither
  // attempt adds an entry, as the listing below shows.
  EXPECT_EQ(failure_number([&] { os::create_file_once(dir / "A.B.FOT", record, 1); }), 64);
  EXPECT_EQ(failure_number([&] { os::create_file_once(dir / "NO" / "A.FOT", record, 1); }), 76);
  EXPECT_EQ(entry_names(dir.path()), (Names{"ABC.FOT", "EMPTY.FOT"}));
}

// Both ways of moving the finished file into place leave an entry that is there as it is.
TEST(CreateFileOnce, MovesIntoPlaceOnlyWhereNothingIs) {
  // The two loops give four runs: each way of moving, with the target name free and with it taken.
  for (bool no_replace_rename : {true, false}) {
    for (bool there : {false, true}) {
      TempDir dir;
      dir.write_file("NEW.TMP", "new");
      if (there) dir.write_file("ABC.FOT", "there");
      // Both names passed to move_unless_there are relative to this directory descriptor.
      int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      bool moved = os::detail::move_unless_there(fd, "NEW.TMP", "ABC.FOT", no_replace_rename);
      ::close(fd);
      std::string what = std::string(no_replace_rename ? "rename" : "link") +
                         (there ? ", a file there" : ", nothing there");
      EXPECT_EQ(moved, !there) << what;
      EXPECT_EQ(dir.read_file("ABC.FOT"), there ? "there" : "new") << what;
      // After a refused move the source is still there under its own name; after a successful one
      // only the target is left.
      EXPECT_EQ(entry_names(dir.path()), there ? (Names{"ABC.FOT", "NEW.TMP"}) : Names{"ABC.FOT"})
          << what;
    }
  }
}

// Readers that make the file at the same moment: one makes it, whole; the others use it.
TEST(CreateFileOnce, OneOfManyAtTheSameMomentMakesIt) {
  TempDir dir;
  constexpr int kReaders = 8;
  constexpr std::size_t kRecords = 5000;
  // Each thread counts the latch down and waits, so none starts creating before all eight are
  // running.
  std::latch start(kReaders);
  std::atomic<int> created{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&, i] {
      // Each thread fills its records with its own letter, 'A' to 'H', so content mixed from two
      // threads could not pass the comparison below.
      auto record = record_of(static_cast<char>('A' + i));
      start.arrive_and_wait();
      if (os::create_file_once(dir / "ABC.FOT", record, kRecords) == CreateOnce::created) ++created;
    });
  }
  // The joins come before the checks, so the count and the directory are final when they are read.
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(created.load(), 1);
  EXPECT_EQ(entry_names(dir.path()), Names{"ABC.FOT"});
  std::string content = dir.read_file("ABC.FOT");
  // 5000 records of 124 bytes make 620000. This must be an ASSERT, since content[4], the first
  // byte after the stamp, is read next.
  ASSERT_EQ(content.size(), 124 * kRecords);
  EXPECT_EQ(content, repeated(record_of(content[4]), kRecords));  // one reader's, whole
}

TEST(CreateFileOnce, WritesLargeBlocks) {
  TempDir dir;
  // With kNever no write fails; the object is here only to count calls and bytes.
  os::testing::FailWritesAfter counting(os::testing::FailWritesAfter::kNever, 0);
  os::create_file_once(dir / "ABC.FOT", record_of(' '), 10000);
  // 1240000 bytes in at most 10 calls means an average of at least 124000 bytes a call.
  EXPECT_EQ(counting.written(), 124u * 10000);
  EXPECT_LE(counting.calls(), 10u);  // not a write for each record
}

TEST(CreateFileOnce, AFailureLeavesNoFile) {
  TempDir dir;
  // The limits hit three places: before the first byte, five bytes into record 3001 (372005), and
  // one record short of the full 1240000 bytes.
  for (std::uint64_t limit : {0ull, 124ull * 3000 + 5, 124ull * 9999}) {
    os::testing::FailWritesAfter full(limit, ENOSPC);
    EXPECT_EQ(failure_number([&] { os::create_file_once(dir / "ABC.FOT", record_of(' '), 10000); }),
              61)
        << limit;
    // The directory is shared by the three runs, so it must be empty again before the next limit
    // is tried.
    EXPECT_EQ(entry_names(dir.path()), Names{}) << limit;
  }
}

TEST(CreateFileOnce, AStopRequestEndsItAndLeavesNoFile) {
  TempDir dir;
  os::testing::FailWritesAfter counting(os::testing::FailWritesAfter::kNever, 0);
  // The request is noted before the call, so the creation has to notice it before its first write;
  // the zero call count below checks that.
  os::note_stop_signal(SIGTERM);
  int stopped_by = 0;
  try {
    os::create_file_once(dir / "ABC.FOT", record_of(' '), 100000);
  } catch (const os::Interrupted& stop) {
    stopped_by = stop.signal_number;
  }
  // The noted signal belongs to no object in this test and would outlast it, so it is cleared
  // before the checks and cannot stop a later test.
  os::clear_stop_signal();
  EXPECT_EQ(stopped_by, SIGTERM);
  EXPECT_EQ(counting.calls(), 0u);
  EXPECT_EQ(entry_names(dir.path()), Names{});
}

}  // namespace

}  // namespace files_test
