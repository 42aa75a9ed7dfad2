// The install dialog on the scripted screen, with temporary directories as drives (through
// READER_DRIVES) and packages made in the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "install/drive_list.hpp"
#include "install/install.hpp"
#include "os/files.hpp"
#include "os/signals.hpp"
#include "os/write_faults.hpp"
#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/temp_dir.hpp"

namespace install_dialog_test {

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using install_test::ArchiveFormat;
using install_test::make_archive;

constexpr auto npos = std::string::npos;

bool shows(const forms::Screen& s, std::string_view text) {
  return s.dump_utf8().find(text) != npos;
}

// Runs the reader; every step queued, the checks included, has been reached.
RunResult run_through(ScriptedReader& r) {
  RunResult res = r.run();
  EXPECT_EQ(r.script.remaining(), 0u) << "steps left over\n" << r.screen_text();
  return res;
}

// The bytes of a small valid book.
std::string book_bytes(const std::string& name, const std::string& title) {
  TempDir t;
  write_book(t.path(), BookSpec::simple(name, title, {2}));
  return t.read_file(name);
}

struct Entry {
  std::string command;
  std::string package;
  std::string source;
  std::string title;
  int kind = 2;
  std::string target;
  int parts = 0;
  long need = 0;
};

std::string index_of(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries)
    out += "\"" + e.command + "\",\"" + e.package + "\",\"" + e.source + "\",\"" + e.title + "\"," +
           std::to_string(e.kind) + ",\"" + e.target + "\"," + std::to_string(e.parts) + "," +
           std::to_string(e.need) + "\r\n";
  return out;
}

// The reader shows the first page of the book of that title.
void expect_reading_in(ScriptedReader& r, const std::string& title) {
  r.script.check([&r, title](const forms::Screen& s) {
    EXPECT_NE(s.row_utf8(2).find(title + " - Chapter 1"), npos) << r.screen_text();
  });
}

// The names in a directory, sorted.
std::vector<std::string> listing(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The reader on an empty book directory (the dialog opens by itself) with drive A.
struct InstallTest : ::testing::Test {
  ScriptedReader r;
  TempDir disk;
  InstallTest() { r.options.drives = "A=" + disk.path().string(); }

  // The reader shows the first page of the book of that title.
  void expect_reading(const std::string& title) {
    r.script.check([this, title](const forms::Screen& s) {
      EXPECT_NE(s.row_utf8(2).find(title + " - Chapter 1"), npos) << r.screen_text();
    });
  }
};

}  // namespace

TEST(InstallDrives, LettersFromTheSettingAndTheMountedMedia) {
  std::vector<install::Drive> drives =
      install::list_drives("/books", "b=/srv/b:A=/media/cd:C=/elsewhere:A=/again:junk:D=",
                           {"/media/cd", "/media/usb", "/mnt/stick"});
  std::vector<std::string> captions;
  for (const install::Drive& d : drives) captions.push_back(install::drive_caption(d));
  EXPECT_EQ(captions, (std::vector<std::string>{"A: /media/cd", "B: /srv/b", "C: /books",
                                                "D: /media/usb", "E: /mnt/stick"}));
}

// A disk holding nothing but a data package: Enter on the drive copies it in, unpacks it (a
// zip behind a program stub), deletes it, and the new book is read.
TEST_F(InstallTest, SingleDataPackageOnTheDisk) {
  disk.write_file(
      "zeb12.dat",
      make_archive(ArchiveFormat::zip, {{"DATA.ABC", book_bytes("DATA.ABC", "Alpha Book"), {}}},
                   install_test::program_stub()));
  r.script.keys({"a", "Enter"});
  expect_reading("Alpha Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_TRUE(r.dir.exists("DATA.ABC"));
  EXPECT_FALSE(r.dir.exists("zeb12.dat"));
  EXPECT_FALSE(r.dir.exists("zeb12.EXE"));
  EXPECT_TRUE(disk.exists("zeb12.dat"));
  EXPECT_EQ(r.app().window.book_list().item(0), "Alpha Book");
}

// A package left in the book directory is installed by Enter on the drive list before any
// disk is read: drive A is not even there.
TEST_F(InstallTest, LeftoverPackageInTheBookDirectory) {
  r.options.drives = "A=" + (disk / "gone").string();
  r.dir.write_file(
      "ZEB7.DAT",
      make_archive(ArchiveFormat::tar, {{"DATA.ABC", book_bytes("DATA.ABC", "Left Book"), {}}}));
  r.script.keys({"a", "Enter"});
  expect_reading("Left Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_FALSE(r.dir.exists("ZEB7.DAT"));
  EXPECT_FALSE(r.dir.exists("ZEB7.EXE"));
}

TEST_F(InstallTest, UnknownNeedInstallsWithoutWarning) {
  disk.write_file("DATA.ABC", book_bytes("DATA.ABC", "Alpha Book"));
  disk.write_file("BOOK1.IND", index_of({{"", "", "\\DATA.ABC", "Alpha Book", 2, "", 0, 0}}));
  r.script.keys({"a", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_NE(s.row_utf8(6).find("Need-►   Unknown"), npos) << r.screen_text();
    EXPECT_NE(s.row_utf8(8).find(" 1 of 1"), npos) << r.screen_text();
    EXPECT_NE(s.row_utf8(7).find("Alpha Book"), npos) << r.screen_text();
  });
  r.script.key("Enter");
  expect_reading("Alpha Book");
  EXPECT_FALSE(run_through(r).exited);
}

// With 1,000,000 bytes free: a need below half of it installs without a question, half or
// more asks whether there may not be enough, all of it says there is not enough; Cancel keeps
// the dialog and installs nothing.
TEST(InstallSpace, WarningsByNeed) {
  struct Case {
    long need;
    const char* question;
  };
  for (const Case& c : {Case{400000, nullptr}, Case{600000, "You may NOT have enough"},
                        Case{1000000, "Not Enough Disk Space"}}) {
    SCOPED_TRACE(c.need);
    os::testing::FixedFreeSpace free(1000000);
    ScriptedReader r;
    TempDir disk;
    r.options.drives = "A=" + disk.path().string();
    disk.write_file("DATA.ABC", book_bytes("DATA.ABC", "Alpha Book"));
    disk.write_file("BOOK1.IND", index_of({{"", "", "DATA.ABC", "Alpha Book", 2, "", 0, c.need}}));
    r.script.keys({"a", "Enter"});
    r.script.check([&](const forms::Screen& s) {
      EXPECT_NE(s.row_utf8(5).find("Free-► 1000000"), npos) << r.screen_text();
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen& s) {
      if (c.question == nullptr) {
        EXPECT_NE(s.row_utf8(2).find("Alpha Book - Chapter 1"), npos) << r.screen_text();
      } else {
        EXPECT_TRUE(shows(s, c.question)) << r.screen_text();
        EXPECT_TRUE(shows(s, "Install  anyway") || shows(s, "Install  Anyway")) << r.screen_text();
      }
    });
    if (c.question != nullptr) {
      r.script.key("Esc");
      r.script.check([&](const forms::Screen& s) {
        EXPECT_TRUE(shows(s, "Install New Book")) << r.screen_text();
      });
    }
    EXPECT_FALSE(run_through(r).exited);
    EXPECT_EQ(r.dir.exists("DATA.ABC"), c.question == nullptr);
  }
}

// F10 installs every entry in order; the second one's space warning is answered Cancel, so
// the first and the third are installed.
TEST_F(InstallTest, AllEntriesWithTheSecondCancelled) {
  os::testing::FixedFreeSpace free(1000000);
  std::vector<Entry> entries;
  for (std::string x : {"AAA", "BBB", "CCC"}) {
    disk.write_file("DATA." + x, book_bytes("DATA." + x, "Book " + x));
    entries.push_back({"", "", "DATA." + x, "Book " + x, 2, "", 0, x == "BBB" ? 600000 : 0});
  }
  disk.write_file("BOOK1.IND", index_of(entries));
  r.script.keys({"a", "Enter", "F10"});
  r.script.check(
      [&](const forms::Screen& s) { EXPECT_TRUE(shows(s, "Install 3 Books")) << r.screen_text(); });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "You may NOT have enough")) << r.screen_text();
    EXPECT_TRUE(shows(s, "Book BBB")) << r.screen_text();
  });
  r.script.key("Esc");
  expect_reading("Book AAA");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_TRUE(r.dir.exists("DATA.AAA"));
  EXPECT_FALSE(r.dir.exists("DATA.BBB"));
  EXPECT_TRUE(r.dir.exists("DATA.CCC"));
}

// A book split into 12 parts: the parts are asked for as ...001 to ...012 in that order, and
// joined in that order into the book.
TEST_F(InstallTest, TwelvePartSplitPackage) {
  fs::create_directory(disk / "parts");
  std::string book = book_bytes("DATA.ABC", "Split Book");
  std::size_t piece = book.size() / 12 + 1;
  for (int n = 1; n <= 12; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "parts/zebbook.%03d", n);
    disk.write_file(name, book.substr(static_cast<std::size_t>(n - 1) * piece, piece));
  }
  disk.write_file("BOOK1.IND",
                  index_of({{"", "", "\\PARTS\\ZEBBOOK.DAT", "Split Book", 5, "DATA.ABC", 12, 0}}));
  r.script.keys({"a", "Enter", "Enter"});
  for (int n = 1; n <= 12; ++n) {
    r.script.check([&, n](const forms::Screen& s) {
      char name[32];
      std::snprintf(name, sizeof name, "/parts/zebbook.%03d", n);
      EXPECT_TRUE(shows(s, "Place Data Disk in Drive")) << r.screen_text();
      EXPECT_TRUE(shows(s, name)) << n << "\n" << r.screen_text();
    });
    r.script.key("Enter");
  }
  expect_reading("Split Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_EQ(r.dir.read_file("DATA.ABC"), book);
  EXPECT_FALSE(r.dir.exists("READ.TMP"));
  EXPECT_EQ(std::distance(fs::directory_iterator(r.dir.path()), fs::directory_iterator()), 1)
      << "only the book is left";
}

// Esc in the dialog: at a start without books the program ends through the exit report;
// opened from the menu while books exist, the reader comes back.
TEST(InstallEsc, EndsOrReturnsToTheReader) {
  for (bool with_books : {false, true}) {
    SCOPED_TRACE(with_books);
    ScriptedReader r;
    r.options.drives = "";
    if (with_books) {
      write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha Book", {2}));
      r.script.keys({"Alt+M", "I"});
      r.script.check([&](const forms::Screen& s) {
        EXPECT_TRUE(shows(s, "Install New Book")) << r.screen_text();
      });
    }
    r.script.key("Esc");
    if (with_books) {
      r.script.check([&](const forms::Screen& s) {
        EXPECT_NE(s.row_utf8(2).find("Alpha Book - Chapter 1"), npos) << r.screen_text();
      });
    }
    RunResult res = run_through(r);
    EXPECT_EQ(res.exited, !with_books);
    if (!with_books) {
      EXPECT_EQ(res.status, 0);
      EXPECT_NE(res.report.find("Version ─► Read V-8.3"), npos) << res.report;
    }
  }
}

TEST_F(InstallTest, IndexListsAtMostMaxBooksAndOneEntries) {
  std::vector<Entry> entries;
  for (int i = 0; i < 75; ++i)
    entries.push_back({"", "", "X", "Book " + std::to_string(i), 2, "", 0, 0});
  disk.write_file("BOOK1.IND", index_of(entries));
  r.script.keys({"a", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    const forms::ListBox& list = *r.app().install().form4.List1;
    EXPECT_EQ(list.count(), 71);
    EXPECT_EQ(list.item(70), "Book 70");
    EXPECT_NE(s.row_utf8(8).find(" 1 of 71"), npos) << r.screen_text();
  });
  EXPECT_FALSE(run_through(r).exited);
}

// A disk with neither an index nor a package, and a drive whose directory is not there: a
// message, and the dialog stays in drive selection.
TEST(InstallDisk, NotADataDiskAndNotReady) {
  for (bool there : {true, false}) {
    SCOPED_TRACE(there);
    ScriptedReader r;
    TempDir disk;
    disk.write_file("README.TXT", "not a data disk\r\n");
    r.options.drives = "A=" + (there ? disk.path() : disk / "missing").string();
    r.script.keys({"a", "Enter"});
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(shows(s, there ? "NOT a Data Disk" : "Drive NOT Ready")) << r.screen_text();
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(shows(s, "Install New Book")) << r.screen_text();
      EXPECT_EQ(r.ui().focused(), r.app().install().form4.Drive1);
    });
    EXPECT_FALSE(run_through(r).exited);
  }
}

// Entries of a package that would reach outside the book directory are refused with a
// message; the rest of the package is installed.
TEST_F(InstallTest, ArchiveEntriesLeadingOutsideAreRefused) {
  const std::string escape = "install-test-escape-" + std::to_string(::getpid());
  disk.write_file(
      "zeb3.dat",
      make_archive(ArchiveFormat::tar, {{"../" + escape, "outside", {}},
                                        {"LINK", {}, "../../etc/passwd"},
                                        {"DATA.ABC", book_bytes("DATA.ABC", "Alpha Book"), {}}}));
  r.script.keys({"a", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "Name NOT Allowed")) << r.screen_text();
    EXPECT_TRUE(shows(s, "../" + escape)) << r.screen_text();
    EXPECT_TRUE(shows(s, "(and 1 more)")) << r.screen_text();
  });
  r.script.key("Enter");
  expect_reading("Alpha Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_FALSE(fs::exists(r.dir.path().parent_path() / escape));
  EXPECT_FALSE(fs::exists(fs::symlink_status(r.dir / "LINK")));
  EXPECT_TRUE(r.dir.exists("DATA.ABC"));
}

// A kind 1 entry whose program is neither on the disk nor in PATH: the message, then the
// exit report.
TEST_F(InstallTest, InstallProgramMissing) {
  disk.write_file("BOOK1.IND",
                  index_of({{"NOSUCHSETUP /Q", "", "DATA.ABC", "Alpha Book", 1, "", 0, 0}}));
  r.script.keys({"a", "Enter", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "NOSUCHSETUP must be in..")) << r.screen_text();
    EXPECT_TRUE(shows(s, "Current Directory or")) << r.screen_text();
    EXPECT_TRUE(shows(s, "Path Statement......")) << r.screen_text();
  });
  r.script.key("Enter");
  RunResult res = run_through(r);
  EXPECT_TRUE(res.exited);
  EXPECT_FALSE(r.dir.exists("ZBE.TMP"));
}

// Each kind of entry, from the disk to the book in the book directory and nothing else left:
// 1 runs the disk's install program (found without regard to letter case) on the source file,
// 6 copies a package in, renames and unpacks it, 3 joins parts into a package and unpacks it,
// 4 joins parts and runs the install program on "READ.TMP".
TEST(InstallKinds, EveryKindInstallsTheBook) {
  struct Case {
    int kind;
    const char* command;
    const char* package;
    const char* source;
    const char* target;
    int parts;
  };
  const std::string book = book_bytes("DATA.ABC", "Kind Book");
  const std::string zip = make_archive(ArchiveFormat::zip, {{"DATA.ABC", book, {}}});
  for (const Case& c : {Case{1, "SETUP.SH plain", "", "\\DATA.ABC", "", 0},
                        Case{6, "", "ZEBPKG.DAT", "\\ZEBPKG.DAT", "ZEBINST.", 0},
                        Case{3, "", "ZEBJOIN.DAT", "\\ZEBJOIN.DAT", "", 2},
                        Case{4, "setup.sh joined", "", "\\ZEBJOIN.DAT", "", 2}}) {
    SCOPED_TRACE(c.kind);
    ScriptedReader r;
    TempDir disk;
    r.options.drives = "A=" + disk.path().string();
    // The install program puts its last argument in as DATA.ABC, in the directory it runs in.
    disk.write_file("setup.sh", "#!/bin/sh\nfor last; do :; done\ncp \"$last\" DATA.ABC\n");
    fs::permissions(disk / "setup.sh", fs::perms::owner_all);
    disk.write_file("DATA.ABC", book);
    disk.write_file("ZEBPKG.DAT", zip);
    const std::string joined = c.kind == 3 ? zip : book;
    disk.write_file("ZEBJOIN.001", joined.substr(0, joined.size() / 2));
    disk.write_file("ZEBJOIN.002", joined.substr(joined.size() / 2));
    disk.write_file(
        "BOOK1.IND",
        index_of({{c.command, c.package, c.source, "Kind Book", c.kind, c.target, c.parts, 0}}));
    r.script.keys({"a", "Enter", "Enter"});
    for (int n = 0; n < c.parts; ++n) r.script.key("Enter");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_NE(s.row_utf8(2).find("Kind Book - Chapter 1"), npos) << r.screen_text();
    });
    EXPECT_FALSE(run_through(r).exited);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(r.dir.path()))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"DATA.ABC"});
    EXPECT_EQ(r.dir.read_file("DATA.ABC"), book);
  }
}

// A part asked for while the drive is not there gets "Drive NOT ready" and is asked for again;
// a part that is not on the disk gets Abort, Retry and Ignore, and Retry asks again.
TEST_F(InstallTest, SplitPartsAskedForAgain) {
  const std::string book = book_bytes("DATA.ABC", "Split Book");
  disk.write_file("ZEBX.001", book.substr(0, 1000));
  disk.write_file("BOOK1.IND", index_of({{"", "", "ZEBX.DAT", "Split Book", 5, "DATA.ABC", 2, 0}}));
  const fs::path away = disk.path().string() + "-away";
  r.script.keys({"a", "Enter", "Enter"});
  r.script.check([&](const forms::Screen&) { fs::rename(disk.path(), away); });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "Drive NOT ready")) << r.screen_text();
    fs::rename(away, disk.path());
  });
  r.script.key("Enter");
  r.script.check(
      [&](const forms::Screen& s) { EXPECT_TRUE(shows(s, "ZEBX.001")) << r.screen_text(); });
  r.script.key("Enter");
  r.script.check(
      [&](const forms::Screen& s) { EXPECT_TRUE(shows(s, "ZEBX.002")) << r.screen_text(); });
  r.script.key("Enter");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "Retry")) << r.screen_text();
    disk.write_file("ZEBX.002", book.substr(1000));
  });
  r.script.key("R");
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "Place Data Disk in Drive")) << r.screen_text();
    EXPECT_TRUE(shows(s, "ZEBX.002")) << r.screen_text();
  });
  r.script.key("Enter");
  expect_reading("Split Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_EQ(r.dir.read_file("DATA.ABC"), book);
}

// A package whose companion files are hard links to its book: they are refused with a message,
// and the book is installed as a file of its own, so nothing written into a companion file
// later can reach the book.
TEST_F(InstallTest, HardLinksInAPackageAreRefused) {
  const std::string book = book_bytes("DATA.GDE", "Linked Book");
  disk.write_file("zeb1.dat", make_archive(ArchiveFormat::tar, {{"DATA.GDE", book, {}},
                                                                {"GDE.FOT", {}, {}, "DATA.GDE"},
                                                                {"GDE.MRK", {}, {}, "DATA.GDE"}}));
  r.script.keys({"a", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "Name NOT Allowed")) << r.screen_text();
    EXPECT_TRUE(shows(s, "GDE.FOT")) << r.screen_text();
    EXPECT_TRUE(shows(s, "(and 1 more)")) << r.screen_text();
  });
  r.script.key("Enter");
  expect_reading("Linked Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_EQ(listing(r.dir), std::vector<std::string>{"DATA.GDE"});
  EXPECT_EQ(fs::hard_link_count(r.dir / "DATA.GDE"), 1u);
  EXPECT_EQ(r.dir.read_file("DATA.GDE"), book);
}

// Symbolic links in a package are refused, however harmless each one's text looks: here each
// link leads one folder up through the one made before it, and the last names /etc/passwd as
// the book's comment file.
TEST_F(InstallTest, ChainedLinksInAPackageAreRefused) {
  std::vector<install_test::ArchiveEntry> entries = {
      {"s", {}, "."}, {"u", {}, "s/.."}, {"w0", {}, "u/.."}};
  for (int i = 1; i <= 11; ++i)
    entries.push_back({"w" + std::to_string(i), {}, "w" + std::to_string(i - 1) + "/.."});
  entries.push_back({"ROOTLINK", {}, "w11"});
  entries.push_back({"ABC.CMT", {}, "w11/etc/passwd"});
  entries.push_back({"DATA.ABC", book_bytes("DATA.ABC", "Alpha Book"), {}});
  disk.write_file("zeb2.dat", make_archive(ArchiveFormat::tar, entries));
  r.script.keys({"a", "Enter"});
  r.script.check([&](const forms::Screen& s) {
    EXPECT_TRUE(shows(s, "Name NOT Allowed")) << r.screen_text();
    EXPECT_TRUE(shows(s, "(and 15 more)")) << r.screen_text();
  });
  r.script.key("Enter");
  expect_reading("Alpha Book");
  EXPECT_FALSE(run_through(r).exited);
  EXPECT_EQ(listing(r.dir), std::vector<std::string>{"DATA.ABC"});
}

// The copy of a package ("zeb*.EXE") goes on every way an install can end: a damaged archive
// (what came before the damage stays installed), a package that is neither an archive nor a
// program, a full disk, and a stop signal.
TEST(InstallPackage, CopyGoesWhenTheInstallDoesNotComplete) {
  enum class Trouble { none, disk_full, stop_signal };
  struct Case {
    const char* what;
    bool on_disk;  // copied in from the disk, else left in the book directory
    std::string package;
    Trouble trouble;
    const char* message;
    std::vector<std::string> left;
  };
  const std::string book = book_bytes("DATA.ABC", "Alpha Book");
  const std::string tar = make_archive(ArchiveFormat::tar, {{"DATA.ABC", book, {}}});
  std::string damaged = make_archive(
      ArchiveFormat::tar, {{"DATA.ABC", book, {}}, {"DATA.DEF", std::string(200000, 'x'), {}}});
  damaged.resize(damaged.size() - 100000);
  for (const Case& c :
       {Case{"damaged", true, damaged, Trouble::none, "zeb1.EXE", {"DATA.ABC"}},
        Case{"no archive", true, install_test::program_stub(), Trouble::none,
             "NOT an Archive or a Program", {}},
        Case{"disk full", false, tar, Trouble::disk_full, "Disk full", {}},
        Case{"stopped", false, tar, Trouble::stop_signal, nullptr, {}}}) {
    SCOPED_TRACE(c.what);
    ScriptedReader r;
    TempDir disk;
    r.options.drives = "A=" + disk.path().string();
    (c.on_disk ? disk : r.dir).write_file("zeb1.dat", c.package);
    std::optional<os::testing::FailWritesAfter> full;
    r.script.key("a");
    r.script.check([&](const forms::Screen&) {
      if (c.trouble == Trouble::disk_full) full.emplace(0, ENOSPC);
      if (c.trouble == Trouble::stop_signal) os::note_stop_signal(SIGTERM);
    });
    r.script.key("Enter");
    if (c.message != nullptr) {
      r.script.check([&](const forms::Screen& s) {
        EXPECT_TRUE(shows(s, c.message)) << r.screen_text();
        full.reset();
      });
      r.script.key("Enter");
    }
    if (c.trouble == Trouble::stop_signal) {
      EXPECT_THROW(r.run(), os::Interrupted);
      os::clear_stop_signal();
    } else {
      r.run();
    }
    EXPECT_EQ(listing(r.dir), c.left);
  }
}

// A line of the install index longer than the reader's line buffer: a message names the index
// and what is wrong, the entries before that line are listed, and the dialog goes on: the book
// listed can be installed, and with none listed the drive can be chosen again.
TEST(InstallIndexLines, LineTooLongIsToldAndTheDialogGoesOn) {
  for (bool long_line_first : {true, false}) {
    SCOPED_TRACE(long_line_first);
    ScriptedReader r;
    TempDir disk;
    r.options.drives = "A=" + disk.path().string();
    disk.write_file("DATA.ABC", book_bytes("DATA.ABC", "Alpha Book"));
    const std::string sound = index_of({{"", "", "DATA.ABC", "Alpha Book", 2, "", 0, 0}});
    const std::string too_long =
        "\"" + std::string(40000, 'x') + "\",\"\",\"DATA.ABC\",\"Long Book\",2,\"\",0,0\r\n";
    disk.write_file("BOOK1.IND", long_line_first ? too_long + sound : sound + too_long);
    r.script.keys({"a", "Enter"});
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(shows(s, (disk / "BOOK1.IND").string())) << r.screen_text();
      EXPECT_TRUE(shows(s, "Line buffer overflow")) << r.screen_text();
    });
    r.script.key("Enter");
    r.script.check([&](const forms::Screen& s) {
      EXPECT_TRUE(shows(s, "Install New Book")) << r.screen_text();
      const install::Form4& form = r.app().install().form4;
      EXPECT_EQ(form.List1->count(), long_line_first ? 0 : 1);
      if (long_line_first) {
        EXPECT_EQ(r.ui().focused(), form.Drive1);
      }
    });
    if (long_line_first) {
      // The drive chosen again reads the index again, and tells the same.
      r.script.key("Enter");
      r.script.check([&](const forms::Screen& s) {
        EXPECT_TRUE(shows(s, "Line buffer overflow")) << r.screen_text();
      });
      r.script.keys({"Enter", "Esc"});
    } else {
      r.script.key("Enter");
      expect_reading_in(r, "Alpha Book");
    }
    RunResult res = run_through(r);
    EXPECT_EQ(res.exited, long_line_first);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(r.dir.exists("DATA.ABC"), !long_line_first);
  }
}

}  // namespace install_dialog_test
