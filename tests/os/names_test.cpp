#include "os/names.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "os/failure.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(Names, ShortNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"DATA.ABC", true},
      {"data.abc", true},
      {"READLAW1.EXE", true},
      {"A", true},
      {"NOTE.TXT", true},
      {"zeb2.tmp", true},
      {"001-004.MRK", true},
      {"A.B", true},
      {"READ~1.$$$", true},
      {"DATA.1.E", false},
      {"READLAWXY.EXE", false},
      {"DATA.ABCD", false},
      {"DATA.", false},
      {".MRK", false},
      {"", false},
      {".", false},
      {"..", false},
      {"MY FILE.TXT", false},
      {"A*.TXT", false},
      {"A?.TXT", false},
      {"A+B", false},
      {"A,B", false},
      {"A/B", false},
      {"A:B", false},
      {"A;B", false},
      {"A<B", false},
      {"A=B", false},
      {"A>B", false},
      {"A\\B", false},
      {"A[B", false},
      {"A]B", false},
      {"A|B", false},
      {"A\"B", false},
      {"A\tB", false},
      {"A\x01"
       "B",
       false},
      {"A\x7F", false},
  };
  for (const Case& c : cases) EXPECT_EQ(os::is_dos_name(c.name), c.valid) << c.name;
}

TEST(Names, WildcardRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"DATA.*", "DATA.ABC", true},
      {"DATA.*", "DATA", true},
      {"DATA.*", "data.xyz", true},
      {"DATA.*", "DATAX.ABC", false},
      {"DATA.*", "DAT.ABC", false},
      {"*.MRK", "001.mrk", true},
      {"*.MRK", "001.MRKX", false},
      {"*.MRK", "001.HRK", false},
      {"*.MRK", "MRK", false},
      {"READ*.EXE", "READLAW1.EXE", true},
      {"READ*.EXE", "READER.EXE", true},
      {"READ*.EXE", "READ.EXE", true},
      {"READ*.EXE", "read1234.exe", true},
      {"READ*.EXE", "READ.EXE.BAK", false},
      {"READ*.EXE", "REA.EXE", false},
      {"READ*X.EXE", "READLAW1.EXE", true},  // after "*" the rest of the part is ignored
      {"ZEB*.COM", "ZEBCALC.COM", true},
      {"zeb*.dat", "ZEB12.DAT", true},
      {"*.UXT", "12NOTES.UXT", true},
      {"*.*", "ANYTHING.TXT", true},
      {"*.*", "NOEXT", true},
      {"*", "NOEXT", true},
      {"*", "WITH.EXT", false},
      {"DAT?.ABC", "DATA.ABC", true},
      {"DAT?.ABC", "DAT.ABC", true},   // a trailing "?" may match nothing
      {"D?TA.ABC", "DTA.ABC", false},  // one inside may not
      {"????????.???", "READLAW1.EXE", true},
      {"?.?", "A.B", true},
      {"?.?", "AB.B", false},
      {"DATA.A?C", "DATA.ABC", true},
      {"DATA.A?C", "DATA.AC", false},
      {"*.tmp", "READ.TMP", true},
      {"*.*", "DATA.1.E", false},  // not a short name
      {"*.*", "MY FILE.TXT", false},
      {"*.*", "LONGFILENAME.TXT", false},
      {"", "A", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::matches_pattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(Names, ListingIsSortedAndTakesRegularFilesOnly) {
  testing_support::TempDir dir;
  for (const char* name :
       {"DATA.XYZ", "data.abc", "DATA.ABD", "Data.Abc", "READER.EXE", "DATA.1.E", "notes"})
    dir.write_file(name, "x");
  std::filesystem::create_directory(dir / "DATA.DIR");
  std::filesystem::create_symlink(dir / "DATA.XYZ", dir / "DATA.LNK");

  EXPECT_EQ(os::list_matching(dir.path(), "DATA.*"),
            (std::vector<std::string>{"Data.Abc", "data.abc", "DATA.ABD", "DATA.LNK", "DATA.XYZ"}));
  EXPECT_EQ(os::list_matching(dir.path(), "READ*.EXE"), std::vector<std::string>{"READER.EXE"});
  EXPECT_TRUE(os::any_matching(dir.path(), "*.EXE"));
  EXPECT_FALSE(os::any_matching(dir.path(), "*.MRK"));
  EXPECT_TRUE(os::list_matching(dir / "missing", "*.*").empty());
  EXPECT_TRUE(os::list_matching(dir / "notes", "*.*").empty());  // a file, not a directory
}

TEST(Names, UnreadableDirectoryFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every directory";
  testing_support::TempDir dir;
  std::filesystem::path locked = dir / "LOCKED";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  try {
    os::list_matching(locked, "*.*");
    ADD_FAILURE() << "listing an unreadable directory succeeded";
  } catch (const os::Failure& f) {
    EXPECT_EQ(f.number(), 70);
  }
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(Names, ResolveIgnoresLetterCase) {
  testing_support::TempDir dir;
  dir.write_file("data.abc", "x");
  dir.write_file("NOTE.TXT", "x");
  EXPECT_EQ(os::resolve(dir.path(), "DATA.ABC"), dir / "data.abc");
  EXPECT_EQ(os::resolve(dir.path(), "data.abc"), dir / "data.abc");
  EXPECT_EQ(os::resolve(dir.path(), "note.txt"), dir / "NOTE.TXT");
  EXPECT_EQ(os::resolve(dir.path(), "NEW.TXT"), dir / "NEW.TXT");  // for creating
  EXPECT_EQ(os::resolve(dir / "Note.Txt"), dir / "NOTE.TXT");
  EXPECT_EQ(os::resolve(dir / "missing", "A.B"), dir / "missing" / "A.B");
  // When two spellings exist, the exact one wins; otherwise the first in listing order.
  dir.write_file("Data.Abc", "y");
  EXPECT_EQ(os::resolve(dir.path(), "Data.Abc"), dir / "Data.Abc");
  EXPECT_EQ(os::resolve(dir.path(), "DATA.ABC"), dir / "Data.Abc");
}

}  // namespace
