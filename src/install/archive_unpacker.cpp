#include "install/archive_unpacker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <new>
#include <optional>

#include "install/archive_library.hpp"
#include "os/failure.hpp"
#include "os/posix_file.hpp"
#include "os/signals.hpp"

namespace install {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string>;

constexpr std::size_t kReadBlock = 1u << 20;
// The longest part of an entry's name: one the file system can name, with room left for the
// temporary name a file is written under.
constexpr std::size_t kMaxPart = NAME_MAX - 32;
std::atomic<unsigned> g_file_counter{0};

// The archive library's functions: unpack_archive has loaded the library before any of them runs.
const ArchiveLibrary& api() {
  std::string why;
  return *archive_library(why);
}

struct Reader {
  archive* a;
  ~Reader() { api().archive_read_free(a); }
};

// The parts of an entry name ("\" counts as "/"; "." and empty parts left out); nothing when
// it is absolute or has a ".." part, or names nothing.
std::optional<Parts> name_parts(std::string_view name) {
  Parts parts;
  if (name.empty() || name[0] == '/' || name[0] == '\\') return std::nullopt;
  std::string part;
  auto end_part = [&] {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!end_part()) return std::nullopt;
    } else {
      part.push_back(c);
    }
  }
  if (!end_part() || parts.empty()) return std::nullopt;
  return parts;
}

// Retries a system call that a signal interrupted.
template <class Call>
auto retried(Call call) {
  for (;;) {
    auto rc = call();
    if (rc >= 0 || errno != EINTR) return rc;
  }
}

// The folder `part` of the folder `at`, opened without following a link (made first when it is
// missing and `make` is set); nothing when it is no folder of its own: a link, a file, or
// missing.
std::optional<os::FileDescriptor> open_folder(int at, const std::string& part, bool make) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = retried([&] { return ::openat(at, part.c_str(), kFlags); });
  if (fd < 0 && errno == ENOENT && make) {
    if (::mkdirat(at, part.c_str(), 0755) != 0 && errno != EEXIST) throw os::failure_from_errno(errno);
    fd = retried([&] { return ::openat(at, part.c_str(), kFlags); });
  }
  if (fd >= 0) return os::FileDescriptor(fd);
  // A link (ELOOP), something other than a folder (ENOTDIR), nothing there.
  if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) return std::nullopt;
  throw os::failure_from_errno(errno);
}

// The folder that holds the entry: the book directory and then each folder of the entry's
// name opened from the one before it, none of them through a link. Nothing when one of them
// is not a folder of its own.
std::optional<os::FileDescriptor> entry_folder(int top, const Parts& parts, std::size_t count,
                                               bool make) {
  int at = top;
  os::FileDescriptor folder;
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<os::FileDescriptor> next = open_folder(at, parts[i], make);
    if (!next) return std::nullopt;
    folder = std::move(*next);
    at = folder.get();
  }
  if (count == 0) {
    int fd = retried([&] { return ::fcntl(top, F_DUPFD_CLOEXEC, 0); });
    if (fd < 0) throw os::failure_from_errno(errno);
    folder = os::FileDescriptor(fd);
  }
  return folder;
}

// Nothing or a file (a link included) is at `name` in the folder: a new file may take its place
// (a link there gives way to the file, and what it points to is never touched).
bool replaceable(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode);
}

// A new file in a folder, written under a temporary name ("~NAME.pid.n.tmp", which no pattern
// of the reader matches) and renamed into place when complete; without commit() the temporary
// goes again.
class NewFile {
 public:
  NewFile(os::FileDescriptor folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {
    temporary_ = "~" + name_ + "." + std::to_string(::getpid()) + "." +
                 std::to_string(g_file_counter.fetch_add(1)) + ".tmp";
    int fd = retried([&] {
      return ::openat(folder_.get(), temporary_.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0) throw os::failure_from_errno(errno);
    file_ = os::FileDescriptor(fd);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    file_ = os::FileDescriptor();
    if (!placed_) ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  }

  void write(std::string_view bytes) {
    os::write_all(file_.get(), bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  std::uint64_t size() const { return size_; }

  void commit(unsigned mode) {
    if (::fchmod(file_.get(), static_cast<mode_t>(mode)) != 0) throw os::failure_from_errno(errno);
    file_.close();
    if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) != 0)
      throw os::failure_from_errno(errno);
    placed_ = true;
  }

 private:
  os::FileDescriptor folder_;
  std::string name_;
  std::string temporary_;
  os::FileDescriptor file_;
  std::uint64_t size_ = 0;
  bool placed_ = false;
};

class Unpacker {
 public:
  // The archive cannot be read on: why.
  struct Damaged {
    const char* why;
  };

  Unpacker(archive* a, int top, const os::CopyProgress& progress)
      : a_(a), top_(top), progress_(progress) {}

  // Writes the entry; false when it is refused.
  bool entry(archive_entry* e, const Parts& parts) {
    // Only files and folders: the data disks this comes from never held links, and a link,
    // hard or symbolic, is how an entry written later, or a companion file the reader writes
    // in place, would reach a book or a file outside.
    if (api().archive_entry_hardlink(e) != nullptr) return false;
    for (const std::string& part : parts)
      if (part.size() > kMaxPart) return false;
    const auto type = api().archive_entry_filetype(e);
    if (type == AE_IFDIR) return entry_folder(top_, parts, parts.size(), true).has_value();
    if (type != AE_IFREG) return false;
    std::optional<os::FileDescriptor> folder = entry_folder(top_, parts, parts.size() - 1, true);
    if (!folder || !replaceable(folder->get(), parts.back())) return false;
    write_file(e, NewFile(std::move(*folder), parts.back()));
    return true;
  }

 private:
  void write_file(archive_entry* e, NewFile&& out) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      os::check_stop();
      int rc = api().archive_read_data_block(a_, &block, &size, &offset);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) throw Damaged{api().archive_error_string(a_)};
      // A sparse entry leaves holes between its blocks: they read as zeros.
      while (offset >= 0 && static_cast<std::uint64_t>(offset) > out.size()) {
        os::check_stop();
        std::uint64_t gap = static_cast<std::uint64_t>(offset) - out.size();
        out.write(
            std::string(static_cast<std::size_t>(std::min<std::uint64_t>(gap, kReadBlock)), '\0'));
      }
      out.write(std::string_view(static_cast<const char*>(block), size));
      written_ += size;
      if (progress_) progress_(written_);
    }
    out.commit((static_cast<unsigned>(api().archive_entry_perm(e)) & 0755u) | 0600u);
  }

  archive* a_;
  int top_;
  const os::CopyProgress& progress_;
  std::uint64_t written_ = 0;
};

std::string why(archive* a) {
  const char* text = api().archive_error_string(a);
  return text != nullptr ? text : "Damaged archive";
}

}  // namespace

UnpackResult unpack_archive(const fs::path& file, const fs::path& directory,
                            const os::CopyProgress& progress) {
  UnpackResult result;
  // Opened as every file of the reader is: only a regular file, and never waiting (a FIFO
  // named like a package is no archive). The descriptor outlives the archive reader.
  os::FileDescriptor fd;
  try {
    fd = os::open_file(file, os::OpenMode::read);
  } catch (const os::Failure&) {
    return result;
  }
  if (archive_library(result.damage) == nullptr) {
    result.archive = true;  // what it is cannot be told; the message says why
    return result;
  }
  Reader reader{api().archive_read_new()};
  if (reader.a == nullptr) throw std::bad_alloc();
  api().archive_read_support_format_zip(reader.a);
  api().archive_read_support_format_lha(reader.a);
  api().archive_read_support_format_tar(reader.a);
  api().archive_read_support_format_7zip(reader.a);
  api().archive_read_support_filter_gzip(reader.a);
  api().archive_read_support_filter_bzip2(reader.a);
  api().archive_read_support_filter_xz(reader.a);
  if (api().archive_read_open_fd(reader.a, fd.get(), kReadBlock) != ARCHIVE_OK) return result;
  result.archive = true;

  // Every entry is made from the book directory's descriptor down, so what the directory's
  // name leads to is fixed once.
  int top = retried([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (top < 0) {
    result.damage = os::failure_from_errno(errno).message();
    return result;
  }
  os::FileDescriptor top_folder(top);
  Unpacker unpacker(reader.a, top_folder.get(), progress);
  for (;;) {
    os::check_stop();
    archive_entry* e = nullptr;
    int rc = api().archive_read_next_header(reader.a, &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      result.damage = why(reader.a);
      break;
    }
    const char* name = api().archive_entry_pathname(e);
    std::string shown = name != nullptr ? name : "";
    std::optional<Parts> parts = name_parts(shown);
    try {
      if (!parts || !unpacker.entry(e, *parts)) result.refused.push_back(shown);
    } catch (const Unpacker::Damaged& d) {
      result.damage = d.why != nullptr ? d.why : "Damaged archive";
      break;
    } catch (const os::Failure& failure) {
      result.damage = failure.message();
      break;
    }
  }
  return result;
}

}  // namespace install
