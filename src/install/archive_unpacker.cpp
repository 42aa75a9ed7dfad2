#include "install/archive_unpacker.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <optional>

#include "os/failure.hpp"
#include "os/posix_file.hpp"
#include "os/signals.hpp"

namespace install {
namespace {

namespace fs = std::filesystem;
using Parts = std::vector<std::string>;

constexpr std::size_t kReadBlock = 1u << 20;
std::atomic<unsigned> g_link_counter{0};

struct Reader {
  archive* a;
  ~Reader() { archive_read_free(a); }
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

fs::path join(const fs::path& dir, const Parts& parts, std::size_t count) {
  fs::path p = dir;
  for (std::size_t i = 0; i < count; ++i) p /= parts[i];
  return p;
}

// Whether a link in the folder `folder` (parts below the directory) to `target` points inside
// the directory, read by its text alone.
bool link_stays_inside(const Parts& folder, std::string_view target) {
  if (target.empty() || target[0] == '/') return false;
  Parts at = folder;
  std::string part;
  auto end_part = [&] {
    if (part == "..") {
      if (at.empty()) return false;
      at.pop_back();
    } else if (!part.empty() && part != ".") {
      at.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char c : target) {
    if (c == '/') {
      if (!end_part()) return false;
    } else {
      part.push_back(c);
    }
  }
  return end_part();
}

// The first `count` parts are folders of the directory (made when missing), none of them a
// link: what is written below them stays inside.
bool folders_inside(const fs::path& dir, const Parts& parts, std::size_t count, bool make) {
  fs::path p = dir;
  for (std::size_t i = 0; i < count; ++i) {
    p /= parts[i];
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (errno != ENOENT || !make) return false;
    if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) throw os::failure_from_errno(errno);
  }
  return true;
}

// Nothing or a file (a link included) is at `path`: a new entry may take its place.
bool replaceable(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// Puts a link made by `make` (given a temporary name beside `path`) in place of `path`.
template <class Make>
void place_link(const fs::path& path, Make make) {
  fs::path temporary =
      path.parent_path() / ("~" + path.filename().string() + "." + std::to_string(::getpid()) +
                            "." + std::to_string(g_link_counter.fetch_add(1)) + ".tmp");
  if (make(temporary) != 0) throw os::failure_from_errno(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    throw os::failure_from_errno(err);
  }
}

class Unpacker {
 public:
  // The archive cannot be read on: why.
  struct Damaged {
    const char* why;
  };

  Unpacker(archive* a, const fs::path& dir, const os::CopyProgress& progress)
      : a_(a), dir_(dir), progress_(progress) {}

  // Writes the entry; false when it is refused.
  bool entry(archive_entry* e, const Parts& parts) {
    const std::size_t folder = parts.size() - 1;
    fs::path path = join(dir_, parts, parts.size());
    if (archive_entry_filetype(e) == AE_IFDIR)
      return folders_inside(dir_, parts, parts.size(), true);
    if (!folders_inside(dir_, parts, folder, true) || !replaceable(path)) return false;

    if (const char* hardlink = archive_entry_hardlink(e)) {
      std::optional<Parts> to = name_parts(hardlink);
      if (!to || !folders_inside(dir_, *to, to->size() - 1, false)) return false;
      fs::path original = join(dir_, *to, to->size());
      struct stat st {};
      if (::lstat(original.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
      place_link(path, [&](const fs::path& t) { return ::link(original.c_str(), t.c_str()); });
      return true;
    }
    switch (archive_entry_filetype(e)) {
      case AE_IFLNK: {
        const char* target = archive_entry_symlink(e);
        if (target == nullptr || !link_stays_inside(Parts(parts.begin(), parts.end() - 1), target))
          return false;
        place_link(path, [&](const fs::path& t) { return ::symlink(target, t.c_str()); });
        return true;
      }
      case AE_IFREG:
        write_file(e, path);
        return true;
      default:
        return false;
    }
  }

 private:
  void write_file(archive_entry* e, const fs::path& path) {
    os::JoinedFile out(path);
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
      os::check_stop();
      int rc = archive_read_data_block(a_, &block, &size, &offset);
      if (rc == ARCHIVE_EOF) break;
      if (rc < ARCHIVE_WARN) throw Damaged{archive_error_string(a_)};
      // A sparse entry leaves holes between its blocks: they read as zeros.
      while (offset >= 0 && static_cast<std::uint64_t>(offset) > out.size()) {
        std::uint64_t gap = static_cast<std::uint64_t>(offset) - out.size();
        out.write(
            std::string(static_cast<std::size_t>(std::min<std::uint64_t>(gap, kReadBlock)), '\0'));
      }
      out.write(std::string_view(static_cast<const char*>(block), size));
      written_ += size;
      if (progress_) progress_(written_);
    }
    out.set_permissions((static_cast<unsigned>(archive_entry_perm(e)) & 0755u) | 0600u);
    out.commit();
  }

  archive* a_;
  const fs::path& dir_;
  const os::CopyProgress& progress_;
  std::uint64_t written_ = 0;
};

std::string why(archive* a) {
  const char* text = archive_error_string(a);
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
  Reader reader{archive_read_new()};
  if (reader.a == nullptr) throw std::bad_alloc();
  archive_read_support_format_zip(reader.a);
  archive_read_support_format_lha(reader.a);
  archive_read_support_format_tar(reader.a);
  archive_read_support_format_7zip(reader.a);
  archive_read_support_filter_gzip(reader.a);
  archive_read_support_filter_bzip2(reader.a);
  archive_read_support_filter_xz(reader.a);
  if (archive_read_open_fd(reader.a, fd.get(), kReadBlock) != ARCHIVE_OK) return result;
  result.archive = true;

  Unpacker unpacker(reader.a, directory, progress);
  for (;;) {
    os::check_stop();
    archive_entry* e = nullptr;
    int rc = archive_read_next_header(reader.a, &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      result.damage = why(reader.a);
      break;
    }
    const char* name = archive_entry_pathname(e);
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
