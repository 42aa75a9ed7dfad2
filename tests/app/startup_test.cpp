// Start-up in a directory of books: discovery, the window after start-up, the exit report.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/book_builder.hpp"
#include "support/child_reader.hpp"
#include "support/scripted_reader.hpp"
#include "support/temp_dir.hpp"

namespace startup_test {

using namespace testing_support;

TEST(Startup, ShowsTheFirstPageOfTheFirstBook) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha Book", {3, 2}));
  r.script.check([&](const forms::Screen& s) {
    EXPECT_NE(s.row_utf8(2).find("Alpha Book - Chapter 1"), std::string::npos) << r.screen_text();
    EXPECT_EQ(r.text_line(1), generated_line(1, 1, 1) + std::string(60 - generated_line(1, 1, 1).size(), ' '));
  });
  RunResult res = r.run();
  EXPECT_FALSE(res.exited);
}

// Without any book file the window stays hidden and its timer takes over; with no book to
// install the program ends through the exit report. Files that only look like books (all
// rejected) end it the same way once the scan has found nothing.
TEST(Startup, WithoutBooksTheTimerEndsTheProgram) {
  for (bool rejected_file : {false, true}) {
    ScriptedReader r;
    if (rejected_file) r.dir.write_file("DATA.BAD", std::string(300, 'x'));
    r.script.key("Esc");  // the install dialog that a start without books opens
  RunResult res = r.run();
    EXPECT_TRUE(res.exited) << rejected_file;
    EXPECT_EQ(res.status, 0);
    EXPECT_NE(res.report.find("Version ─► Read V-8.3"), std::string::npos) << res.report;
    EXPECT_FALSE(r.app().window.shown());
    EXPECT_FALSE(r.app().window.start_timer().enabled);
  }
}

// ZEB*.COM files in the directory fill the Xtra menu; choosing an entry runs the program in the
// book directory with the screen handed over, and the reader comes back.
TEST(Startup, ExtraProgramsMenuRunsTheProgram) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha", {2}));
  r.dir.write_file("ZEBCALC.COM", "#!/bin/sh\necho ran > calc.out\n");
  std::filesystem::permissions(r.dir / "ZEBCALC.COM", std::filesystem::perms::owner_all);
  r.script.check([&](const forms::Screen& s) {
    forms::MenuItem* item = r.app().window.menus().extra_programs[0];
    EXPECT_EQ(item->caption, "&Calc");
    EXPECT_TRUE(item->visible);
    EXPECT_FALSE(r.app().window.menus().extra_programs[1]->visible);
    EXPECT_NE(s.row_utf8(0).find("Xtra"), std::string::npos);
  });
  r.script.keys({"Alt+X", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_NE(s.row_utf8(2).find("Alpha - Chapter 1"), std::string::npos) << r.screen_text();
  });
  EXPECT_FALSE(r.run().exited);
  EXPECT_EQ(r.dir.read_file("calc.out"), "ran\n");
}

// Information files fill the Information menu in directory order, named after the file.
TEST(Startup, InformationMenuCaptions) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha", {1}));
  for (const char* name : {"INDEX.UXT", "12NOTES.UXT", "0ABC.UXT", "readme.uxt"})
    r.dir.write_file(name, "text\r\n");
  r.script.check([&](const forms::Screen& s) {
    const reader::ReaderMenus& menus = r.app().window.menus();
    const char* expected[] = {"&0abc", "&12Notes", "&Index", "&Readme"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(menus.information_files[i]->caption, expected[i]);
    EXPECT_FALSE(menus.information_files[4]->visible);
    EXPECT_NE(s.row_utf8(0).find("Information"), std::string::npos);
  });
  EXPECT_FALSE(r.run().exited);
}

// The book directory given relative to where the reader starts ("reader books") serves every
// program run as well as an absolute one does: the program is found in the book directory and
// runs there (not in "books/books"). The reader, a process of its own, starts in the parent.
TEST(Startup, RelativeBookDirectoryRunsPrograms) {
  struct Case {
    const char* what;
    bool with_book;
    const char* program;  // written into the book directory, made executable
    const char* keys;
    const char* made;     // the file the program writes in the directory it runs in
    const char* gone;     // a file that must not be left behind, or nullptr
  };
  const Case cases[] = {
      {"extra program", true, "ZEBTRY.COM", "key Alt+X Enter\n", "TRY.OUT", nullptr},
      // A package left in the book directory is a program: run at the install dialog's Enter,
      // then deleted.
      {"package run as a program", false, "zebtest.dat", "key Enter\n", "TRY.OUT", "zebtest.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir parent;
    const std::filesystem::path books = parent / "books";
    std::filesystem::create_directory(books);
    if (c.with_book) write_book(books, BookSpec::simple("DATA.ABC", "Alpha", {2}));
    parent.write_file(std::string("books/") + c.program,
                      std::string("#!/bin/sh\necho ran > ") + c.made + "\n");
    std::filesystem::permissions(books / c.program, std::filesystem::perms::owner_all);
    ChildOptions options;
    options.cwd = parent.path();
    ChildRun run = run_reader_child("books", std::string(c.keys) + "dump\n", options);
    EXPECT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.output.find("Cannot run"), std::string::npos) << run.output;
    const bool made = parent.exists(std::string("books/") + c.made);
    EXPECT_TRUE(made) << run.output;
    if (made) {
      EXPECT_EQ(parent.read_file(std::string("books/") + c.made), "ran\n");
    }
    if (c.gone) {
      EXPECT_FALSE(parent.exists(std::string("books/") + c.gone));
    }
  }
}

// Readers started at the same moment in one directory each make, and delete, the disk test
// file: none of them takes another's for a failure of its own.
TEST(Startup, ReadersStartingTogether) {
  TempDir dir;
  write_book(dir.path(), BookSpec::simple("DATA.ABC", "Alpha Book", {2}));
  constexpr int kReaders = 4;
  for (int round = 0; round < 25; ++round) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kReaders; ++i) {
      pid_t pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        char c = 0;
        while (::read(go[0], &c, 1) > 0) {
        }
        ScriptedReader r;
        r.options.book_directory = dir.path();
        ::_exit(r.run().exited ? 1 : 0);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // every child starts now
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "zeb.tmp"));
  }
}

}  // namespace startup_test
