// The install dialog on a data disk made of the fuzzer's bytes: its install index "BOOK1.IND"
// and a package, installed into an empty book directory by the keys a user would press.
//
// Input: byte 0 steers the run; the rest is the index text up to the first "\n#PACKAGE#\n" and
// the package after it (with no such line, all of it is the package and the index is empty).
//
//   byte 0  bit 0     F10 and OK (install every entry) instead of Enter on the first entry
//           bit 1     the package lies in the book directory as "zeb1.dat", so Enter on the
//                     drive installs it before any disk is read
//           bit 2     the disk has no index, only the package as "zeb1.dat"
//           bits 3-5  how many more Enter keys answer what the install asks (0 to 7)
//
// The disk also holds the package as "ZEBPKG.DAT", its two halves as "ZEBPKG.001" and
// "ZEBPKG.002" (the parts of a split package), and a small sound book "DATA.ABC", so the
// index's entries of every kind find something. Free space is fixed at 1,000,000 bytes, so
// the index's needs meet the space warnings.
//
// After every input the book directory must hold regular files (with one link each) and
// folders only, and nothing may have been made beside it or above it: a link, a special file
// or an escape stops the run.
//
// No program is run: the reader's one way to start a program (fork and execvp, in
// os/commands.cpp) is replaced here by one that fails, as for a program that cannot be
// started, so a package made of the fuzzer's bytes that reads as a script is never executed.
// The first input checks that.
//
// The seeds in corpus/fuzz_install/ are tar and zip packages made with libarchive: an index
// entry of each install kind, links and special files in a package, a package in the book
// directory and one alone on a disk.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "fuzz_support.hpp"
#include "os/commands.hpp"
#include "os/files.hpp"

// The fuzz program's own fork and execvp, taken in place of the C library's by the reader's
// code linked into it: no program ever starts (and no time goes into copying the sanitizers'
// memory map for a child).
extern "C" pid_t fork() noexcept {
  errno = EAGAIN;
  return -1;
}
extern "C" int execvp(const char*, char* const[]) noexcept {
  errno = ENOENT;
  return -1;
}

using namespace fuzz_support;

namespace {

constexpr std::string_view kSeparator = "\n#PACKAGE#\n";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_install: %s\n", why.c_str());
  std::abort();
}

// Programs do not start: a shell that would end with 0 ends with 127, as one not found.
void check_no_program_runs() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  if (os::run_program({"sh", "-c", "exit 0"}, {}) != 127) fail("a program was run");
}

// The bytes of fuzz_support's small book, made once: every input puts them on its disk.
const std::string& small_book() {
  static const std::string bytes = [] {
    const fs::path& scratch = fresh_book_directory("reader-fuzz-install-");
    write_small_book(scratch);
    std::ifstream in(scratch / "DATA.ABC", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// The names in a directory.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// Regular files with one link and folders, down the whole tree, and nothing else.
void check_only_files_and_folders(const fs::path& top, const fs::path& dir) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0) fail("cannot stat " + e.path().string());
    if (S_ISDIR(st.st_mode)) {
      check_only_files_and_folders(top, e.path());
    } else if (!S_ISREG(st.st_mode)) {
      fail("not a file or folder: " + e.path().string());
    } else if (st.st_nlink != 1) {
      fail("a file with " + std::to_string(st.st_nlink) + " links: " + e.path().string());
    }
    // With no link anywhere, every name resolves to itself, inside.
    std::error_code ec;
    fs::path real = fs::canonical(e.path(), ec);
    if (ec || real.string().rfind(top.string() + "/", 0) != 0)
      fail("resolves outside the book directory: " + e.path().string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_no_program_runs();
  limit_file_size(false);
  const std::string& book = small_book();
  // root/outer/books is the book directory, root/disk the data disk: an entry that escaped
  // one or two folders up would show beside them.
  const fs::path root = fs::canonical(fresh_book_directory("reader-fuzz-install-"));
  const fs::path books = root / "outer" / "books";
  const fs::path disk = root / "disk";
  fs::create_directories(books);
  fs::create_directories(disk);

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const unsigned options = size > 0 ? data[0] : 0;
  if (!bytes.empty()) bytes.remove_prefix(1);
  std::string_view index;
  std::string_view package = bytes;
  if (std::size_t at = bytes.find(kSeparator); at != std::string_view::npos) {
    index = bytes.substr(0, at);
    package = bytes.substr(at + kSeparator.size());
  }

  write_file(disk / "DATA.ABC", book);
  write_file(disk / "ZEBPKG.DAT", package);
  write_file(disk / "ZEBPKG.001", package.substr(0, package.size() / 2));
  write_file(disk / "ZEBPKG.002", package.substr(package.size() / 2));
  if (options & 0x04)
    write_file(disk / "zeb1.dat", package);
  else
    write_file(disk / "BOOK1.IND", index);
  if (options & 0x02) write_file(books / "zeb1.dat", package);
  const std::set<std::string> disk_names = names_in(disk);
  limit_file_size(true);

  {
    os::testing::FixedFreeSpace free(1000000);
    forms::script::ScriptBackend script;
    core::Options app_options;
    app_options.book_directory = books;
    app_options.drives = "A=" + disk.string();
    forms::Ui ui(script);
    app::App reader(ui, app_options);
    // The dialog opens by itself (no book yet): drive A, Enter, then the first entry or all.
    script.keys({"a", "Enter"});
    if (options & 0x01)
      script.keys({"F10", "Enter"});
    else
      script.key("Enter");
    for (unsigned n = (options >> 3) & 0x07; n > 0; --n) script.key("Enter");
    run_reader(reader);
  }
  limit_file_size(false);

  if (names_in(root) != std::set<std::string>{"disk", "outer"} ||
      names_in(root / "outer") != std::set<std::string>{"books"})
    fail("something was made outside the book directory");
  if (names_in(disk) != disk_names) fail("the data disk was changed");
  check_only_files_and_folders(books, books);
  return 0;
}
