/*
 * Pins down the byte layout of book files and the rules derived from it. The first tests encode
 * values and lay record views over in-memory buffers, checking raw offsets as well as what the
 * views read back. The next ones compare chapter labels, page labels and companion file names with
 * tables of expected strings. The last ones write books into a temporary directory and run the
 * book check and the record reader on them, then clamp damaged counts against a file length. Each
 * test builds its own buffers and files, so none depends on another having run.
 */
#include "records/book_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"

namespace book_records_test {

namespace {

using records::BookCheckStatus;
using testing_support::BookSpec;
using testing_support::TempDir;

// Decimal labels for from..to inclusive, zero-padded to at least width: numbers(1, 100, 3) runs
// from "001" to "100". A range with from above to gives an empty list.
std::vector<std::string> numbers(int from, int to, int width) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    std::string s = std::to_string(i);
    // The size comparison guards the subtraction, which is unsigned: a number longer than width
    // would otherwise wrap round to an enormous count of zeros.
    out.push_back(
        std::string(s.size() < static_cast<std::size_t>(width) ? width - s.size() : 0, '0') + s);
  }
  return out;
}

// Joins the parts in the order given, which matters because the label tests compare whole lists,
// order included.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(ValueEncoding, LittleEndianWhateverTheHost) {
  // Four bytes each for a single, a long and a text. 2.0f has the bit pattern 0x40000000, so its
  // 0x40 comes last; -2 is 0xFFFFFFFE, so its 0xFE comes first.
  std::array<unsigned char, 12> bytes{};
  records::put_single(bytes.data(), 2.0f);
  records::put_long(bytes.data() + 4, -2);
  records::put_text(bytes.data() + 8, 4, "AB");
  EXPECT_EQ(
      (std::array<unsigned char, 12>{0, 0, 0, 0x40, 0xFE, 0xFF, 0xFF, 0xFF, 'A', 'B', ' ', ' '}),
      bytes);
  EXPECT_EQ(2.0f, records::get_single(bytes.data()));
  EXPECT_EQ(-2, records::get_long(std::span<const unsigned char>(bytes), 4));
  EXPECT_EQ("AB  ", records::get_text(bytes.data() + 8, 4));
  // Text is fitted to its field: "AB" was padded with blanks, and this one is cut after four
  // characters.
  records::put_text(bytes.data() + 8, 4, "TOO LONG");
  EXPECT_EQ("TOO ", records::get_text(bytes.data() + 8, 4));
  // A long at offset 10 would need bytes 10 to 13 of a 12-byte span, so the span overload must
  // throw rather than read past the end.
  EXPECT_THROW(records::get_long(std::span<const unsigned char>(bytes), 10), std::out_of_range);
}

TEST(RecordViews, FieldsSitAtTheirOffsets) {
  records::DirectoryBuffer dir{};
  records::TrailerRecord trailer(dir);
  trailer.set_chapter_base(1);
  trailer.set_total_pages(30);
  trailer.set_page_base(4);
  trailer.set_file_name("DATA.ABC");
  trailer.set_title_line("ZEB(c) Law  1226");
  trailer.set_chapter_count(12);
  trailer.set_reserved_text("XY");
  trailer.set_chapter_codes("INAP-C");
  trailer.set_book_title("  Law Book ");
  // Raw offsets are checked apart from the views, since a setter and getter sharing the same wrong
  // offset would still agree. The buffer began as zeros, so the blank in its last byte shows that
  // text padding reaches the end of the record.
  EXPECT_EQ(4, records::get_long(dir.data() + 8));
  EXPECT_EQ(12, records::get_long(dir.data() + 78));
  EXPECT_EQ("DATA.ABC    ", records::get_text(dir.data() + 12, 12));
  EXPECT_EQ("XY  ", records::get_text(dir.data() + 86, 4));
  EXPECT_EQ('I', dir[90]);
  EXPECT_EQ(' ', dir[199]);

  // Reading trims the blanks that padding added, and the title's leading ones too, while the raw
  // title keeps its full 46 bytes. The date and the marker are taken from the title line set
  // above.
  records::ConstTrailerRecord read(dir);
  EXPECT_EQ("DATA.ABC", read.file_name());
  EXPECT_EQ("Law Book", read.book_title());
  EXPECT_EQ(46u, read.book_title_raw().size());
  EXPECT_EQ("INAP-C", read.chapter_codes());
  EXPECT_EQ("1226", read.process_date());
  EXPECT_TRUE(read.has_marker());

  // This view lies over the same bytes as the trailer, and its tag overwrites bytes 12 to 23,
  // where the file name was. The trailer's own checks therefore have to come first.
  records::ChapterRecord chapter(dir);
  chapter.set_tag12("T12");
  chapter.set_chapter_title("Intro");
  EXPECT_EQ("T12         ", records::get_text(dir.data() + 12, 12));
  EXPECT_EQ("Intro", records::ConstChapterRecord(chapter).chapter_title());

  records::PageBuffer page{};
  records::PageRecord record(page);
  record.set_data_version(2);
  record.set_number_field(7);
  record.set_page_tag("TAG");
  record.set_line(1, "first");
  record.set_line(18, std::string(70, 'x'));
  EXPECT_EQ(0x40, page[3]);
  EXPECT_EQ(7.0f, records::get_single(page.data() + 8));
  EXPECT_EQ("TAG", records::get_text(page.data() + 86, 3));
  EXPECT_EQ('f', page[98]);
  EXPECT_EQ(std::string(60, 'x'), records::get_text(page.data() + 98 + 17 * 60, 60));
  EXPECT_EQ(0, page[1178]);  // the line stops where the chart field begins
  EXPECT_EQ(60u, record.line(1).size());
  EXPECT_THROW(record.line(19), std::out_of_range);
  EXPECT_THROW(record.line(0), std::out_of_range);
}

// The count is the trailer's total, coded chapters included, so the numbered ones are what remains
// after the codes.
struct ChapterListCase {
  std::string codes;
  std::int32_t count;
  std::vector<std::string> expected;
};

// Codes are two characters each and come before the numbers, except AP, which goes last. "INAP-C"
// with 12 chapters has three codes, leaving 01 to 09 between "-C" and "AP". With 100 numbered
// chapters the numbers take three digits and the appendix becomes "APP".
TEST(ChapterList, LabelsFollowCodesNumbersAndAppendix) {
  const std::vector<ChapterListCase> cases = {
      {"INAP-C", 12, concat({{"IN", "-C"}, numbers(1, 9, 2), {"AP"}})},
      {"", 100, numbers(1, 100, 3)},
      {"", 99, numbers(1, 99, 2)},
      {"AP", 101, concat({numbers(1, 100, 3), {"APP"}})},
      {"-C", 1, {"-C"}},
      // A damaged trailer counting fewer chapters than codes: no numbered entries.
      {"INAP-C", 1, {"IN", "-C", "AP"}},
      {"", -5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codes + " " + std::to_string(c.count));
    EXPECT_EQ(c.expected, records::chapter_list_labels(c.codes, c.count));
  }
  // The subtraction is not clamped: 12 - 3 gives 9 and 1 - 3 gives -2, which the label list treats
  // as no numbered entries. An odd trailing character in the codes stands as a code of its own.
  EXPECT_EQ(9, records::numbered_chapter_count("INAP-C", 12));
  EXPECT_EQ(-2, records::numbered_chapter_count("INAP-C", 1));
  EXPECT_EQ((std::vector<std::string>{"IN", "X"}), records::split_chapter_codes("INX"));
}

// The width follows the book's page total, not the page's own number, so page 5 of 1200 is "005".
// Three digits is a minimum, and page 1000 keeps all four.
TEST(PageList, TwoDigitsUpTo99PagesThreeBeyond) {
  std::vector<std::string> of99, of100;
  for (int i = 1; i <= 99; ++i) of99.push_back(records::page_list_label(i, 99));
  for (int i = 1; i <= 100; ++i) of100.push_back(records::page_list_label(i, 100));
  EXPECT_EQ(numbers(1, 99, 2), of99);
  EXPECT_EQ(numbers(1, 100, 3), of100);
  EXPECT_EQ("1000", records::page_list_label(1000, 1200));
  EXPECT_EQ("005", records::page_list_label(5, 1200));
}

// A DATA name yields its extension, a READ name whatever follows READ in the stem, with letter
// case kept. Plain READ.EXE has nothing left and gives an empty base.
TEST(CompanionNames, BaseFromDataExtensionOrProgramName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"DATA.001", "001"},      {"DATA.ABC", "ABC"}, {"READLAW1.EXE", "LAW1"},
      {"READ1234.EXE", "1234"}, {"data.abc", "abc"}, {"READ.EXE", ""},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(base, records::companion_base(name)) << name;
  // The extension may be passed with or without its dot.
  EXPECT_EQ("ABC.CMT", records::companion_name("DATA.ABC", ".CMT"));
  EXPECT_EQ("LAW1.FOT", records::companion_name("READLAW1.EXE", "FOT"));
}

// Only the names whose companion files have valid names are book file names.
TEST(CompanionNames, OnlyBookFileNamesHaveCompanions) {
  // Accepted are DATA with an extension of exactly three characters, and READ plus one to four
  // characters with the extension EXE. READLAW12 is refused because its base would have five.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"DATA.ABC", true},  {"data.abc", true},     {"DATA.001", true},  {"READX.EXE", true},
      {"READLAW1.EXE", true}, {"readlaw1.exe", true},
      {"DATA.AB", false},  {"DATA.A", false},      {"DATA", false},     {"DATA.", false},
      {"DATA.ABCD", false}, {"READ.EXE", false},   {"READ", false},     {"READX.COM", false},
      {"READLAW12.EXE", false}, {"DATAX.ABC", false}, {"BOOK.ABC", false},
  };
  for (const auto& [name, book] : cases) {
    EXPECT_EQ(book, records::is_book_file_name(name)) << name;
    if (book) {
      EXPECT_TRUE(os::is_dos_name(records::companion_name(name, "MRK"))) << name;
    }
  }
}

TEST(CheckBook, TestsInDiscoveryOrder) {
  TempDir dir;
  auto book = [&](std::string file_name) {
    return BookSpec::simple(std::move(file_name), "T", {2});
  };

  testing_support::write_book(dir.path(), book("DATA.AAA"));
  // One byte short of a 200-byte directory record, so there is no room for a trailer.
  dir.write_file("DATA.BBB", std::string(199, 'x'));
  BookSpec no_marker = book("DATA.CCC");
  no_marker.title_line = "XEB(c) Test 1226";
  testing_support::write_book(dir.path(), no_marker);
  BookSpec lower = book("DATA.DDD");
  lower.trailer_name = "data.ddd";
  testing_support::write_book(dir.path(), lower);
  BookSpec old = book("DATA.EEE");
  old.data_version = 1;
  testing_support::write_book(dir.path(), old);
  // A file found under a lower-case name is compared in upper case.
  BookSpec found_lower = book("data.fff");
  found_lower.trailer_name = "DATA.FFF";
  testing_support::write_book(dir.path(), found_lower);
  // The name test comes before the version test.
  BookSpec both = book("DATA.GGG");
  both.trailer_name = "DATA.XXX";
  both.data_version = 1;
  testing_support::write_book(dir.path(), both);

  // Damaged trailers whose first page lies outside the file read a blank page: not a book.
  for (auto [name, page_base] : {std::pair{"DATA.HHH", -100}, std::pair{"DATA.III", 2000000000}}) {
    records::DirectoryBuffer trailer_bytes{};
    records::TrailerRecord trailer(trailer_bytes);
    trailer.set_title_line("ZEB(c) damaged");
    trailer.set_file_name(name);
    trailer.set_page_base(page_base);
    trailer.set_chapter_count(-3);
    // The marker and the name are good, so the check gets as far as the version, which a blank
    // page gives as 0.
    dir.write_file(
        name, std::string(200, '\0') + std::string(trailer_bytes.begin(), trailer_bytes.end()));
  }

  const std::vector<std::pair<std::string, BookCheckStatus>> cases = {
      {"DATA.AAA", BookCheckStatus::valid},         {"DATA.BBB", BookCheckStatus::too_short},
      {"DATA.CCC", BookCheckStatus::no_marker},     {"DATA.DDD", BookCheckStatus::name_mismatch},
      {"DATA.EEE", BookCheckStatus::wrong_version}, {"data.fff", BookCheckStatus::valid},
      {"DATA.GGG", BookCheckStatus::name_mismatch}, {"DATA.HHH", BookCheckStatus::wrong_version},
      {"DATA.III", BookCheckStatus::wrong_version},
  };
  for (const auto& [name, status] : cases) {
    records::BookCheck check = records::check_book(dir.path(), name);
    EXPECT_EQ(status, check.status) << name << ": " << records::describe(check);
  }
  // A name that is not a book's is not even opened: missing, or a perfect book.
  testing_support::write_book(dir.path(), book("DATA.AB"));
  for (const char* name : {"DATA.AB", "READ.EXE"})
    EXPECT_EQ(BookCheckStatus::not_a_book_name, records::check_book(dir.path(), name).status)
        << name;
  // A failed check still carries the version and trailer it read, which lets the description quote
  // the version found.
  records::BookCheck old_check = records::check_book(dir.path(), "DATA.EEE");
  EXPECT_EQ(1.0f, old_check.data_version);
  EXPECT_EQ("data version 1, expected 2", records::describe(old_check));
  EXPECT_EQ("T", records::ConstTrailerRecord(old_check.trailer).book_title());

  // A proper book name with no file behind it throws instead of returning a status. Without the
  // FAIL, a call that returned normally would pass unnoticed.
  try {
    records::check_book(dir.path(), "DATA.ZZZ");
    FAIL() << "a missing file is a failure";
  } catch (const os::Failure& failure) {
    EXPECT_EQ(53, failure.number());
  }
}

TEST(BookFile, GridsShareBytesAndReadZerosPastTheEnd) {
  TempDir dir;
  BookSpec recipe = BookSpec::simple("DATA.ABC", "T", {3, 2});
  records::BookLayout layout = testing_support::write_book(dir.path(), recipe);
  records::BookFile file(dir / "DATA.ABC");
  EXPECT_EQ(0u, file.length() % 200);
  EXPECT_EQ(static_cast<std::int64_t>(file.length() / 200), file.trailer_number());

  records::PageBuffer page{};
  // Page records are 1200 bytes and directory records 200, both counted from 1 over the same file.
  // Page record m is thus directory records 6m - 5 to 6m; for m = 2, records 7 to 12.
  std::int64_t m = testing_support::page_record_of(recipe, layout, 2, 1);
  file.read_page_record(m, page);
  EXPECT_EQ(testing_support::generated_line(2, 1, 7),
            std::string(records::trim_blanks(records::ConstPageRecord(page).line(7))));
  for (int part = 0; part < 6; ++part) {
    records::DirectoryBuffer dir_record{};
    file.read_directory_record(6 * m - 5 + part, dir_record);
    EXPECT_TRUE(std::equal(dir_record.begin(), dir_record.end(), page.begin() + 200 * part));
  }

  // Filling with 0xAA first proves that a read past the end writes zeros rather than leaving the
  // buffer as it was.
  page.fill(0xAA);
  file.read_page_record(100000, page);
  EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](unsigned char b) { return b == 0; }));
  records::DirectoryBuffer beyond{};
  beyond.fill(0xAA);
  file.read_directory_record(file.trailer_number() + 1, beyond);
  EXPECT_TRUE(std::all_of(beyond.begin(), beyond.end(), [](unsigned char b) { return b == 0; }));
}

TEST(BoundedCounts, DamagedNumbersAreClampedToTheFile) {
  // Both views share this buffer, so each count is set just before the call that reads it.
  records::DirectoryBuffer buffer{};
  records::TrailerRecord trailer(buffer);
  records::ChapterRecord chapter(buffer);
  const std::uint64_t length = 12000;  // 60 directory records, 10 page records
  const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cases = {
      // stored count, bounded chapters, bounded pages
      {5, 5, 5},
      {60, 60, 10},
      {2000000000, 60, 10},
      {-7, 0, 0},
  };
  for (const auto& [stored, chapters, pages] : cases) {
    trailer.set_chapter_count(stored);
    EXPECT_EQ(chapters, records::bounded_chapter_count(trailer, length)) << stored;
    chapter.set_page_count(stored);
    EXPECT_EQ(pages, records::bounded_page_count(chapter, length)) << stored;
  }
  // The stored count is a plausible 5, so the 0 comes from the length alone: 150 bytes hold no
  // whole record.
  trailer.set_chapter_count(5);
  EXPECT_EQ(0, records::bounded_chapter_count(trailer, 150));
  // A sparse file claims any length; the list names at most the codes and 999 chapters.
  trailer.set_chapter_count(50000000);
  trailer.set_chapter_codes("INAP");
  // 10 GiB holds over 53 million directory records, more than the stored 50 million, so the length
  // does not limit the count here. What remains is two codes plus 999 numbered chapters, 1001.
  EXPECT_EQ(1001, records::bounded_chapter_count(trailer, 10ULL << 30));
  trailer.set_chapter_codes("");
  EXPECT_EQ(999, records::bounded_chapter_count(trailer, 10ULL << 30));
}

}  // namespace

}  // namespace book_records_test
