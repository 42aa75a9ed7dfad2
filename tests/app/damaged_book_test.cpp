// Damaged books: record numbers that point outside the file read as blank records, and the
// counts of a trailer or chapter record never make lists longer than the file could hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace damaged_book_test {

using namespace testing_support;

namespace {

// The two ends of a signed 32-bit field: one more than kMax, or one less than kMin, no longer
// fits, so reader arithmetic on such a value has to be widened or bounded.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Writes a book of one chapter of three pages, then lets `damage` change its trailer and its
// chapter record in place. Gives the file's length.
std::size_t write_damaged_book(const TempDir& dir,
                               const std::function<void(const records::TrailerRecord&,
                                                        const records::ChapterRecord&)>& damage) {
  records::BookLayout layout =
      write_book(dir.path(), BookSpec::simple("DATA.ABC", "Damaged", {3}));
  std::string bytes = dir.read_file("DATA.ABC");
  const std::size_t size = records::directory_record_size;
  // The record classes are views over these buffers: what `damage` sets through them lands in the
  // arrays, which is why the arrays are what goes back into the file.
  records::DirectoryBuffer trailer{}, chapter{};
  // The trailer is the last directory record of the file, so it is found from the end.
  std::size_t trailer_at = bytes.size() - size;
  // Records count from 1 and bytes from 0: with a base of 4, the first chapter is record 5 and
  // starts after 4 whole records.
  std::size_t chapter_at = static_cast<std::size_t>(layout.chapter_base) * size;  // record base + 1
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(trailer_at), size, trailer.begin());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(chapter_at), size, chapter.begin());
  damage(records::TrailerRecord(trailer), records::ChapterRecord(chapter));
  // Each replacement is as long as what it replaces, so the offsets stay right and the length
  // returned is that of the undamaged book.
  bytes.replace(trailer_at, size, reinterpret_cast<const char*>(trailer.data()), size);
  bytes.replace(chapter_at, size, reinterpret_cast<const char*>(chapter.data()), size);
  dir.write_file("DATA.ABC", bytes);
  return bytes.size();
}

// NUL and space both count as blank, and so does an empty line. The explicit length 2 keeps the
// NUL in the set, which would otherwise end at the space.
bool blank(const std::string& line) {
  return line.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
}

}  // namespace

TEST(DamagedBook, PagesBeyondTheEndReadAsBlankRecords) {
  ScriptedReader r;
  write_damaged_book(r.dir, [](const auto&, const records::ChapterRecord& chapter) {
    // The chapter now claims pages 100001 to 100003, still three, so its page count agrees and
    // only the position is wrong.
    chapter.set_first_page_before(100000);
    chapter.set_last_page(100003);
  });
  r.script.check([&](const forms::Screen&) {
    // Start-up shows the book's first page record itself.
    EXPECT_EQ(r.text_line(1).substr(0, generated_line(1, 1, 1).size()), generated_line(1, 1, 1));
  });
  r.script.keys({"Down", "Down"});
  r.script.check([&](const forms::Screen&) {
    EXPECT_EQ(r.app().window.selected_page(), 2);
    for (int k = 1; k <= 18; ++k) {
      // An empty string would pass as blank, so the full width of 60 is checked separately.
      EXPECT_EQ(r.app().window.line_text(k).size(), 60u);
      EXPECT_TRUE(blank(r.text_line(k))) << k << ": " << r.text_line(k);
    }
  });
  EXPECT_FALSE(r.run().exited);
}

TEST(DamagedBook, CountsBoundedByTheFile) {
  using Trailer = records::TrailerRecord;
  using Chapter = records::ChapterRecord;
  struct Case {
    const char* what;
    std::function<void(const Trailer&, const Chapter&)> damage;
    bool ends;  // through the exit report
  };
  const Case cases[] = {
      {"chapter count at the top of its range",
       [](const Trailer& t, const Chapter&) { t.set_chapter_count(kMax); }, false},
      {"chapter count at the top with codes",
       [](const Trailer& t, const Chapter&) {
         // With codes present, the list is built from two-character codes as well as numbers, so
         // the huge count is tried on that path too.
         t.set_chapter_codes("INAP-C");
         t.set_chapter_count(kMax);
       },
       false},
      {"negative chapter count",
       [](const Trailer& t, const Chapter&) { t.set_chapter_count(kMin); }, false},
      {"page count at the top of its range",
       [](const Trailer&, const Chapter& c) { c.set_page_count(kMax); }, false},
      {"negative page count", [](const Trailer&, const Chapter& c) { c.set_page_count(kMin); },
       false},
      {"chapter records beyond the end",
       [](const Trailer& t, const Chapter&) { t.set_chapter_base(kMax - 1); }, false},
      {"chapter records before the start",
       [](const Trailer& t, const Chapter&) { t.set_chapter_base(kMin); }, true},
      {"first page at the top of its range",
       [](const Trailer&, const Chapter& c) {
         // Last minus before is 0 here, but the page after `first_page_before` would already
         // overflow 32 bits.
         c.set_first_page_before(kMax);
         c.set_last_page(kMax);
       },
       false},
      {"first page before the start",
       [](const Trailer&, const Chapter& c) { c.set_first_page_before(kMin); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    std::size_t length = write_damaged_book(r.dir, c.damage);
    // The limits come from the real file length, not from the damaged counts: no more entries than
    // whole records of that kind could fit. It reads the running reader, so it is called only from
    // script checks.
    auto within_the_file = [&] {
      const reader::ReaderWindow& w = r.app().window;
      EXPECT_LE(w.chapter_count(), static_cast<int>(length / records::directory_record_size));
      EXPECT_LE(w.page_count(), static_cast<int>(length / records::page_record_size));
    };
    r.script.check([&](const forms::Screen&) { within_the_file(); });
    // Page through: every page of the chapter, the chapter list and back.
    r.script.keys({"End", "Down", "Down", "Home", "Up", "PgDn", "Left", "Down", "Enter"});
    // Checked again after the keys, since moving between chapters and pages can fill the lists
    // anew.
    r.script.check([&](const forms::Screen&) { within_the_file(); });
    RunResult res = r.run();
    EXPECT_EQ(res.exited, c.ends) << res.report;
    if (res.exited) {
      // Status 1 marks an end by failure; a user's own exit gives 0.
      EXPECT_EQ(res.status, 1) << res.report;
    }
  }
}

}  // namespace damaged_book_test
