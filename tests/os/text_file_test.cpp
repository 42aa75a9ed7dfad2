/*
 * Tests TextInput, which reads a file as items, numbers or lines, and TextOutput, which writes
 * text with CR LF line ends in create, append or replace mode. The input tests write exact bytes
 * to a temporary file and read until eof(); reading on after that must fail with 62. The output
 * tests read the file back, and use FailWritesAfter to count the underlying writes, cut them short
 * or make them fail. Such an object is declared before the TextOutput it acts on, so it is still
 * in force when that output is destroyed.
 */
#include "os/text_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace text_file_test {

namespace {

using os::TextInput;
using os::TextOutput;
using os_test::failure_number;
using testing_support::TempDir;

// Relies on eof() turning true as soon as no further item follows, even when line ends are still
// left. Otherwise the last read_item() would throw 62.
std::vector<std::string> all_items(TextInput& in) {
  std::vector<std::string> items;
  while (!in.eof()) items.push_back(in.read_item());
  return items;
}

TEST(TextInput, StringItems) {
  struct Case {
    const char* what;
    // A std::string, since some contents have NUL bytes in them and need an explicit length.
    std::string content;
    std::vector<std::string> items;
  };
  // A comma or a line end closes an item, and blanks around an unquoted one are dropped. After a
  // closing quote the text up to the comma is lost, so "ab"cd,ef gives ab and ef. The literal with
  // \x1A is split in two because the letter b after it would be taken as another hex digit.
  const Case cases[] = {
      {"quoted with a comma",
       "\"Title, with comma\",12,\"x\"\r\n",
       {"Title, with comma", "12", "x"}},
      {"unquoted with blanks", "  hello world  ,  next  \r\n", {"hello world", "next"}},
      {"CR LF and LF", "a\nb\r\nc", {"a", "b", "c"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"empty items", "a,,b\r\n,", {"a", "", "b", ""}},
      {"tabs before items", "\tx,\t y", {"x", "y"}},
      {"blanks kept inside quotes", "\"  a b  \" , c", {"  a b  ", "c"}},
      {"text after the closing quote", "\"ab\"cd,ef", {"ab", "ef"}},
      {"unclosed quote ends at the line end", "\"abc\ndef", {"abc", "def"}},
      {"lone quote at the end", "a,\"", {"a", ""}},
      {"Ctrl+Z ends the text", "a,b\r\n\x1A", {"a", "b"}},
      {"nothing after Ctrl+Z counts",
       std::string("a\x1A"
                   "b,c\0",
                   7),
       {"a"}},
      {"NUL bytes are text", std::string("a\0b,c", 5), {std::string("a\0b", 3), "c"}},
      {"install entry over two lines",
       "\"PKUNZIP \",\"READLAW.\",\"\\LAW.ZIP\",\"Law of the Sea\",1,\r\n\"READLAW.\",0,120000\r\n",
       {"PKUNZIP ", "READLAW.", "\\LAW.ZIP", "Law of the Sea", "1", "READLAW.", "0", "120000"}},
      {"empty lines before an item", "a\r\n\r\n  \r\nb\r\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write_file("IN.TXT", c.content);
    TextInput in(dir / "IN.TXT");
    EXPECT_EQ(all_items(in), c.items) << c.what;
    EXPECT_EQ(failure_number([&] { in.read_item(); }), 62) << c.what;
  }
}

TEST(TextInput, Numbers) {
  struct Case {
    std::string content;
    std::vector<double> numbers;
  };
  // Unlike in string items, a blank also ends a number, and a comma after that blank belongs to
  // the same separator, so "1 , 2 ,3" gives three numbers with no zero between. What follows the
  // digits is skipped up to the separator, as in "12abc,5", and an item without digits gives 0.
  const Case cases[] = {
      {"0,3,0,7,-1\r\n", {0, 3, 0, 7, -1}},
      {"0,7,7,0,0", {0, 7, 7, 0, 0}},
      {"1 2 3\r\n4", {1, 2, 3, 4}},
      {"1 , 2 ,3", {1, 2, 3}},
      {"12abc,5", {12, 5}},
      {"\"7.5\",x", {7.5, 0}},
      {" -3.5x\r\n1E3", {-3.5, 1000}},
      {"20,3,0,7,-1", {20, 3, 0, 7, -1}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write_file("DEF.DTA", c.content);
    TextInput in(dir / "DEF.DTA");
    std::vector<double> numbers;
    while (!in.eof()) numbers.push_back(in.read_number());
    EXPECT_EQ(numbers, c.numbers) << c.content;
    EXPECT_EQ(failure_number([&] { in.read_number(); }), 62) << c.content;
  }
}

TEST(TextInput, Lines) {
  TempDir dir;
  // Lines keep their commas and outer blanks. LF and CR LF both end a line, an empty line counts
  // as one, and the last line needs no line end.
  dir.write_file("A.TXT", "first, with comma\r\n  second  \nthird\r\n\r\nlast");
  TextInput in(dir / "A.TXT");
  std::vector<std::string> lines;
  while (!in.eof()) lines.push_back(in.read_line());
  EXPECT_EQ(lines,
            (std::vector<std::string>{"first, with comma", "  second  ", "third", "", "last"}));
  EXPECT_EQ(failure_number([&] { in.read_line(); }), 62);

  dir.write_file("EMPTY.TXT", "");
  TextInput empty(dir / "EMPTY.TXT");
  EXPECT_TRUE(empty.eof());
  EXPECT_EQ(failure_number([&] { empty.read_line(); }), 62);
  EXPECT_EQ(failure_number([&] { TextInput(dir / "NONE.TXT"); }), 53);
}

// Damaged input: over-long lines and items fail with 23, binary garbage is read to its end
// without a crash, and nothing grows beyond the line limit.
TEST(TextInput, DamagedInput) {
  TempDir dir;
  // One byte over the limit, the shortest line that must fail; FITS.TXT below has exactly the
  // limit and must be read whole.
  std::string long_line(TextInput::kMaxLine + 1, 'x');
  dir.write_file("LONG.TXT", long_line + "\r\nnext");
  dir.write_file("QUOTE.TXT", "\"" + long_line);
  dir.write_file("FITS.TXT", std::string(TextInput::kMaxLine, 'y'));
  EXPECT_EQ(failure_number([&] { TextInput(dir / "LONG.TXT").read_line(); }), 23);
  EXPECT_EQ(failure_number([&] { TextInput(dir / "LONG.TXT").read_item(); }), 23);
  EXPECT_EQ(failure_number([&] { TextInput(dir / "QUOTE.TXT").read_item(); }), 23);
  EXPECT_EQ(failure_number([&] { TextInput(dir / "LONG.TXT").read_number(); }), 23);
  EXPECT_EQ(TextInput(dir / "FITS.TXT").read_line().size(), TextInput::kMaxLine);

  // The fixed seed gives the same garbage on each run, so a failure can be repeated.
  std::mt19937 random(850);
  for (int round = 0; round < 20; ++round) {
    std::string garbage(20000 + static_cast<std::size_t>(round) * 997, '\0');
    for (char& c : garbage) c = static_cast<char>(random() % 256);
    // Ctrl+Z turns up about once in 256 random bytes, which ends the text early in the even
    // rounds. The odd rounds take it out along with the separators, so that the readers get
    // through the whole file.
    if (round % 2 == 1)
      for (char& c : garbage)
        if (c == 26 || c == '\n' || c == '\r' || c == ',') c = 'z';  // one endless item
    dir.write_file("BIN.DAT", garbage);
    const std::function<void(TextInput&)> readers[] = {
        [](TextInput& in) { ASSERT_LE(in.read_item().size(), TextInput::kMaxLine); },
        [](TextInput& in) { ASSERT_LE(in.read_line().size(), TextInput::kMaxLine); },
        [](TextInput& in) { in.read_number(); },
    };
    for (const auto& read : readers) {
      TextInput in(dir / "BIN.DAT");
      std::size_t reads = 0;
      // The counter ends the loop if a reader stands still: reads then gets past the number of
      // bytes, and the check below fails instead of the test hanging. At eof() the count is not
      // raised.
      int failure = failure_number([&] {
        while (!in.eof() && reads++ <= garbage.size()) read(in);
      });
      EXPECT_LE(reads, garbage.size()) << "round " << round;  // every read makes progress
      EXPECT_TRUE(failure == 0 || failure == 23) << "round " << round << " failure " << failure;
    }
  }
}

TEST(TextOutput, CreateAppendAndNames) {
  TempDir dir;
  {
    TextOutput out(dir / "DAT.ERR", TextOutput::Mode::create);
    out.write_line("Dataversion");
    // write() adds no line end, so the line appended below goes straight on after it and the file
    // holds "rawsecond".
    out.write("raw");
    out.close();
  }
  EXPECT_EQ(dir.read_file("DAT.ERR"), "Dataversion\r\nraw");
  {
    TextOutput out(dir / "DAT.ERR", TextOutput::Mode::append);
    out.write_line("second");
  }  // closed by the destructor
  EXPECT_EQ(dir.read_file("DAT.ERR"), "Dataversion\r\nrawsecond\r\n");
  // The temporary object is destroyed at the end of this statement, which closes the file before
  // the next line reads it. Create mode drops the old content.
  TextOutput(dir / "DAT.ERR", TextOutput::Mode::create).write_line("new");
  EXPECT_EQ(dir.read_file("DAT.ERR"), "new\r\n");

  // Names must fit the 8.3 form: this one has two dots, and the next has nine characters before
  // its dot. Both give 64, and the refused name leaves no file behind.
  EXPECT_EQ(failure_number([&] { TextOutput(dir / "DATA.1.E", TextOutput::Mode::create); }), 64);
  EXPECT_EQ(failure_number([&] { TextOutput(dir / "LONGNAME1.TXT", TextOutput::Mode::append); }),
            64);
  EXPECT_EQ(failure_number([&] { TextOutput(dir / "NODIR" / "A.TXT", TextOutput::Mode::create); }),
            76);
  EXPECT_FALSE(dir.exists("DATA.1.E"));

  // Many lines pass through the output buffer unchanged.
  {
    TextOutput out(dir / "BIG.TXT", TextOutput::Mode::create);
    for (int i = 0; i < 5000; ++i) out.write_line(std::to_string(i));
    out.close();
    EXPECT_EQ(failure_number([&] { out.write_line("after close"); }), 52);
  }
  TextInput in(dir / "BIG.TXT");
  // Reading the numbers back in order shows a line that was lost, doubled or cut where the buffer
  // was emptied.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(in.read_line(), std::to_string(i));
  EXPECT_TRUE(in.eof());
}

TEST(TextOutput, FullDiskFailsAtClose) {
  TempDir dir;
  for (TextOutput::Mode mode : {TextOutput::Mode::create, TextOutput::Mode::append}) {
    os::testing::FailWritesAfter full(0, ENOSPC);
    TextOutput out(dir / "FULL.TXT", mode);
    // No byte can be written, yet this call must succeed in both modes: the text has no line end
    // and is short, so it stays in the buffer until close() reports the full disk.
    out.write("text that only goes out when the file is closed");
    EXPECT_EQ(failure_number([&] { out.close(); }), 61);
    EXPECT_EQ(failure_number([&] {
                TextOutput big(dir / "FULL.TXT", mode);
                // Ten thousand lines of 12 bytes are 120000 bytes. There is no close() here, so
                // the failure has to come out while lines are still being written.
                for (int i = 0; i < 10000; ++i) big.write_line("0123456789");
              }),
              61);
  }
  EXPECT_EQ(dir.read_file("FULL.TXT"), "");
}

// An appended line goes to the file in one write at its line end, however long it is, so lines
// that two readers append at the same time never mix.
TEST(TextOutput, AppendedLinesGoOutWhole) {
  TempDir dir;
  // With kNever no write fails; the object only counts calls and bytes.
  os::testing::FailWritesAfter counting(os::testing::FailWritesAfter::kNever, 0);
  TextOutput log(dir / "READER.ERR", TextOutput::Mode::append);
  std::string expected;
  std::uint64_t calls = 0;
  // With CR LF, the lengths 8190, 8191 and 8192 make 8192, 8193 and 8194 bytes, just at and over a
  // likely buffer size. Even the empty line takes one call, for its 2 bytes.
  for (std::size_t length : {0u, 10u, 8190u, 8191u, 8192u, 20000u, 70000u}) {
    std::string line(length, 'a' + static_cast<char>(length % 26));
    log.write_line(line);
    expected += line + "\r\n";
    EXPECT_EQ(counting.calls(), ++calls) << length;
    EXPECT_EQ(counting.written(), expected.size()) << length;
  }
  log.write("part of ");  // waits for its line end
  log.write(std::string(9000, 'p'));
  EXPECT_EQ(counting.calls(), calls);
  // The line end sends all the waiting pieces together: 8 + 9000 + 14 bytes and CR LF, 9024 in one
  // call.
  log.write_line(" the last line");
  expected += "part of " + std::string(9000, 'p') + " the last line\r\n";
  EXPECT_EQ(counting.calls(), ++calls);
  log.close();
  EXPECT_EQ(dir.read_file("READER.ERR"), expected);
}

// A short write is followed by another one for the rest.
TEST(TextOutput, ShortWritesAreCompleted) {
  TempDir dir;
  std::string line(1000, 'x');
  for (TextOutput::Mode mode : {TextOutput::Mode::create, TextOutput::Mode::append}) {
    {
      // The third argument lets each call take at most 7 bytes.
      os::testing::FailWritesAfter short_writes(os::testing::FailWritesAfter::kNever, 0, 7);
      TextOutput out(dir / "SHORT.TXT", mode);
      out.write_line(line);
      out.close();
      // The division is rounded up: 1002 bytes in pieces of 7 take 143 full calls and one more for
      // the last byte, 144 in all.
      EXPECT_EQ(short_writes.calls(), (line.size() + 2 + 6) / 7);
    }
    // The append pass works on the file that the create pass left, so the line is there twice.
    EXPECT_EQ(dir.read_file("SHORT.TXT"),
              mode == TextOutput::Mode::create ? line + "\r\n" : line + "\r\n" + line + "\r\n");
  }
}

// Replace mode: close() puts the new file in place; until then, and when writing fails or the
// object goes without close(), the old file stays as it was.
TEST(TextOutput, ReplaceKeepsTheOldFileUntilClose) {
  TempDir dir;
  dir.write_file("def.dta", "7,1,15,1,-1\r\n");
  {
    TextOutput out(dir / "def.dta", TextOutput::Mode::replace);
    out.write_line("0,3,0,7,-1");
    // In replace mode even a flush must not touch the target, because the new text is still apart
    // from it.
    out.flush();
    EXPECT_EQ(dir.read_file("def.dta"), "7,1,15,1,-1\r\n");
  }  // not closed
  EXPECT_EQ(dir.read_file("def.dta"), "7,1,15,1,-1\r\n");
  {
    // The line is 12 bytes with CR LF, so a limit of 5 breaks it off partway. write_line() still
    // succeeds, and the error comes out at close().
    os::testing::FailWritesAfter full(5, ENOSPC);
    TextOutput out(dir / "def.dta", TextOutput::Mode::replace);
    out.write_line("0,3,0,7,-1");
    EXPECT_EQ(failure_number([&] { out.close(); }), 61);
  }
  EXPECT_EQ(dir.read_file("def.dta"), "7,1,15,1,-1\r\n");
  TextOutput out(dir / "def.dta", TextOutput::Mode::replace);
  out.write_line("0,3,0,7,-1");
  out.close();
  EXPECT_EQ(dir.read_file("def.dta"), "0,3,0,7,-1\r\n");
  EXPECT_EQ(failure_number([&] { out.write_line("after close"); }), 52);
  // Neither the output dropped without close() nor the one that failed may leave a temporary
  // behind.
  EXPECT_EQ(os_test::entry_names(dir.path()), std::vector<std::string>{"def.dta"});
  EXPECT_EQ(failure_number([&] { TextOutput(dir / "DEF.1.DTA", TextOutput::Mode::replace); }), 64);
}

}  // namespace

}  // namespace text_file_test
