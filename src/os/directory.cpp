#include "os/directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "text/strings.hpp"

namespace os {
namespace {

namespace fs = std::filesystem;

// File systems stamp a change with a coarse clock: a change made within this long after the
// listing was read can leave the modification time as it was. A listing read that soon after
// the last change is read once more when this much time has passed; the reader's own changes
// are taken as the cause of a new modification time for this long.
constexpr long kStampGrainNs = 20'000'000;

long long nanoseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

struct timespec grain_after(const struct timespec& t) {
  long long ns = nanoseconds(t) + kStampGrainNs;
  return {static_cast<time_t>(ns / 1'000'000'000LL), static_cast<long>(ns % 1'000'000'000LL)};
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct timespec wall_clock() {
  struct timespec t {};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// For how long a pass has trusted its check: a clock that a change of the date does not move.
long long steady_ns() {
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return nanoseconds(t);
}

bool entry_order(const std::string& upper_a, const std::string& name_a, const std::string& upper_b,
                 const std::string& name_b) {
  return upper_a != upper_b ? upper_a < upper_b : name_a < name_b;
}

// Closes a directory stream however the listing is left.
struct DirStream {
  DIR* dir;
  ~DirStream() {
    if (dir != nullptr) ::closedir(dir);
  }
};

}  // namespace

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Directory::Directory(fs::path path) : path_(std::move(path)) {}

void Directory::read_listing() {
  entries_.clear();
  own_changes_.clear();
  coming_.clear();
  recheck_ = false;
  stale_ = false;
  ++listings_;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    exists_ = false;
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw failure_from_errno(errno);
  }
  DirStream stream{::opendir(path_.c_str())};
  if (stream.dir == nullptr) {
    exists_ = false;
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw failure_from_errno(errno);
  }
  exists_ = true;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  listed_mtime_ = st.st_mtim;
  int fd = ::dirfd(stream.dir);
  for (;;) {
    errno = 0;
    struct dirent* d = ::readdir(stream.dir);
    if (d == nullptr) {
      if (errno != 0) throw failure_from_errno(errno);
      break;
    }
    std::string_view name(d->d_name);
    if (name == "." || name == "..") continue;
    bool regular = d->d_type == DT_REG;
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      // A link counts by what it points to: a library of linked books is normal.
      struct stat target {};
      regular = ::fstatat(fd, d->d_name, &target, 0) == 0 && S_ISREG(target.st_mode);
    }
    entries_.push_back({text::ascii_upper(name), std::string(name), regular});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return entry_order(a.upper, a.name, b.upper, b.name);
  });
  checked_at_ = wall_clock();
  // Read soon after a change, the listing may have missed another change of the same moment:
  // it is read once more when the stamp's grain has passed.
  if (nanoseconds(checked_at_) - nanoseconds(listed_mtime_) < kStampGrainNs) {
    recheck_ = true;
    recheck_at_ = grain_after(checked_at_);
  }
}

void Directory::refresh() {
  if (!stale_ && pass_trusts_listing()) return;
  check_listing();
  own_change_since_check_ = false;
  if (passes_ > 0) {
    pass_checked_ = true;
    pass_checked_at_ = steady_ns();
  }
}

bool Directory::pass_trusts_listing() {
  if (passes_ == 0 || !pass_checked_ || own_change_since_check_) return false;
  if (steady_ns() - pass_checked_at_ >= kStampGrainNs) return false;
  // Taken as current now: the reader's own change that follows begins its moment here.
  checked_at_ = wall_clock();
  return true;
}

void Directory::check_listing() {
  if (stale_) return read_listing();
  struct stat st {};
  bool there = ::stat(path_.c_str(), &st) == 0;
  if (there != exists_ || (there && (st.st_dev != device_ || st.st_ino != inode_)))
    return read_listing();
  if (!there) return;
  const struct timespec now = wall_clock();
  if (recheck_ && nanoseconds(now) >= nanoseconds(recheck_at_)) return read_listing();
  const bool own_moment =
      !own_changes_.empty() && nanoseconds(now) - nanoseconds(own_at_) < kStampGrainNs;
  if (!same_time(st.st_mtim, listed_mtime_)) {
    // Someone changed the directory, unless the reader's own changes of this moment account for
    // the new time stamp: then their entries are brought up to date, and since another
    // program's change of the same moment could hide behind the stamp, the listing is read once
    // more when the moment has passed.
    if (!own_moment) return read_listing();
    settle_coming();
    if (stale_) return read_listing();
    listed_mtime_ = st.st_mtim;
    struct timespec again = grain_after(own_at_);
    if (!recheck_ || nanoseconds(again) > nanoseconds(recheck_at_)) recheck_at_ = again;
    recheck_ = true;
  } else if (!own_changes_.empty()) {
    // An append changes no time stamp; nor does a file made within the stamp's grain.
    settle_coming();
    if (stale_) return read_listing();
  }
  // Past its moment, a change of the time stamp is no longer taken as the reader's own.
  if (!own_moment) {
    own_changes_.clear();
    coming_.clear();
  }
  checked_at_ = now;
}

void Directory::settle_coming() {
  for (const std::string& name : coming_) settle(name);
}

void Directory::own_change(const std::string& name, OwnChange change) {
  // A listing to be read whole, or no directory, has nothing to bring up to date.
  if (stale_ || !exists_) return;
  if (std::find(own_changes_.begin(), own_changes_.end(), name) == own_changes_.end())
    own_changes_.push_back(name);
  std::erase(coming_, name);
  own_change_since_check_ = true;
  // The look-up that found the listing current just before this change begins its moment.
  own_at_ = checked_at_;
  switch (change) {
    case OwnChange::coming:
      // The file is written after this: the look-ups that follow settle it.
      coming_.push_back(name);
      break;
    case OwnChange::made:
      settle(name);
      break;
    case OwnChange::removed:
      // The deletion succeeded: the name is gone, no stat needed to tell.
      if (auto at = entry_named(name); at != entries_.end() && at->name == name) entries_.erase(at);
      break;
  }
}

std::vector<Directory::Entry>::iterator Directory::entry_named(const std::string& name) {
  std::string upper = text::ascii_upper(name);
  return std::lower_bound(entries_.begin(), entries_.end(), name,
                          [&](const Entry& e, const std::string&) {
                            return entry_order(e.upper, e.name, upper, name);
                          });
}

void Directory::settle(const std::string& name) {
  auto at = entry_named(name);
  const bool listed = at != entries_.end() && at->name == name;
  const fs::path path = path_ / name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      if (listed) entries_.erase(at);
    } else {
      stale_ = true;  // the listing read whole tells what is wrong
    }
    return;
  }
  bool regular = S_ISREG(st.st_mode);
  if (S_ISLNK(st.st_mode)) {
    // A link counts by what it points to, as in the listing.
    struct stat target {};
    regular = ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
  }
  if (listed)
    at->regular = regular;
  else
    entries_.insert(at, Entry{text::ascii_upper(name), name, regular});
}

const Directory::Entry* Directory::lookup(std::string_view name) {
  if (!is_plain_name(name)) return nullptr;
  refresh();
  std::string upper = text::ascii_upper(name);
  auto first = std::lower_bound(entries_.begin(), entries_.end(), upper,
                                [](const Entry& e, const std::string& u) { return e.upper < u; });
  const Entry* found = nullptr;
  for (auto it = first; it != entries_.end() && it->upper == upper; ++it) {
    if (it->name == name) return &*it;
    if (found == nullptr) found = &*it;
  }
  return found;
}

fs::path Directory::resolve_inside(std::string_view name) {
  if (!is_plain_name(name)) throw Failure(64);
  const Entry* e = lookup(name);
  return path_ / (e != nullptr ? std::string_view(e->name) : name);
}

fs::path Directory::resolve_for_writing(std::string_view name) {
  fs::path path = resolve_inside(name);
  own_change(path.filename().string(), OwnChange::coming);
  return path;
}

std::optional<std::string> Directory::find(std::string_view name) {
  const Entry* e = lookup(name);
  if (e == nullptr) return std::nullopt;
  return e->name;
}

bool Directory::file_exists(std::string_view name) {
  const Entry* e = lookup(name);
  return e != nullptr && e->regular;
}

std::vector<std::string> Directory::list_matching(std::string_view pattern) {
  refresh();
  std::vector<std::string> names;
  for (const Entry& e : entries_)
    if (e.regular && matches_pattern(pattern, e.name)) names.push_back(e.name);
  return names;
}

bool Directory::any_matching(std::string_view pattern) {
  refresh();
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.regular && matches_pattern(pattern, e.name);
  });
}

void Directory::remove_file(std::string_view name) {
  if (!is_plain_name(name)) throw Failure(64);
  const Entry* e = lookup(name);
  const fs::path path = path_ / (e != nullptr ? std::string_view(e->name) : name);
  // An entry the listing holds as a file (or a link to one) is no directory; anything else is
  // looked at before it is deleted.
  if (e == nullptr || !e->regular) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw Failure(75);
  }
  int rc = ::unlink(path.c_str());
  int error = errno;
  own_change(path.filename().string(), rc == 0 ? OwnChange::removed : OwnChange::made);
  if (rc != 0) throw failure_from_errno(error);
}

void Directory::rename_file(std::string_view from, std::string_view to) {
  fs::path source = resolve_inside(from);
  struct stat source_st {};
  if (::lstat(source.c_str(), &source_st) != 0) throw failure_from_errno(errno);
  if (!is_plain_name(to)) throw Failure(64);
  fs::path target = resolve_inside(to);
  struct stat target_st {};
  if (::lstat(target.c_str(), &target_st) == 0) {
    // The same file under another spelling is a change of letter case, not a clash.
    bool same = target_st.st_dev == source_st.st_dev && target_st.st_ino == source_st.st_ino;
    if (!same) throw Failure(58);
    target = path_ / to;
  }
  if (!is_dos_name(to)) throw Failure(64);
  int rc = ::rename(source.c_str(), target.c_str());
  int error = errno;
  own_change(source.filename().string(), OwnChange::made);
  own_change(target.filename().string(), OwnChange::made);
  if (rc != 0) throw failure_from_errno(error);
}

void Directory::remove_matching(std::string_view pattern) {
  std::vector<std::string> names = list_matching(pattern);
  for (const std::string& name : names) {
    int rc = ::unlink((path_ / name).c_str());
    int error = errno;
    own_change(name, rc == 0 ? OwnChange::removed : OwnChange::made);
    if (rc != 0 && error != ENOENT) throw failure_from_errno(error);
  }
}

}  // namespace os
