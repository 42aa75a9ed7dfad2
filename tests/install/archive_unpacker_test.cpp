// Unpacking a package into the book directory: what it makes there is regular files and folders
// only, and nothing of an entry's name is followed as a link.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive_builder.hpp"
#include "install/archive_unpacker.hpp"
#include "support/temp_dir.hpp"

namespace archive_unpacker_test {

namespace {

namespace fs = std::filesystem;
using install_test::ArchiveEntry;
using install_test::ArchiveFormat;
using install_test::make_archive;
using testing_support::TempDir;

// Every entry below `dir`, sorted, as "NAME" for a regular file with one link, "NAME/" for a
// folder, "NAME@" for a symbolic link, "NAME#n" for a file with n links and "NAME!" for
// anything else.
std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    std::string name = e.path().lexically_relative(dir).generic_string();
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0) {
      out.push_back(name + "?");
    } else if (S_ISLNK(st.st_mode)) {
      out.push_back(name + "@");
    } else if (S_ISDIR(st.st_mode)) {
      out.push_back(name + "/");
    } else if (S_ISREG(st.st_mode)) {
      out.push_back(st.st_nlink == 1 ? name : name + "#" + std::to_string(st.st_nlink));
    } else {
      out.push_back(name + "!");
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

install::UnpackResult unpack(const TempDir& books, const std::vector<ArchiveEntry>& entries) {
  TempDir disk;
  disk.write_file("ZEB1.EXE", make_archive(ArchiveFormat::tar, entries));
  return install::unpack_archive(disk / "ZEB1.EXE", books.path());
}

}  // namespace

// Links and special files in a package are refused (the rest of it is unpacked): a hard link
// to a book would let a companion file written in place write into the book, and a chain of
// links, each harmless by its own text, reaches any file of the system through the links made
// before it.
TEST(ArchiveUnpacker, LinksAndSpecialFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
    std::vector<std::string> refused;
    std::vector<std::string> made;
  };
  std::vector<ArchiveEntry> chain = {{"s", {}, "."}, {"u", {}, "s/.."}, {"w0", {}, "u/.."}};
  std::vector<std::string> chain_names = {"s", "u", "w0"};
  for (int i = 1; i <= 11; ++i) {
    chain.push_back({"w" + std::to_string(i), {}, "w" + std::to_string(i - 1) + "/.."});
    chain_names.push_back("w" + std::to_string(i));
  }
  chain.push_back({"ROOTLINK", {}, "w11"});
  chain.push_back({"GDE.CMT", {}, "w11/etc/passwd"});
  chain.push_back({"DATA.ABC", "book", {}});
  chain_names.push_back("ROOTLINK");
  chain_names.push_back("GDE.CMT");

  const std::vector<Case> cases = {
      {"hard links to a book",
       {{"DATA.GDE", "book", {}},
        {"GDE.FOT", {}, {}, "DATA.GDE"},
        {"GDE.MRK", {}, {}, "DATA.GDE"},
        {"DATA.XYZ", "another book", {}}},
       {"GDE.FOT", "GDE.MRK"},
       {"DATA.GDE", "DATA.XYZ"}},
      {"a chain of links up to the root", chain, chain_names, {"DATA.ABC"}},
      {"a link, then a file below it",
       {{"sub", {}, "."}, {"sub/DATA.XYZ", "book", {}}},
       {"sub"},
       {"sub/", "sub/DATA.XYZ"}},
      {"special files",
       {{"PIPE", {}, {}, {}, AE_IFIFO}, {"TTY", {}, {}, {}, AE_IFCHR}, {"DATA.ABC", "book", {}}},
       {"PIPE", "TTY"},
       {"DATA.ABC"}},
      {"a name too long for the file system",
       {{std::string(300, 'A'), "x", {}}, {std::string(250, 'B') + "/DATA.ABC", "book", {}},
        {"DATA.ABC", "book", {}}},
       {std::string(300, 'A'), std::string(250, 'B') + "/DATA.ABC"},
       {"DATA.ABC"}},
      {"folders and files in them",
       {{"BOOKS/", {}, {}, {}, AE_IFDIR},
        {"BOOKS/DATA.ABC", "book", {}},
        {"NEW\\DEEP\\DATA.DEF", "book", {}}},
       {},
       {"BOOKS/", "BOOKS/DATA.ABC", "NEW/", "NEW/DEEP/", "NEW/DEEP/DATA.DEF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir books;
    install::UnpackResult result = unpack(books, c.entries);
    EXPECT_TRUE(result.archive);
    EXPECT_EQ(result.damage, "");
    EXPECT_EQ(result.refused, c.refused);
    EXPECT_EQ(tree(books.path()), c.made);
  }
}

// Links the book directory holds already are never followed by an entry's name: a folder that
// is a link is refused, and a file put where a link is replaces the link, never what it points
// to.
TEST(ArchiveUnpacker, LinksInTheBookDirectoryAreNotFollowed) {
  TempDir books;
  TempDir outside;
  outside.write_file("DATA.OLD", "kept");
  fs::create_directory_symlink(outside.path(), books / "LIB");
  fs::create_symlink(outside / "DATA.OLD", books / "DATA.OLD");
  install::UnpackResult result = unpack(
      books, {{"LIB/DATA.XYZ", "book", {}}, {"lib/x/DATA.XYZ", "book", {}}, {"DATA.OLD", "new", {}}});
  EXPECT_EQ(result.refused, std::vector<std::string>{"LIB/DATA.XYZ"});
  EXPECT_EQ(tree(outside.path()), std::vector<std::string>{"DATA.OLD"});
  EXPECT_EQ(outside.read_file("DATA.OLD"), "kept");
  EXPECT_EQ(tree(books.path()),
            (std::vector<std::string>{"DATA.OLD", "LIB@", "lib/", "lib/x/", "lib/x/DATA.XYZ"}));
  EXPECT_EQ(books.read_file("DATA.OLD"), "new");
}

}  // namespace archive_unpacker_test
