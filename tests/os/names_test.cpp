/*
 * Checks two rules on file names by table: which names count as short DOS names, and which of them
 * a wildcard pattern matches. The tables are tied together, because a name that fails the first
 * rule is matched by no pattern in the second, not even "*.*".
 */
#include "os/names.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "os/failure.hpp"
#include "support/temp_dir.hpp"

namespace names_test {

namespace {

TEST(Names, ShortNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  // A name has one to eight characters, then optionally one dot and one to three more:
  // READLAW1.EXE just fits, while READLAWXY.EXE has nine before the dot. A dot must have something
  // on both sides. The literal "A\x01" "B" is split because B is a hex digit and would otherwise
  // become part of the escape.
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
  // The parts before and after the dot are compared separately and without regard to case. A
  // missing extension counts as an empty one, so "DATA.*" matches DATA and "*.*" matches NOEXT,
  // but "*" asks for an empty extension and rejects WITH.EXT. Each "?" covers at most one
  // character, so "?.?" rejects AB.B.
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

}  // namespace

}  // namespace names_test
