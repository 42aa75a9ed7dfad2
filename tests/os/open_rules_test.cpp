// Which names the file classes of os/ open: reading follows links to regular files; writing in
// place opens only a regular file of one link, never through a symbolic link; a FIFO or a
// device is never opened for good and never makes the reader wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/files.hpp"
#include "os/record_file.hpp"
#include "os/text_file.hpp"
#include "support/temp_dir.hpp"
#include "test_helpers.hpp"

namespace open_rules_test {

namespace {

namespace fs = std::filesystem;
using os::RecordFile;
using os::TextInput;
using os::TextOutput;
using os_test::entry_names;
using os_test::failure_number;
using os_test::failure_number_in_child;
using testing_support::TempDir;

// The group decides the expected failure: a reader gets the number given by the case, a writer
// gets 75 on everything but the regular file, and a creator gets 58 everywhere, because each case
// puts something at the name.
enum class Opener { reader, writer, creator };

// One way of opening a path, with the name used in failure reports. The action also uses the
// opened file, so an open that wrongly succeeds has an effect the test can see.
struct Open {
  const char* what;
  Opener kind;
  std::function<void(const fs::path&)> action;
};

const std::vector<Open>& opens() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<Open> all = {
      {"TextInput", Opener::reader, [](const fs::path& p) { TextInput(p).eof(); }},
      {"RecordFile read", Opener::reader,
       [](const fs::path& p) { RecordFile(p, 10, RecordFile::Access::read).record_count(); }},
      {"TextOutput create", Opener::writer,
       [](const fs::path& p) { TextOutput(p, TextOutput::Mode::create).write_line("inside"); }},
      {"TextOutput append", Opener::writer,
       [](const fs::path& p) { TextOutput(p, TextOutput::Mode::append).write_line("inside"); }},
      {"RecordFile read_write", Opener::writer,
       [](const fs::path& p) {
         // Six bytes of 'i' written as the first record: if this went through a link, FILE.TXT
         // outside would no longer read "outside".
         RecordFile(p, 6, RecordFile::Access::read_write)
             .write(1, std::vector<unsigned char>(6, 'i'));
       }},
      {"RecordFile locked read_write", Opener::writer,
       [](const fs::path& p) {
         RecordFile::locked(p, 6, RecordFile::Access::read_write)
             .write(1, std::vector<unsigned char>(6, 'i'));
       }},
      {"append_whole", Opener::writer, [](const fs::path& p) { os::append_whole(p, "inside\r\n"); }},
      {"TextOutput create_new", Opener::creator,
       [](const fs::path& p) { TextOutput(p, TextOutput::Mode::create_new).write_line("inside"); }},
  };
  return all;
}

TEST(OpenRules, WhatIsThereDecides) {
  // Shared by all cases and openers, so whatever any of them does through a link is still visible
  // in the checks after the loops.
  TempDir outside;
  outside.write_file("FILE.TXT", "outside\r\n");
  struct Case {
    const char* what;
    std::function<fs::path(const TempDir&)> make;  // puts it there, gives the path to open
    int reading;                                   // the failure of a reader; writers give 75
  };
  const Case cases[] = {
      {"regular file",
       [](const TempDir& d) {
         d.write_file("NAME.TXT", "inside\r\n");
         return d / "NAME.TXT";
       },
       0},
      {"link to a file outside",
       [&](const TempDir& d) {
         fs::create_symlink(outside / "FILE.TXT", d / "NAME.TXT");
         return d / "NAME.TXT";
       },
       0},
      {"second link of a file outside",
       [&](const TempDir& d) {
         // A hard link is a regular file in every respect but its link count, now 2. That count
         // alone turns writers away with 75, while readers open it. Both temporary directories
         // must be on one file system for the link to be possible.
         fs::create_hard_link(outside / "FILE.TXT", d / "NAME.TXT");
         return d / "NAME.TXT";
       },
       0},
      {"link to nothing",
       [&](const TempDir& d) {
         fs::create_symlink(outside / "NONE.TXT", d / "NAME.TXT");
         return d / "NAME.TXT";
       },
       53},
      {"FIFO nobody writes to",
       [](const TempDir& d) {
         EXPECT_EQ(::mkfifo((d / "NAME.TXT").c_str(), 0666), 0);
         return d / "NAME.TXT";
       },
       75},
      {"link to a FIFO",
       [&](const TempDir& d) {
         // This runs once for each opener while the outside directory stays the same, and a second
         // mkfifo on the same name would fail.
         if (!fs::exists(outside / "PIPE.TXT")) {
           EXPECT_EQ(::mkfifo((outside / "PIPE.TXT").c_str(), 0666), 0);
         }
         fs::create_symlink(outside / "PIPE.TXT", d / "NAME.TXT");
         return d / "NAME.TXT";
       },
       75},
      {"device", [](const TempDir&) { return fs::path("/dev/null"); }, 75},
      {"link to a device",
       [](const TempDir& d) {
         fs::create_symlink("/dev/null", d / "NAME.TXT");
         return d / "NAME.TXT";
       },
       75},
      {"directory",
       [](const TempDir& d) {
         fs::create_directory(d / "NAME.TXT");
         return d / "NAME.TXT";
       },
       75},
  };
  for (const Case& c : cases) {
    for (const Open& open : opens()) {
      // A fresh directory for each pair: NAME.TXT must not exist yet when the case creates it, and
      // a writer may have changed the one before.
      TempDir dir;
      fs::path path = c.make(dir);
      // The case is recognised by its text, so rewording "regular file" in the table means
      // changing it here too.
      bool regular = std::string(c.what) == "regular file";
      // For example, on "link to nothing" TextInput gives 53, append_whole 75 and create_new 58,
      // since the link itself already takes the name. 0 means the action went through.
      int expected = open.kind == Opener::reader    ? c.reading
                     : open.kind == Opener::creator ? 58
                     : regular                      ? 0
                                                    : 75;
      // In a child: an open that waits for a writer must not hang the test.
      EXPECT_EQ(failure_number_in_child([&] { open.action(path); }), expected)
          << open.what << " on a " << c.what;
      // The "device" case gives /dev/null itself and leaves the temporary directory empty, so
      // there is no entry to compare.
      if (path.parent_path() == dir.path()) {
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"NAME.TXT"})
            << open.what << " on a " << c.what;
      }
    }
  }
  // Nothing outside was written or created through a link.
  EXPECT_EQ(outside.read_file("FILE.TXT"), "outside\r\n");
  // PIPE.TXT was put there by the "link to a FIFO" case. NONE.TXT is absent, so no writer created
  // the target of the dangling link.
  EXPECT_EQ(entry_names(outside.path()), (std::vector<std::string>{"FILE.TXT", "PIPE.TXT"}));

  // Reading through a link reads what it points to.
  TempDir dir;
  fs::create_symlink(outside / "FILE.TXT", dir / "LINKED.TXT");
  // read_line returns the text without its line ending: the file holds "outside\r\n".
  EXPECT_EQ(TextInput(dir / "LINKED.TXT").read_line(), "outside");
}

TEST(OpenRules, CreateNewMakesOnlyANewFile) {
  TempDir dir;
  {
    // The inner scope ends the probe's life before its content is read back and the same name is
    // tried again.
    TextOutput probe(dir / "zeb.tmp", TextOutput::Mode::create_new);
    probe.write_line("probe");
    probe.close();
  }
  EXPECT_EQ(dir.read_file("zeb.tmp"), "probe\r\n");
  EXPECT_EQ(failure_number([&] { TextOutput(dir / "zeb.tmp", TextOutput::Mode::create_new); }), 58);
  // The refused second open must not have emptied the file either, so the content is compared once
  // more.
  EXPECT_EQ(dir.read_file("zeb.tmp"), "probe\r\n");
  // A second dot breaks the short name rule and gives 64, a different failure from the 58 for a
  // name already taken.
  EXPECT_EQ(failure_number([&] { TextOutput(dir / "ZEB.1.TMP", TextOutput::Mode::create_new); }),
            64);
  EXPECT_EQ(
      failure_number([&] { TextOutput(dir / "NODIR" / "zeb.tmp", TextOutput::Mode::create_new); }),
      76);
}

}  // namespace

}  // namespace open_rules_test
