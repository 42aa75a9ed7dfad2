/*
 * Tests how os::ReplaceFile builds new content for a file and puts it in place of the old one at
 * commit(). The tests work in temporary directories and compare the target's bytes and often the
 * directory's entry names too, so that a leftover temporary shows up. Where a fault is wanted, a
 * FailWritesAfter object makes writes fail for as long as it is in scope. failure_number() turns a
 * thrown os::Failure into its number, with 0 for an action that completes.
 */
#include "os/replace_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace replace_file_test {

namespace {

namespace fs = std::filesystem;
using os::ReplaceFile;
using os_test::entry_names;
using os_test::failure_number;
using testing_support::TempDir;

using Names = std::vector<std::string>;

TEST(ReplaceFile, BuffersFillsAndWritesAtOffsets) {
  TempDir dir;
  dir.write_file("001.MRK", "the old marks");
  ReplaceFile file(dir / "001.MRK");
  file.write("head");
  file.fill('.', 3);
  // Bytes 1 and 2 of "head..." change, giving "hEAd...". A positioned write does not move the end,
  // so the next write() still goes on at offset 7.
  file.write_at(1, "EA", 2);                // over bytes already written
  file.write(std::string(2 << 20, 'b'));    // larger than the buffer
  // The content so far ends 7 bytes past 2 MiB, so writing at 2 MiB + 20 leaves a gap of 13 zeros,
  // and the 3 new bytes bring the size to 2 MiB + 23.
  file.write_at((2 << 20) + 20, "end", 3);  // past the end: the gap reads as zeros
  EXPECT_EQ(file.size(), (2u << 20) + 23);
  EXPECT_EQ(dir.read_file("001.MRK"), "the old marks");  // nothing shows before commit()
  file.commit();
  std::string expected = "hEAd..." + std::string(2 << 20, 'b') + std::string(13, '\0') + "end";
  EXPECT_EQ(dir.read_file("001.MRK"), expected);
  EXPECT_EQ(entry_names(dir.path()), Names{"001.MRK"});
  EXPECT_EQ(failure_number([&] { file.write("more"); }), 52);
  EXPECT_EQ(failure_number([&] { file.commit(); }), 52);

  {
    // An object that goes without commit() must take its temporary with it and leave the target
    // alone.
    ReplaceFile dropped(dir / "001.MRK");
    dropped.write("never committed");
  }
  EXPECT_EQ(dir.read_file("001.MRK"), expected);
  EXPECT_EQ(entry_names(dir.path()), Names{"001.MRK"});
}

// A write that fails (a full disk, an I/O error) anywhere leaves the old file and no temporary;
// one that does not puts the new file in place.
TEST(ReplaceFile, FailedWritesLeaveTheOldFile) {
  const std::string old_content = "the old figures";
  const std::string new_content = std::string(3 << 20, 'n') + "tail";  // several flushes
  struct Case {
    // How many bytes may be written before the error sets in. A limit of the full length lets the
    // commit succeed, while one byte less already fails.
    std::uint64_t limit;
    int error;
    int failure;  // 0: the write succeeds
  };
  const Case cases[] = {
      {0, ENOSPC, 61},
      {1, ENOSPC, 61},
      {new_content.size() / 2, ENOSPC, 61},
      {new_content.size() / 2, EIO, 57},
      {new_content.size() - 1, EDQUOT, 61},
      {new_content.size(), ENOSPC, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write_file("FIGURES.DAT", old_content);
    int failure = 0;
    {
      // The fault starts after the old file is written and ends with this block, so it affects
      // neither the setup nor the checks below.
      os::testing::FailWritesAfter fault(c.limit, c.error);
      failure = failure_number([&] {
        ReplaceFile file(dir / "FIGURES.DAT");
        // A small piece goes first, then the rest of more than 3 MiB, so the second write meets
        // data that is already pending.
        file.write(new_content.substr(0, 100));
        file.write(new_content.substr(100));
        file.commit();
      });
    }
    EXPECT_EQ(failure, c.failure) << c.limit;
    EXPECT_EQ(dir.read_file("FIGURES.DAT"), c.failure == 0 ? new_content : old_content) << c.limit;
    EXPECT_EQ(entry_names(dir.path()), Names{"FIGURES.DAT"}) << c.limit;
  }
  // The same for positioned writes and fills.
  TempDir dir;
  dir.write_file("FIGURES.DAT", old_content);
  for (int step = 0; step < 2; ++step) {
    os::testing::FailWritesAfter fault(10, ENOSPC);
    // The error may come out of the write itself or only at commit(), depending on buffering, so
    // both are inside the checked action. Either step asks for more than the 10 bytes allowed.
    EXPECT_EQ(failure_number([&] {
                ReplaceFile file(dir / "FIGURES.DAT");
                if (step == 0) file.write_at(0, new_content.data(), 20);
                if (step == 1) file.fill('x', 3 << 20);
                file.commit();
              }),
              61);
  }
  EXPECT_EQ(dir.read_file("FIGURES.DAT"), old_content);
  EXPECT_EQ(entry_names(dir.path()), Names{"FIGURES.DAT"});
}

TEST(ReplaceFile, ALinkIsReplacedItselfNeverWhatItPointsTo) {
  TempDir outside;
  outside.write_file("SHARED.MRK", "shared marks");
  TempDir dir;
  fs::create_symlink(outside / "SHARED.MRK", dir / "001.MRK");
  // This link points to nothing. If the commit followed it, NONE.MRK would appear in the outside
  // directory, which the entry check below rules out.
  fs::create_symlink(outside / "NONE.MRK", dir / "002.MRK");
  for (const char* name : {"001.MRK", "002.MRK"}) {
    ReplaceFile file(dir / name);
    file.write("own marks");
    file.commit();
    EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
    EXPECT_EQ(dir.read_file(name), "own marks") << name;
  }
  EXPECT_EQ(outside.read_file("SHARED.MRK"), "shared marks");
  EXPECT_EQ(entry_names(outside.path()), Names{"SHARED.MRK"});
  EXPECT_EQ(entry_names(dir.path()), (Names{"001.MRK", "002.MRK"}));
}

TEST(ReplaceFile, TargetsAndTheirDirectories) {
  TempDir dir;
  fs::create_directories(dir / "BOOKS" / "LAW");
  {
    ReplaceFile file(dir / "BOOKS" / "LAW" / "index.hyp");  // created where the path says
    file.write("index");
    file.commit();
  }
  EXPECT_EQ(dir.read_file("BOOKS/LAW/index.hyp"), "index");
  EXPECT_EQ(failure_number([&] { ReplaceFile(dir / "NODIR" / "A.DAT"); }), 76);
  // A path whose last part is empty or ".." names no file and gives 64, whereas a missing
  // directory gives 76.
  EXPECT_EQ(failure_number([&] { ReplaceFile(dir / "BOOKS" / ""); }), 64);
  EXPECT_EQ(failure_number([&] { ReplaceFile(dir / "BOOKS" / ".."); }), 64);
  // A directory in the target's place stays.
  EXPECT_EQ(failure_number([&] {
              ReplaceFile file(dir / "BOOKS");
              file.write("x");
              file.commit();
            }),
            75);
  EXPECT_TRUE(fs::is_directory(dir / "BOOKS" / "LAW"));
  EXPECT_EQ(entry_names(dir.path()), Names{"BOOKS"});
  EXPECT_EQ(entry_names(dir / "BOOKS" / "LAW"), Names{"index.hyp"});
}

TEST(ReplaceFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  dir.write_file("DATA.ABC", "old");
  // Owner read and write plus group read, that is 0640. The new content is a new file, so these
  // bits have to be carried over from the old one.
  fs::permissions(dir / "DATA.ABC",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ReplaceFile file(dir / "DATA.ABC");
  file.write("new");
  file.commit();
  EXPECT_EQ(fs::status(dir / "DATA.ABC").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The tail of a file moves further on or back, across the write buffer and in blocks: what lay
// before it stays, the gap it leaves reads as zeros, and writing goes on at the new end.
TEST(ReplaceFile, MovesItsTail) {
  // The pattern repeats after 23 bytes, which divides no power of two, so a block of such a size
  // that is copied twice or to the wrong place changes the bytes.
  const std::string tail = [] {
    std::string bytes(3 << 20, '\0');  // longer than the buffer and than one moved block
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
  }();
  struct Case {
    std::size_t from, to;
  };
  // The moves are none at all, a short one forward where old and new place overlap, one forward
  // past the old end of the tail, and two back. A move forward from 10 to 1210 leaves 10 bytes of
  // 'h', 1200 zeros and then the tail.
  for (const Case& c : {Case{10, 10}, Case{10, 1210}, Case{10, (5u << 20) + 7}, Case{4000, 10},
                        Case{(1u << 20) + 5, 3}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    TempDir dir;
    ReplaceFile file(dir / "DATA.ABC");
    file.write(std::string(c.from, 'h'));
    file.write(tail);
    file.move_tail(c.from, c.to);
    EXPECT_EQ(file.size(), c.to + tail.size());
    file.write("end");
    file.commit();
    // Moving back from 4000 to 10 keeps only the first 10 'h' bytes and shortens the file by 3990,
    // so "end" has to follow the tail at its new place.
    std::string expected = std::string(std::min(c.from, c.to), 'h') +
                           std::string(c.to > c.from ? c.to - c.from : 0, '\0') + tail + "end";
    // A plain comparison keeps a failure from printing megabytes of content.
    EXPECT_TRUE(dir.read_file("DATA.ABC") == expected);
  }
  TempDir dir;
  ReplaceFile file(dir / "DATA.ABC");
  file.write("short");
  // The file has 5 bytes, so a tail that starts at 6 lies past its end.
  EXPECT_EQ(failure_number([&] { file.move_tail(6, 0); }), 63);
}

}  // namespace

}  // namespace replace_file_test
