#include "os/copy_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "os/failure.hpp"
#include "os/posix_file.hpp"
#include "os/signals.hpp"
#include "os/write_faults.hpp"

namespace os {
namespace {

// Bytes moved per step: large enough that the steps cost nothing beside the data, small
// enough that a stop request and the progress figure come several times a second.
constexpr std::size_t kBlock = 8u << 20;
// The buffer of the plain read-and-write copy, where the kernel cannot copy between the two.
constexpr std::size_t kBuffer = 1u << 20;

}  // namespace

JoinedFile::JoinedFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(target_) {}

void JoinedFile::append(const std::filesystem::path& source, const CopyProgress& progress) {
  if (!temporary_.is_open()) throw Failure(52);
  FileDescriptor in = open_file(source, OpenMode::read);
  struct stat source_st {};
  struct stat target_st {};
  if (::fstat(in.get(), &source_st) != 0) throw failure_from_errno(errno);
  if (::stat(target_.c_str(), &target_st) == 0 && target_st.st_dev == source_st.st_dev &&
      target_st.st_ino == source_st.st_ino)
    throw Failure(75);

  bool in_kernel = true;
  std::vector<unsigned char> buffer;
  for (;;) {
    check_stop();
    std::size_t n = 0;
    if (in_kernel) {
      std::size_t allowed = detail::allowed_write(kBlock);
      if (allowed == 0) throw failure_from_errno(errno);
      ssize_t got = ::copy_file_range(in.get(), nullptr, temporary_.fd(), nullptr, allowed, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        // Between these two file systems the kernel does not copy: the plain way goes on
        // from where the files stand.
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
          in_kernel = false;
          continue;
        }
        throw failure_from_errno(errno);
      }
      n = static_cast<std::size_t>(got);
      if (n > 0) detail::note_written(n);
    } else {
      buffer.resize(kBuffer);
      n = read_some(in.get(), buffer.data(), buffer.size());
      if (n > 0)
        write_all(temporary_.fd(), reinterpret_cast<const char*>(buffer.data()), n);
    }
    if (n == 0) break;
    size_ += n;
    if (progress) progress(size_);
  }
}

void JoinedFile::write(std::string_view bytes) {
  if (!temporary_.is_open()) throw Failure(52);
  write_all(temporary_.fd(), bytes.data(), bytes.size());
  size_ += bytes.size();
}

void JoinedFile::set_permissions(unsigned mode) {
  if (!temporary_.is_open()) throw Failure(52);
  if (::fchmod(temporary_.fd(), static_cast<mode_t>(mode)) != 0) throw failure_from_errno(errno);
}

void JoinedFile::commit() {
  temporary_.close();
  if (::renameat(temporary_.directory(), temporary_.name().c_str(), temporary_.directory(),
                 temporary_.target_name().c_str()) != 0) {
    int err = errno;
    temporary_.remove();
    throw failure_from_errno(err);
  }
  temporary_.placed();
}

void copy_file(const std::filesystem::path& source, const std::filesystem::path& target,
               const CopyProgress& progress) {
  JoinedFile copy(target);
  copy.append(source, progress);
  copy.commit();
}

}  // namespace os
