/*
 * Checks the book writer by writing whole books and footnote, comment and location files into
 * temporary directories, then reading them back through the record readers or byte by byte. A book
 * lies on two grids over the same bytes, both numbered from 1: directory records of 200 bytes and
 * page records of 1200, so six of the first fill one of the second. The planned layout fixes where
 * chapter records and pages go, and the tests hold the written records against it. Where no other
 * file may remain, the directory listing is compared as well.
 */
#include "records/book_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/footnote_record.hpp"
#include "records/location_record.hpp"
#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"

namespace book_writer_test {

namespace {

using testing_support::BookSpec;
using testing_support::TempDir;

// Sorts the names because a directory iterator gives its entries in no specified order; a
// comparison with a list of several names could otherwise fail by chance.
std::vector<std::string> file_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The table pins single results, and the loops after it check the rule behind them. With 41
// chapters and no leading bytes the rule gives 41 / 9 + 3 = 7, and the last chapter record, 1 + 41
// = 42, is just the last of the 6 * 7 = 42 directory records before the pages. With 42 chapters
// the division still gives 7, but record 43 no longer fits, so the base becomes 8.
TEST(PlanLayout, PageAreaAfterEveryChapterRecord) {
  // chapters, leading bytes, page base
  const std::vector<std::tuple<std::int32_t, std::uint64_t, std::int32_t>> cases = {
      {0, 0, 3},  {8, 0, 3},  {9, 0, 4},    {12, 0, 4}, {41, 0, 7},    {42, 0, 8},    {44, 0, 8},
      {45, 0, 8}, {48, 0, 9}, {100, 0, 17}, {12, 1, 5}, {12, 1200, 5}, {12, 1201, 6},
  };
  // Leading bytes count as whole page records: 1 and 1200 bytes both take one, 1201 bytes take
  // two, which moves the base for 12 chapters from 5 to 6.
  for (const auto& [chapters, leading, base] : cases)
    EXPECT_EQ(base, records::plan_layout(chapters, leading).page_base)
        << chapters << " " << leading;

  for (std::uint64_t leading : {0ull, 1ull, 1200ull, 5000ull}) {
    for (std::int32_t n = 0; n <= 400; ++n) {
      records::BookLayout layout = records::plan_layout(n, leading);
      std::int64_t p = layout.leading_page_records;
      // Chapter c lies in directory record chapter_base + c, so one directory record stays free
      // between the leading bytes and chapter 1. One leading page record covers directory records
      // 1..6, which gives base 7 and puts chapter 1 in record 8.
      EXPECT_EQ(6 * p + 1, layout.chapter_base);
      std::int64_t last_chapter_record = layout.chapter_base + n;
      // The first page is page record page_base + 1, and the page record before it ends with
      // directory record 6 * page_base. A chapter record past that number would share its bytes
      // with a page.
      EXPECT_LE(last_chapter_record, 6 * layout.page_base) << n;
      EXPECT_GE(layout.page_base, p + n / 9 + 3) << n;
      // The smallest such value: one less would either break the rule or the overlap.
      std::int64_t smaller = layout.page_base - 1;
      EXPECT_TRUE(smaller < p + n / 9 + 3 || last_chapter_record > 6 * smaller) << n;
    }
  }
}

TEST(WriteBook, AreasLieWhereTheLayoutSays) {
  // 12 chapters with 30 pages: chapter records 2..13, pages 5..34, trailer at record 205.
  TempDir dir;
  std::vector<int> pages = {3, 3, 3, 3, 2, 2, 2, 2, 3, 3, 2, 2};
  BookSpec recipe = BookSpec::simple("DATA.LAW", "Law", pages);
  recipe.codes = "INAP-C";
  records::BookLayout layout = testing_support::write_book(dir.path(), recipe);
  EXPECT_EQ(4, layout.page_base);

  records::BookFile file(dir / "DATA.LAW");
  // The last page is page record 4 + 30 = 34, which ends with directory record 34 * 6 = 204; the
  // trailer takes the next one.
  EXPECT_EQ(205, file.trailer_number());
  records::DirectoryBuffer buffer{};
  file.read_trailer(buffer);
  records::ConstTrailerRecord trailer(buffer);
  EXPECT_EQ(1, trailer.chapter_base());
  EXPECT_EQ(4, trailer.page_base());
  EXPECT_EQ(30, trailer.total_pages());
  EXPECT_EQ(12, trailer.chapter_count());
  EXPECT_EQ("INAP-C", trailer.chapter_codes());
  EXPECT_EQ("DATA.LAW", trailer.file_name());
  EXPECT_EQ("ZEB(c) Test 1226", trailer.title_line());
  EXPECT_EQ("Law", trailer.book_title());

  // A chapter stores the number of the page record before its first page. Chapter 1 therefore
  // holds 4 for pages 5..7, and its last page, 7, is the value chapter 2 must hold.
  std::int32_t expected_first = 4;
  for (int c = 1; c <= 12; ++c) {
    file.read_directory_record(1 + c, buffer);
    records::ConstChapterRecord chapter(buffer);
    EXPECT_EQ(expected_first, chapter.first_page_before()) << c;
    EXPECT_EQ(pages[static_cast<std::size_t>(c - 1)], chapter.page_count()) << c;
    EXPECT_EQ(chapter.first_page_before() + chapter.page_count(), chapter.last_page()) << c;
    EXPECT_EQ("Chapter " + std::to_string(c), chapter.chapter_title());
    EXPECT_EQ(0, records::get_long(buffer.data() + 78));
    EXPECT_EQ(' ', buffer[86]);
    records::PageBuffer page{};
    // The page is found through the chapter record's own number, so chapter records and page area
    // are checked against each other and not only against the layout.
    file.read_page_record(chapter.last_page(), page);
    EXPECT_EQ(testing_support::generated_line(c, chapter.page_count(), 18),
              records::trim_blanks(records::ConstPageRecord(page).line(18)));
    expected_first = chapter.last_page();
  }
  EXPECT_EQ(34, expected_first);
  EXPECT_EQ((std::vector<std::string>{"DATA.LAW"}), file_names(dir.path()));
}

// 1500 leading bytes need two page records, 2400 bytes, so 900 zero bytes fill the rest. The
// chapter base becomes 6 * 2 + 1 = 13 and the page base 2 + 2 / 9 + 3 = 5.
TEST(WriteBook, LeadingBytesKeepTheGridsAligned) {
  TempDir dir;
  BookSpec recipe = BookSpec::simple("READLAW1.EXE", "Program book", {2, 1});
  recipe.exe_prefix = std::string(1500, 'M');
  records::BookLayout layout = testing_support::write_book(dir.path(), recipe);
  EXPECT_EQ(2, layout.leading_page_records);
  EXPECT_EQ(13, layout.chapter_base);
  EXPECT_EQ(5, layout.page_base);

  EXPECT_TRUE(records::check_book(dir.path(), "READLAW1.EXE").is_book());
  std::string bytes = dir.read_file("READLAW1.EXE");
  EXPECT_EQ(std::string(1500, 'M'), bytes.substr(0, 1500));
  EXPECT_EQ(std::string(900, '\0'), bytes.substr(1500, 900));
  records::BookFile file(dir / "READLAW1.EXE");
  records::DirectoryBuffer buffer{};
  file.read_directory_record(layout.chapter_base + 2, buffer);
  EXPECT_EQ("Chapter 2", records::ConstChapterRecord(buffer).chapter_title());
  // Chapter 1 has page records 6 and 7, so the record before the first page of chapter 2 is 7.
  EXPECT_EQ(7, records::ConstChapterRecord(buffer).first_page_before());
}

// The source record is filled with one letter, so bytes the writer leaves alone can be told from
// those it sets. The page numbers must be the new book's, 3 for the page base of a one-chapter
// book, while the title and bytes 12..23 and 82..199 must come through as given.
TEST(BookWriter, KeepsTheBytesOfAGivenChapterRecord) {
  TempDir dir;
  records::DirectoryBuffer source{};
  source.fill('k');
  records::ChapterRecord(source).set_chapter_title("Kept");
  {
    records::BookWriter writer(dir / "DATA.KEP", {"DATA.KEP", "ZEB(c) K 0101", "K", "", ""}, 1);
    writer.begin_chapter(source);
    writer.add_page(records::blank_page());
    writer.finish();
  }
  records::BookFile file(dir / "DATA.KEP");
  records::DirectoryBuffer read{};
  file.read_directory_record(2, read);
  EXPECT_EQ(3, records::ConstChapterRecord(read).first_page_before());
  EXPECT_EQ(1, records::ConstChapterRecord(read).page_count());
  EXPECT_EQ("Kept", records::ConstChapterRecord(read).chapter_title());
  EXPECT_EQ(std::string(12, 'k'), records::get_text(read.data() + 12, 12));
  EXPECT_EQ(std::string(4, 'k'), records::get_text(read.data() + 82, 4));
  EXPECT_EQ(std::string(114, 'k'), records::get_text(read.data() + 86, 114));
}

// The inner block destroys the writer before the directory is listed. The listing must then be
// empty, so neither DATA.ABC nor a working file under another name may be left behind.
TEST(BookWriter, UnfinishedBookLeavesNoFile) {
  TempDir dir;
  {
    records::BookWriter writer(dir / "DATA.ABC", {"DATA.ABC", "ZEB(c) 0101", "A", "", ""}, 2);
    writer.begin_chapter("one");
    writer.add_page(records::blank_page());
    EXPECT_THROW(writer.finish(), std::logic_error);  // only one of two chapters
  }
  EXPECT_TRUE(file_names(dir.path()).empty());
}

// A planned chapter count that turns out wrong, too low or too high, gives the same book as
// the exact count: the pages move to the page base of the chapters begun.
TEST(BookWriter, PlannedChapterCountGivesTheExactBook) {
  const records::BookIdentity identity{"READPLN.EXE", "ZEB(c) Planned 0101", "Planned", "", ""};
  const std::string program(2500, 'P');
  auto write = [&](const std::filesystem::path& path, std::int32_t count,
                   records::BookWriter::ChapterCount kind) {
    records::BookWriter writer(path, identity, count, program, kind);
    for (int c = 1; c <= 20; ++c) {
      writer.begin_chapter("Chapter " + std::to_string(c));
      // Chapter c gets c % 3 pages, so chapters 3, 6, 9 and so on have none, and the whole book
      // has 21 pages. Chapters without pages must keep their place when the page area moves.
      for (int p = 1; p <= c % 3; ++p)
        writer.add_page(records::make_page(std::vector<std::string>{"chapter " + std::to_string(c) +
                                                                    " page " + std::to_string(p)}));
    }
    return writer.finish();
  };
  TempDir dir;
  records::BookLayout exact =
      write(dir / "READPLN.EXE", 20, records::BookWriter::ChapterCount::exact);
  const std::string expected = dir.read_file("READPLN.EXE");
  // The 2500 program bytes take three page records, so 20 chapters have page base 3 + 20 / 9 + 3 =
  // 8. By the same rule a plan of 0 gives base 6 and a plan of 200 gives 37, so the pages have to
  // move up in one case and down in the other; plans of 19 and 21 give 8 already.
  for (std::int32_t planned : {0, 19, 21, 200}) {
    SCOPED_TRACE(planned);
    TempDir other;
    records::BookLayout layout =
        write(other / "READPLN.EXE", planned, records::BookWriter::ChapterCount::planned);
    EXPECT_EQ(exact.page_base, layout.page_base);
    EXPECT_EQ(exact.chapter_count, layout.chapter_count);
    EXPECT_TRUE(other.read_file("READPLN.EXE") == expected);
    EXPECT_EQ(file_names(other.path()), std::vector<std::string>{"READPLN.EXE"});
  }
}

TEST(Companions, FootnoteCommentAndLocationFiles) {
  TempDir dir;
  dir.write_file("ABC.FOT", "an older file gives way");
  records::write_footnote_file(dir / "ABC.FOT", 250);
  std::string footnotes = dir.read_file("ABC.FOT");
  // 250 records of 124 bytes make 31000, so the text of the older file is replaced and not added
  // to. The last record starts at 124 * 249 = 30876.
  ASSERT_EQ(31000u, footnotes.size());
  EXPECT_EQ(std::string(4, '\0') + std::string(120, ' '), footnotes.substr(124 * 249));

  std::vector<records::CommentPage> comments = {{5, 3, {"first comment line", "second"}}};
  // Only page 5 has a comment, yet all 8 page records are written, so the record for page m is
  // found at byte (m - 1) * 1200 without a search.
  records::write_comment_file(dir / "ABC.CMT", 8, comments);
  std::string cmt = dir.read_file("ABC.CMT");
  ASSERT_EQ(8u * 1200, cmt.size());
  for (std::int64_t m = 1; m <= 8; ++m) {
    records::PageBuffer page{};
    std::copy_n(cmt.begin() + (m - 1) * 1200, 1200, page.begin());
    records::ConstPageRecord record(page);
    EXPECT_EQ(m == 5 ? 3.0f : 0.0f, record.number_field()) << m;
    EXPECT_EQ(m == 5 ? "second" : "", records::trim_blanks(record.line(2))) << m;
    EXPECT_EQ("", records::trim_blanks(record.line(18)));
  }

  records::LocationBuffer one = records::blank_location();
  records::LocationRecord(one).set_name("FIRST");
  records::LocationRecord(one).set_line_marker(4);
  // The second record starts as a copy of the first and changes only the name, so it also carries
  // line marker 4, which the checks below expect.
  records::LocationBuffer two = one;
  records::LocationRecord(two).set_name("SECOND");
  records::append_location_records(dir / "ABC.HRK", std::vector{one});
  records::append_location_records(dir / "ABC.HRK", std::vector{two});
  // The variable has the name of the namespace, but a name before :: is looked up only among
  // namespaces, types and templates, so records:: keeps its meaning below.
  auto records = records::read_location_file(dir / "ABC.HRK");
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("FIRST", records::ConstLocationRecord(records[0]).name());
  EXPECT_EQ("SECOND", records::ConstLocationRecord(records[1]).name());
  EXPECT_EQ(4.0f, records::ConstLocationRecord(records[1]).line_marker());
  // Reads the marker of the second record straight from the file: one record of 112 bytes, then
  // offset 92. The string from read_file is a temporary that lives until the end of the full
  // expression, long enough for this read.
  EXPECT_EQ(4.0f, records::get_single(
                      reinterpret_cast<const unsigned char*>(dir.read_file("ABC.HRK").data()) +
                      112 + 92));
  // A location file that does not exist reads as an empty list, not as a failure.
  EXPECT_TRUE(records::read_location_file(dir / "NONE.HRK").empty());
  EXPECT_EQ((std::vector<std::string>{"ABC.CMT", "ABC.FOT", "ABC.HRK"}), file_names(dir.path()));
}

// Each number field gets a value of its own, so two swapped offsets would show. The buffer starts
// as zeros, and offsets 96 and 104, which none of these setters may touch, must still read 0.
TEST(RecordLayouts, LocationAndFootnoteOffsets) {
  records::LocationBuffer location{};
  records::LocationRecord record(location);
  record.set_name("MARK");
  record.set_book_file("DATA.ABC");
  record.set_chapter_number(1);
  record.set_chapter_index(2);
  record.set_page_index(3);
  record.set_page_record(4);
  record.set_line_marker(5);
  record.set_chapter_scroll_value(6);
  record.set_chapter_scroll_max(7);
  // The eight letters are padded with four blanks, up to offset 76 where the first number begins.
  EXPECT_EQ("DATA.ABC    ", records::get_text(location.data() + 64, 12));
  const std::vector<std::pair<std::size_t, float>> singles = {
      {76, 1}, {80, 2}, {84, 3}, {88, 4}, {92, 5}, {96, 0}, {100, 6}, {104, 0}, {108, 7}};
  for (const auto& [offset, value] : singles)
    EXPECT_EQ(value, records::get_single(location.data() + offset)) << offset;

  records::FootnoteBuffer footnote = records::blank_footnote();
  records::FootnoteRecord note(footnote);
  note.set_footnote_stamp(1);
  note.set_footnote_line2("two");
  EXPECT_EQ(1.0f, records::get_single(footnote.data()));
  EXPECT_EQ(std::string(60, ' '), records::get_text(footnote.data() + 4, 60));
  EXPECT_EQ("two", records::get_text(footnote.data() + 64, 3));
}

}  // namespace

}  // namespace book_writer_test
