// Hand-made and hostile files in the book directory: links where the reader writes, FIFOs
// where it reads, damaged and sparse books, a book changed while open, a full disk while a
// footnote or the colours are saved, and two readers making one footnote file. Nothing is lost,
// nothing hangs, nothing outside the directory is touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "os/write_faults.hpp"
#include "support/book_builder.hpp"
#include "support/child_reader.hpp"
#include "support/scripted_reader.hpp"

namespace hostile_files_test {

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecord = 124;
const std::string kEmptyNote = std::string(4, '\0') + std::string(120, ' ');
const std::string kEditing = "[ Esc - Exit No Changes ]    [ F10 - Save Exit ]";

bool on_screen(const ScriptedReader& r, const std::string& text) {
  return r.screen_text().find(text) != std::string::npos;
}

std::string status_line(const forms::Screen& s) { return cells(s, 23, 20, 72); }

// A saved footnote record: stamp 1, the line, a blank second line.
std::string saved_note(const std::string& line) {
  std::string out = std::string("\x00\x00\x80\x3f", 4);  // 1.0 as a little-endian single
  std::string l = line;
  l.resize(60, ' ');
  return out + l + std::string(60, ' ');
}

// Sets the trailer's total_pages of a book file in place.
void claim_total_pages(const TempDir& dir, const std::string& name, std::int32_t pages) {
  std::string bytes = dir.read_file(name);
  auto* trailer = reinterpret_cast<unsigned char*>(bytes.data()) + bytes.size() - 200;
  records::DirectoryBuffer buffer{};
  std::copy_n(trailer, 200, buffer.begin());
  records::TrailerRecord(buffer).set_total_pages(pages);
  std::copy_n(buffer.begin(), 200, trailer);
  dir.write_file(name, bytes);
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A trailer that claims 2^31 - 1 pages for a book of five: the footnote file made on request
// holds the five pages the chapters give, not the claim.
TEST(HostileFiles, DamagedTrailerMakesABoundedFootnoteFile) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Claims", {2, 3}));
  claim_total_pages(r.dir, "DATA.ABC", std::numeric_limits<std::int32_t>::max());
  r.script.keys({"E", "Enter"});
  r.script.check([&](const forms::Screen& s) { EXPECT_EQ(status_line(s).find(kEditing) != std::string::npos, true); });
  r.script.key("Esc");
  EXPECT_FALSE(r.run().exited);
  std::string file = r.dir.read_file("ABC.FOT");
  EXPECT_EQ(file.size(), 5 * kRecord);
  EXPECT_EQ(file.substr(0, kRecord), kEmptyNote);
}

// Links named like the files the reader writes: each link is replaced or refused, never
// written through, and what it points to outside the directory stays as it was.
TEST(HostileFiles, LinksAreNeverWrittenThrough) {
  TempDir outside;
  const std::string precious(420, 'p');

  {  // The disk test's temporary.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Links", {2}));
    outside.write_file("target.txt", precious);
    fs::create_symlink(outside / "target.txt", r.dir / "zeb.tmp");
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(outside.read_file("target.txt"), precious);
    EXPECT_FALSE(fs::exists(fs::symlink_status(r.dir / "zeb.tmp")));
  }
  {  // The colour settings: read through the link, saved as a file of their own.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Links", {2}));
    outside.write_file("colours.txt", "0,7,7,0,0\r\n");
    fs::create_symlink(outside / "colours.txt", r.dir / "def.dta");
    r.script.check([&](const forms::Screen&) { EXPECT_FALSE(r.app().state.colours.colour_display); });
    r.script.keys({"Alt+M", "C"});  // "&Current Color Save"
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(outside.read_file("colours.txt"), "0,7,7,0,0\r\n");
    EXPECT_FALSE(fs::is_symlink(r.dir / "def.dta"));
    EXPECT_EQ(r.dir.read_file("def.dta"), "0,7,7,0,0\r\n");
  }
  {  // A footnote file: read through the link, not saved into it.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Links", {2}));
    const std::string notes = saved_note("outside note") + kEmptyNote;
    outside.write_file("notes.fot", notes);
    fs::create_symlink(outside / "notes.fot", r.dir / "ABC.FOT");
    r.script.key("E");
    r.script.check([&](const forms::Screen&) { EXPECT_TRUE(on_screen(r, "outside note")); });
    r.script.type("x").key("F10");
    r.script.check([&](const forms::Screen&) {
      EXPECT_TRUE(on_screen(r, "Footnote NOT Saved")) << r.screen_text();
      EXPECT_TRUE(on_screen(r, "Path/File access error")) << r.screen_text();
    });
    r.script.keys({"Enter", "Esc"});
    EXPECT_FALSE(r.run().exited);
    EXPECT_EQ(outside.read_file("notes.fot"), notes);
  }
  {  // The error log of a failure.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Links", {2}));
    outside.write_file("log.txt", precious);
    fs::create_symlink(outside / "log.txt", r.dir / "READER.ERR");
    r.script.check([](const forms::Screen&) { throw os::Failure(57); });
    RunResult res = r.run();
    EXPECT_TRUE(res.exited);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(outside.read_file("log.txt"), precious);
    EXPECT_TRUE(fs::is_symlink(r.dir / "READER.ERR"));
  }
}

// The names the reader writes in place given to a second link of the book, a symbolic link or
// a FIFO: the write is refused with a message naming the file, the reader goes on, and neither
// the book nor anything outside the directory changes.
TEST(HostileFiles, InPlaceWritesRefuseLinksAndFifos) {
  enum class Entry { hard_link_to_book, link_outside, fifo };
  struct Case {
    const char* what;
    const char* name;
    Entry entry;
    bool edit_mode;
    std::vector<std::string> keys;  // up to the write
    std::vector<std::string> shown;
    std::vector<std::string> after;  // from the message on
  };
  const Case cases[] = {
      {"footnote file, second link", "ABC.FOT", Entry::hard_link_to_book, false,
       {"E", "x", "F10"}, {"Footnote NOT Saved", "Path/File access error"}, {"Enter", "Esc"}},
      {"mark file, second link", "ABC.MRK", Entry::hard_link_to_book, false,
       {"S", "n", "Enter"}, {"ABC.MRK  NOT Saved", "Path/File access error"}, {"Enter"}},
      {"mark file, link outside", "ABC.MRK", Entry::link_outside, false,
       {"S", "n", "Enter"}, {"ABC.MRK  NOT Saved", "Path/File access error"}, {"Enter"}},
      {"mark file, FIFO", "ABC.MRK", Entry::fifo, false,
       {"S", "n", "Enter"}, {"ABC.MRK  NOT Saved", "Path/File access error"}, {"Enter"}},
      {"hyperflag file, second link", "ABC.HRK", Entry::hard_link_to_book, true,
       {"M", "f", "Enter"}, {"ABC.HRK  NOT Saved", "Path/File access error"}, {"Enter"}},
      {"hyperflag file, link outside", "ABC.HRK", Entry::link_outside, true,
       {"M", "f", "Enter"}, {"ABC.HRK  NOT Saved", "Path/File access error"}, {"Enter"}},
      {"link index, second link", "index.hyp", Entry::hard_link_to_book, true,
       {"M", "1", "Enter"}, {"index.hyp  NOT Saved", "Path/File access error"}, {"Enter"}},
      {"saved pages, second link", "NOTE.TXT", Entry::hard_link_to_book, false,
       {"D"}, {"The page was not saved in NOTE.TXT: Path/File access error"}, {"Enter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir outside;
    const std::string precious(420, 'p');
    outside.write_file("target", precious);
    ScriptedReader r;
    r.options.hyperflag_edit = c.edit_mode;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Links", {3}));
    const std::string book = r.dir.read_file("DATA.ABC");
    switch (c.entry) {
      case Entry::hard_link_to_book:
        fs::create_hard_link(r.dir / "DATA.ABC", r.dir / c.name);
        break;
      case Entry::link_outside:
        fs::create_symlink(outside / "target", r.dir / c.name);
        break;
      case Entry::fifo:
        ASSERT_EQ(::mkfifo((r.dir / c.name).c_str(), 0600), 0);
        break;
    }
    for (const std::string& k : c.keys) r.script.key(k);
    r.script.check([&](const forms::Screen&) {
      for (const std::string& text : c.shown)
        EXPECT_TRUE(on_screen(r, text)) << text << "\n" << r.screen_text();
    });
    for (const std::string& k : c.after) r.script.key(k);
    r.script.key("Down");  // and reads on
    r.script.check([&](const forms::Screen&) {
      EXPECT_EQ(r.text_line(1).substr(0, generated_line(1, 2, 1).size()), generated_line(1, 2, 1))
          << r.screen_text();
    });
    RunResult res = r.run();
    EXPECT_FALSE(res.exited) << res.report;
    EXPECT_TRUE(r.dir.read_file("DATA.ABC") == book) << "the book was written";
    EXPECT_EQ(outside.read_file("target"), precious);
  }
  {  // The error log of a failure: nothing is logged through a second link of the book.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Links", {2}));
    const std::string book = r.dir.read_file("DATA.ABC");
    fs::create_hard_link(r.dir / "DATA.ABC", r.dir / "READER.ERR");
    r.script.check([](const forms::Screen&) { throw os::Failure(57); });
    RunResult res = r.run();
    EXPECT_TRUE(res.exited);
    EXPECT_EQ(res.status, 1);
    EXPECT_TRUE(r.dir.read_file("DATA.ABC") == book) << "the book was written";
  }
}

// FIFOs where the reader looks for files: none of them makes it wait. The reader runs as a
// child process that the test ends if it hangs.
TEST(HostileFiles, FifosDoNotHang) {
  struct Case {
    const char* what;
    std::vector<std::string> fifos;
    bool with_book;
    int status;
    const char* shown;
  };
  const Case cases[] = {
      {"the disk test's temporary", {"zeb.tmp"}, true, 0, "Fifo Book - Chapter 1"},
      {"a FIFO named like a book", {"DATA.XYZ", "READFIFO.EXE"}, true, 0, "Fifo Book - Chapter 1"},
      {"the colour settings", {"def.dta"}, true, 0, "Fifo Book - Chapter 1"},
      {"footnotes and their switch", {"ABC.FOT", "ABC.CFT", "ABC.CMT"}, true, 0,
       "Fifo Book - Chapter 1"},
      {"no book but a FIFO", {"DATA.ABC"}, false, 0, "Version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir books;
    if (c.with_book) write_book(books.path(), BookSpec::simple("DATA.ABC", "Fifo Book", {2}));
    for (const std::string& name : c.fifos) ASSERT_EQ(::mkfifo((books / name).c_str(), 0600), 0);
    ChildOptions options;
    options.args = {"/F", "/C"};
    // Without a book the install dialog comes up; Esc there ends the program.
    ChildRun run = run_reader_child(
        books.path(), std::string("key Down\nkey Up\nkey X\n") + (c.with_book ? "" : "key Esc\n"), options);
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
  }
}

// A book replaced by a FIFO while it is open is not waited on either: the next page ends in
// the exit report.
TEST(HostileFiles, BookReplacedByAFifoWhileOpen) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Fifo Book", {3}));
  r.script.check([&](const forms::Screen&) {
    fs::remove(r.dir / "DATA.ABC");
    ASSERT_EQ(::mkfifo((r.dir / "DATA.ABC").c_str(), 0600), 0);
  });
  r.script.key("Down");
  RunResult res = r.run();
  EXPECT_TRUE(res.exited);
  EXPECT_EQ(res.status, 1) << res.report;
}

// A book truncated, or replaced by another, while it is open is noticed at the next page: the
// books are read afresh instead of pages of one book being shown under another's chapters.
TEST(HostileFiles, BookChangedWhileOpen) {
  {  // Truncated: no longer a book; the other book is opened.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "First", {3, 3}));
    write_book(r.dir.path(), BookSpec::simple("DATA.DEF", "Second", {2}));
    r.script.check([&](const forms::Screen&) {
      fs::resize_file(r.dir / "DATA.ABC", fs::file_size(r.dir / "DATA.ABC") / 2);
    });
    r.script.key("Down");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_NE(s.row_utf8(2).find("Second - Chapter 1"), std::string::npos) << r.screen_text();
      EXPECT_EQ(r.app().state.book.current_book_file, "DATA.DEF");
      EXPECT_EQ(r.app().window.book_count(), 1);
    });
    EXPECT_FALSE(r.run().exited);
  }
  {  // Replaced by another book of the same name.
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Old", {3, 3}));
    TempDir other;
    BookSpec replacement = BookSpec::simple("DATA.ABC", "New", {1});
    write_book(other.path(), replacement);
    r.script.keys({"Down", "Down"});
    r.script.check([&](const forms::Screen&) {
      fs::rename(other / "DATA.ABC", r.dir / "DATA.ABC");
    });
    r.script.key("Up");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_NE(s.row_utf8(2).find("New - Chapter 1"), std::string::npos) << r.screen_text();
      EXPECT_EQ(r.app().window.page_count(), 1);
      EXPECT_EQ(r.text_line(1).substr(0, generated_line(1, 1, 1).size()), generated_line(1, 1, 1));
    });
    EXPECT_FALSE(r.run().exited);
  }
}

// A sparse book of 10 GB with 22 KB of data that claims 50 million chapters and 20 million
// pages opens in little memory and at once, and pages like any other.
TEST(HostileFiles, SparseBookOpensWithBoundedMemory) {
  if (built_with_address_sanitizer())
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limit";
  TempDir books;
  write_sparse_book(books.path(), "DATA.ABC", 10ULL << 30, 20'000'000, 50'000'000);
  ChildOptions options;
  options.address_space_limit = std::size_t{256} << 20;
  options.timeout = std::chrono::milliseconds(10000);
  ChildRun run = run_reader_child(books.path(), "key End\nkey Down\nkey Left\nkey Enter\nkey 5\n",
                                  options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Sparse Book - "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  999 "), std::string::npos) << run.output;  // numbered chapters
}

// A sparse mark file of 1 GB (ten million records of blank names) beside a small book: the
// reader starts, lists marks and reads on in little memory.
TEST(HostileFiles, SparseMarkFileLoadsWithBoundedMemory) {
  if (built_with_address_sanitizer())
    GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than the limit";
  TempDir books;
  write_book(books.path(), BookSpec::simple("DATA.ABC", "Sparse Marks", {3}));
  {
    std::ofstream out(books / "ABC.MRK", std::ios::binary);
  }
  fs::resize_file(books / "ABC.MRK", std::uintmax_t{1} << 30);
  ChildOptions options;
  options.address_space_limit = std::size_t{256} << 20;
  options.timeout = std::chrono::milliseconds(20000);
  ChildRun run = run_reader_child(books.path(), "key G\nkey Esc\nkey Down\n", options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(generated_line(1, 2, 1)), std::string::npos) << run.output;
  EXPECT_LT(run.max_resident_kib, 64 * 1024);
  EXPECT_EQ(fs::file_size(books / "ABC.MRK"), std::uintmax_t{1} << 30);
}

// The colours are saved on a full disk: the old settings file stays whole and the reader says
// why it could not save.
TEST(HostileFiles, ColourSaveOnAFullDiskKeepsTheOldFile) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Full Disk", {2}));
  r.dir.write_file("def.dta", "0,3,0,7,-1\r\n");
  std::optional<os::testing::FailWritesAfter> full;
  r.script.check([&](const forms::Screen&) { full.emplace(0, ENOSPC); });
  r.script.keys({"Alt+M", "M"});  // "&Mono Color", which saves at once
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "def.dta  NOT Saved")) << r.screen_text();
    EXPECT_TRUE(on_screen(r, "Disk full")) << r.screen_text();
    EXPECT_EQ(r.dir.read_file("def.dta"), "0,3,0,7,-1\r\n");
    full.reset();
  });
  r.script.key("Enter");
  RunResult res = r.run();
  EXPECT_FALSE(res.exited) << res.report;
  EXPECT_EQ(r.dir.read_file("def.dta"), "0,3,0,7,-1\r\n");
  EXPECT_EQ(names_in(r.dir.path()), (std::vector<std::string>{"DATA.ABC", "def.dta"}));
}

// F10 on a full disk: the footnote file keeps its record, a message says why, and the editor
// comes back with the typed text, so F10 once the disk has room saves it.
TEST(HostileFiles, FootnoteSaveOnAFullDiskKeepsTheEditorOpen) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Full Disk", {3}));
  const std::string empty_file = kEmptyNote + kEmptyNote + kEmptyNote;
  r.dir.write_file("ABC.FOT", empty_file);
  std::optional<os::testing::FailWritesAfter> full;
  r.script.key("E").type("Keep me");
  r.script.check([&](const forms::Screen&) { full.emplace(0, ENOSPC); });
  r.script.key("F10");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "Footnote NOT Saved")) << r.screen_text();
    EXPECT_TRUE(on_screen(r, "Disk full"));
    EXPECT_EQ(r.dir.read_file("ABC.FOT"), empty_file);
    full.reset();
  });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_NE(status_line(s).find(kEditing), std::string::npos) << r.screen_text();
    EXPECT_EQ(cells(s, 20, 17, 23), "Keep me");
  });
  r.script.key("F10");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_EQ(status_line(s).find(kEditing), std::string::npos) << r.screen_text();
  });
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.dir.read_file("ABC.FOT").substr(0, kRecord), saved_note("Keep me"));
}

// Making the footnote file beyond the file size limit (a full disk): nothing is left behind,
// the reader says why and goes on.
TEST(HostileFiles, FootnoteFileOnAFullDiskIsNotLeftHalfMade) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Full Disk", {250}));
  struct sigaction ignore {}, old_action {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  r.script.check([&](const forms::Screen&) {
    struct rlimit small {4096, old_limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  });
  r.script.keys({"E", "Enter"});
  r.script.check([&](const forms::Screen&) {
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_TRUE(on_screen(r, "ABC.FOT  NOT Made")) << r.screen_text();
    EXPECT_TRUE(on_screen(r, "Disk full")) << r.screen_text();
  });
  r.script.keys({"Enter", "Down"});
  RunResult res = r.run();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_FALSE(res.exited) << res.report;
  EXPECT_EQ(names_in(r.dir.path()), std::vector<std::string>{"DATA.ABC"});
}

// Two readers on one directory make the footnote file of one book: the second finds the first
// one's file (with a note saved meanwhile) when it would put its own in place, and uses it.
TEST(HostileFiles, SecondCreationOfAFootnoteFileKeepsTheFirst) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Two Readers", {3}));
  const std::string first = saved_note("the other reader's note") + kEmptyNote + kEmptyNote;
  r.script.key("E");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "Make It ???"));
    r.dir.write_file("ABC.FOT", first);  // the other reader, meanwhile
  });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen&) {
    EXPECT_TRUE(on_screen(r, "the other reader's note")) << r.screen_text();
  });
  r.script.key("Esc");
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.dir.read_file("ABC.FOT"), first);
}

// Numbers from files that no integer holds: a footnote switch of 1E+30 or NaN leaves the
// indicator off, and a location record of NaN goes to a chapter without pages, without
// undefined behaviour either way (the sanitizer build checks the conversions).
TEST(HostileFiles, NumbersNoIntegerHolds) {
  for (const char* value : {"1E+30", "-1e300", "nan", "inf"}) {
    SCOPED_TRACE(value);
    ScriptedReader r;
    write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Numbers", {2}));
    r.dir.write_file("ABC.CFT", std::string(value) + "\r\n");
    r.script.check([&](const forms::Screen&) { EXPECT_NE(r.app().state.page.footnote_indicator, -1); });
    EXPECT_FALSE(r.run().exited);
  }
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Numbers", {2}));
  r.script.check([&](const forms::Screen&) {
    records::LocationRecord rec(r.app().state.buffers.location);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto set : {&records::LocationRecord::set_chapter_number,
                     &records::LocationRecord::set_chapter_index,
                     &records::LocationRecord::set_page_index,
                     &records::LocationRecord::set_page_record,
                     &records::LocationRecord::set_line_marker,
                     &records::LocationRecord::set_chapter_scroll_value,
                     &records::LocationRecord::set_chapter_scroll_max})
      (rec.*set)(nan);
    r.app().position.go_to_location(r.app().state.buffers.location);
  });
  r.script.check([&](const forms::Screen&) { EXPECT_EQ(r.app().window.page_count(), 0); });
  RunResult res = r.run();
  EXPECT_FALSE(res.exited) << res.report;
}

// A failure on a full disk: the exit report cannot log it, and leaves no empty error log.
TEST(HostileFiles, ErrorLogOnAFullDiskIsNotLeftEmpty) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Full Disk", {2}));
  std::optional<os::testing::FailWritesAfter> full;
  r.script.check([&](const forms::Screen&) {
    full.emplace(0, ENOSPC);
    throw os::Failure(57);
  });
  RunResult res = r.run();
  full.reset();
  EXPECT_TRUE(res.exited);
  EXPECT_EQ(res.status, 1);
  EXPECT_NE(res.report.find("Error -> 57"), std::string::npos) << res.report;
  EXPECT_EQ(names_in(r.dir.path()), std::vector<std::string>{"DATA.ABC"});
}

}  // namespace hostile_files_test
