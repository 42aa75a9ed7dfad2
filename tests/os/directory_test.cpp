// The book directory: its kept listing, names without regard to letter case, patterns, the
// names it refuses, and when it lists the directory again.
#include "os/directory.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "os/failure.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace directory_test {

namespace {

using os_test::failure_number;
using testing_support::TempDir;

TEST(Directory, ListingIsSortedAndTakesRegularFilesOnly) {
  TempDir dir;
  for (const char* name :
       {"DATA.XYZ", "data.abc", "DATA.ABD", "Data.Abc", "READER.EXE", "DATA.1.E", "notes"})
    dir.write_file(name, "x");
  std::filesystem::create_directory(dir / "DATA.DIR");
  std::filesystem::create_symlink(dir / "DATA.XYZ", dir / "DATA.LNK");
  std::filesystem::create_symlink(dir / "nowhere", dir / "DATA.BAD");
  ASSERT_EQ(::mkfifo((dir / "DATA.PIP").c_str(), 0600), 0);

  os::Directory d(dir.path());
  EXPECT_EQ(d.list_matching("DATA.*"),
            (std::vector<std::string>{"Data.Abc", "data.abc", "DATA.ABD", "DATA.LNK", "DATA.XYZ"}));
  EXPECT_EQ(d.list_matching("READ*.EXE"), std::vector<std::string>{"READER.EXE"});
  EXPECT_TRUE(d.any_matching("*.EXE"));
  EXPECT_FALSE(d.any_matching("*.MRK"));
  EXPECT_FALSE(d.file_exists("DATA.PIP"));  // a FIFO is not a file
  EXPECT_FALSE(d.file_exists("DATA.DIR"));
  EXPECT_TRUE(os::Directory(dir / "missing").list_matching("*.*").empty());
  EXPECT_TRUE(os::Directory(dir / "notes").list_matching("*.*").empty());  // a file, not a directory
}

TEST(Directory, UnreadableDirectoryFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every directory";
  TempDir dir;
  std::filesystem::path locked = dir / "LOCKED";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  EXPECT_EQ(failure_number([&] { os::Directory(locked).list_matching("*.*"); }), 70);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(Directory, NamesAreFoundWithoutRegardToLetterCase) {
  TempDir dir;
  dir.write_file("data.abc", "x");
  dir.write_file("NOTE.TXT", "x");
  os::Directory d(dir.path());
  EXPECT_EQ(d.resolve_inside("DATA.ABC"), dir / "data.abc");
  EXPECT_EQ(d.resolve_inside("data.abc"), dir / "data.abc");
  EXPECT_EQ(d.resolve_inside("note.txt"), dir / "NOTE.TXT");
  EXPECT_EQ(d.resolve_inside("NEW.TXT"), dir / "NEW.TXT");  // for creating
  EXPECT_TRUE(d.file_exists("Note.Txt"));
  EXPECT_FALSE(d.file_exists("DATA.XYZ"));
  EXPECT_EQ(os::Directory(dir / "missing").resolve_inside("A.B"), dir / "missing" / "A.B");
  // When two spellings exist, the exact one wins; otherwise the first in listing order.
  dir.write_file("Data.Abc", "y");
  d.changed();
  EXPECT_EQ(d.resolve_inside("Data.Abc"), dir / "Data.Abc");
  EXPECT_EQ(d.resolve_inside("DATA.ABC"), dir / "Data.Abc");
}

TEST(Directory, NamesFromDataStayInside) {
  struct Case {
    const char* name;
    bool plain;
  };
  const Case cases[] = {{"/etc/passwd", false}, {"../x", false}, {"a/b", false}, {"..", false},
                        {".", false},           {"", false},     {"MAP", true},  {"..A", true}};
  TempDir dir;
  os::Directory d(dir.path());
  for (const Case& c : cases) {
    EXPECT_EQ(os::is_plain_name(c.name), c.plain) << c.name;
    EXPECT_EQ(failure_number([&] { d.resolve_inside(c.name); }), c.plain ? 0 : 64) << c.name;
    if (!c.plain) {
      EXPECT_FALSE(d.file_exists(c.name)) << c.name;
      EXPECT_FALSE(d.find(c.name)) << c.name;
    }
  }
  EXPECT_EQ(d.resolve_inside("MAP"), dir / "MAP");
}

TEST(Directory, RemoveAndRenameKeepTheListingCurrent) {
  TempDir dir;
  dir.write_file("data.abc", "12345");
  std::filesystem::create_directory(dir / "SUB.DIR");
  os::Directory d(dir.path());
  ASSERT_TRUE(d.file_exists("DATA.ABC"));
  d.remove_file("Data.Abc");
  EXPECT_FALSE(dir.exists("data.abc"));
  EXPECT_FALSE(d.file_exists("DATA.ABC"));
  EXPECT_EQ(failure_number([&] { d.remove_file("DATA.ABC"); }), 53);
  EXPECT_EQ(failure_number([&] { d.remove_file("SUB.DIR"); }), 75);

  // A link is removed itself; what it points to stays.
  dir.write_file("TARGET.TXT", "keep");
  std::filesystem::create_symlink(dir / "TARGET.TXT", dir / "LINK.TXT");
  d.changed();
  d.remove_file("link.txt");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "LINK.TXT"));
  EXPECT_EQ(dir.read_file("TARGET.TXT"), "keep");
}

TEST(Directory, RenameRules) {
  struct Case {
    const char* from;
    const char* to;
    int failure;
  };
  const Case cases[] = {
      {"zeb2.tmp", "001.MRK", 58},   // target exists (in another letter case)
      {"MISSING", "NEW.TXT", 53},    // nothing to rename
      {"zeb2.tmp", "DATA.1.E", 64},  // not a short name
      {"zeb2.tmp", "../X.TMP", 64},  // not a name in the directory
      {"zeb2.tmp", "READ.TMP", 0},  {"ZEB12.DAT", "zeb12.EXE", 0},  // found without regard to case
      {"READ.TMP", "Read.Tmp", 0},                                  // a change of letter case only
  };
  TempDir dir;
  dir.write_file("zeb2.tmp", "new");
  dir.write_file("001.mrk", "old");
  dir.write_file("zeb12.dat", "package");
  os::Directory d(dir.path());
  for (const Case& c : cases)
    EXPECT_EQ(failure_number([&] { d.rename_file(c.from, c.to); }), c.failure)
        << c.from << " -> " << c.to;
  EXPECT_EQ(dir.read_file("001.mrk"), "old");
  EXPECT_EQ(dir.read_file("Read.Tmp"), "new");
  EXPECT_FALSE(dir.exists("READ.TMP"));
  EXPECT_EQ(dir.read_file("zeb12.EXE"), "package");
  EXPECT_TRUE(d.file_exists("READ.TMP"));
}

TEST(Directory, RemoveMatchingDeletesOnlyMatches) {
  TempDir dir;
  for (const char* name : {"001.MRK", "002.mrk", "001.HRK", "MRK", "A.TMP"}) dir.write_file(name, "x");
  os::Directory d(dir.path());
  d.remove_matching("*.MRK");
  EXPECT_FALSE(dir.exists("001.MRK"));
  EXPECT_FALSE(dir.exists("002.mrk"));
  EXPECT_TRUE(dir.exists("001.HRK"));
  EXPECT_TRUE(dir.exists("MRK"));
  EXPECT_FALSE(d.any_matching("*.MRK"));
  d.remove_matching("*.MRK");  // nothing left to match
  os::Directory(dir / "missing").remove_matching("*.*");
}

// Look-ups of names that are not there, patterns and existence tests all use the one listing;
// the directory is read again only when it changed.
TEST(Directory, ListsOnlyWhenTheDirectoryChanged) {
  TempDir dir;
  for (int i = 0; i < 200; ++i) dir.write_file("FILE" + std::to_string(i) + ".TXT", "x");
  // A listing made right after a change is read once more after the time stamps' grain.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  os::Directory d(dir.path());
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(d.file_exists("ABC.FOT"));
    EXPECT_TRUE(d.any_matching("*.TXT"));
  }
  EXPECT_LE(d.listings(), 2);
  long before = d.listings();

  // Another program adds a file: the modification time tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  dir.write_file("abc.fot", "x");
  EXPECT_TRUE(d.file_exists("ABC.FOT"));
  EXPECT_GT(d.listings(), before);

  // A file written at once after the listing was read, within the stamp's grain, is seen once
  // the grain has passed.
  d.changed();
  EXPECT_FALSE(d.file_exists("NEW.TXT"));
  dir.write_file("NEW.TXT", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(d.file_exists("NEW.TXT"));
}

// Files and the directory itself as a library long unchanged has them.
void age(const TempDir& dir) {
  const struct timespec an_hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), an_hour_ago, AT_SYMLINK_NOFOLLOW), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), an_hour_ago, 0), 0);
}

// The reader's own creations, deletions and renames are written into the kept listing: the
// directory is not listed for them (once more at most, when a moment has passed after them,
// for a change of another program that the same moment could hide).
TEST(Directory, OwnChangesUpdateTheListingInPlace) {
  TempDir dir;
  for (const char* name : {"DATA.ABC", "OLD.TXT", "A.TMP", "001.HRK", "002.hrk", "KEEP.MRK"})
    dir.write_file(name, "x");
  age(dir);
  os::Directory d(dir.path());
  ASSERT_TRUE(d.file_exists("DATA.ABC"));
  ASSERT_EQ(d.listings(), 1);

  // Made through resolve_for_writing: seen at once, in its place in the order.
  std::ofstream(d.resolve_for_writing("new.txt")) << "made";
  EXPECT_EQ(d.find("NEW.TXT"), "new.txt");
  EXPECT_TRUE(d.file_exists("New.Txt"));
  EXPECT_EQ(d.list_matching("*.TXT"), (std::vector<std::string>{"new.txt", "OLD.TXT"}));
  // Asked for but never made: not there.
  d.resolve_for_writing("NEVER.TXT");
  EXPECT_FALSE(d.find("NEVER.TXT"));
  // Appended to: still one entry.
  std::ofstream(d.resolve_for_writing("OLD.TXT"), std::ios::app) << "more";
  EXPECT_EQ(d.list_matching("*.TXT"), (std::vector<std::string>{"new.txt", "OLD.TXT"}));

  d.remove_file("old.txt");
  EXPECT_FALSE(d.find("OLD.TXT"));
  d.rename_file("a.tmp", "B.MRK");
  EXPECT_FALSE(d.find("A.TMP"));
  EXPECT_EQ(d.list_matching("*.MRK"), (std::vector<std::string>{"B.MRK", "KEEP.MRK"}));
  d.rename_file("B.MRK", "b.mrk");  // a change of letter case
  EXPECT_EQ(d.list_matching("*.MRK"), (std::vector<std::string>{"b.mrk", "KEEP.MRK"}));
  d.remove_matching("*.HRK");
  EXPECT_FALSE(d.any_matching("*.HRK"));
  EXPECT_EQ(d.list_matching("*.*"),
            (std::vector<std::string>{"b.mrk", "DATA.ABC", "KEEP.MRK", "new.txt"}));
  EXPECT_LE(d.listings(), 2);

  // Whatever the moment, the listing agrees with the directory once it has passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(d.list_matching("*.*"),
            (std::vector<std::string>{"b.mrk", "DATA.ABC", "KEEP.MRK", "new.txt"}));
}

// A pass of look-ups, such as the start-up's, checks the directory once for others' changes;
// the reader's own changes within it are seen at once as outside one, another program's once a
// moment has passed since the check, and every change after the pass.
TEST(Directory, APassSeesTheReadersOwnChangesAtOnce) {
  TempDir dir;
  dir.write_file("DATA.ABC", "x");
  dir.write_file("DAT.ERR", "x");
  age(dir);
  os::Directory d(dir.path());
  {
    os::Directory::Pass pass(d);
    ASSERT_TRUE(d.file_exists("DAT.ERR"));
    d.remove_file("DAT.ERR");
    EXPECT_FALSE(d.file_exists("DAT.ERR"));
    std::ofstream(d.resolve_for_writing("zeb.tmp")) << "";
    EXPECT_TRUE(d.file_exists("ZEB.TMP"));
    d.remove_file("zeb.tmp");
    EXPECT_FALSE(d.find("zeb.tmp"));
    std::ofstream(d.resolve_for_writing("DAT.ERR"), std::ios::app) << "line";
    EXPECT_EQ(d.list_matching("DA*.*"), (std::vector<std::string>{"DAT.ERR", "DATA.ABC"}));
    EXPECT_EQ(d.listings(), 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    dir.write_file("OTHER.TXT", "x");
    EXPECT_TRUE(d.file_exists("OTHER.TXT"));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  dir.write_file("LATER.TXT", "x");
  EXPECT_TRUE(d.file_exists("LATER.TXT"));
}

// Another program's change is still seen: at once when it comes apart from the reader's own,
// once the moment has passed when it comes right after one; and changed() reads it all again.
TEST(Directory, OthersChangesAreReadAgain) {
  TempDir dir;
  dir.write_file("DATA.ABC", "x");
  dir.write_file("X.TMP", "x");
  age(dir);
  os::Directory d(dir.path());
  ASSERT_TRUE(d.file_exists("DATA.ABC"));

  // Right after the reader's own deletion.
  d.remove_file("X.TMP");
  dir.write_file("OTHER.TXT", "x");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(d.file_exists("OTHER.TXT"));
  EXPECT_FALSE(d.find("X.TMP"));

  // Long after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  dir.write_file("LATER.TXT", "x");
  EXPECT_TRUE(d.file_exists("LATER.TXT"));

  // A change the modification time cannot tell (the directory's time put back, as an unpacking
  // program might leave it): the reader says changed(), and the directory is listed again.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(d.file_exists("DATA.ABC"));
  struct stat st {};
  ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
  dir.write_file("UNTOLD.TXT", "x");
  const struct timespec as_before[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), as_before, 0), 0);
  long before = d.listings();
  EXPECT_FALSE(d.file_exists("UNTOLD.TXT"));
  EXPECT_EQ(d.listings(), before);
  d.changed();
  EXPECT_TRUE(d.file_exists("UNTOLD.TXT"));
  EXPECT_EQ(d.listings(), before + 1);
}

}  // namespace

}  // namespace directory_test
