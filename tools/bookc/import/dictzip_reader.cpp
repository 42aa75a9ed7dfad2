#include "dictzip_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <vector>

#include "input_file.hpp"

namespace bookc {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 18;   // bytes read or written at a time
constexpr std::size_t kWindow = std::size_t{1} << 14;  // bytes read ahead for the next entry

bool is_gzip_name(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".dz" || extension == ".gz" || extension == ".DZ" || extension == ".GZ";
}

// Reads up to `size` bytes at `offset`; the count read (less only at the end), -1 on a failure.
ssize_t read_at(int fd, char* into, std::size_t size, std::uint64_t offset) {
  std::size_t have = 0;
  while (have < size) {
    ssize_t n = ::pread(fd, into + have, size - have, static_cast<off_t>(offset + have));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(have);
}

bool write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// An unnamed file in the temporary directory ($TMPDIR or /tmp), gone when it is closed.
os::FileDescriptor unnamed_temporary(std::string& why) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string name = (dir / "bookc-dict.XXXXXX").string();
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "cannot make a temporary file in " + dir.string() + ": " + std::strerror(errno);
    return {};
  }
  ::unlink(name.c_str());
  return os::FileDescriptor(fd);
}

class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&stream_, 15 + 16) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
};

// The compressed file, read in blocks.
class Input {
 public:
  explicit Input(int fd) : fd_(fd), buffer_(kBlock) {}

  // Reads on after the `keep` bytes not used yet; false with the reason in `why` on a failure.
  bool refill(z_stream& z, std::string& why) {
    std::size_t keep = z.avail_in;
    if (keep > 0) std::memmove(buffer_.data(), z.next_in, keep);
    ssize_t n = read_at(fd_, reinterpret_cast<char*>(buffer_.data()) + keep, buffer_.size() - keep,
                        offset_);
    if (n < 0) {
      why = std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    offset_ += static_cast<std::uint64_t>(n);
    at_end_ = n == 0;
    z.next_in = buffer_.data();
    z.avail_in = static_cast<uInt>(keep + static_cast<std::size_t>(n));
    return true;
  }
  bool at_end() const { return at_end_; }

 private:
  int fd_;
  std::vector<unsigned char> buffer_;
  std::uint64_t offset_ = 0;
  bool at_end_ = false;
};

// Inflates the gzip file `in` (its members one after the other, as gzip reads them; bytes
// after the last that begin no member are not read) into `out`; the bytes written, or nothing
// with the reason in `why`.
std::optional<std::uint64_t> inflate_file(int in, int out, std::string& why) {
  Inflater inflater;
  z_stream& z = inflater.stream();
  Input input(in);
  std::vector<unsigned char> output(kBlock);
  std::uint64_t written = 0;
  for (;;) {
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    if (z.avail_in == 0 && !input.at_end() && !input.refill(z, why)) return std::nullopt;
    const int status = inflate(&z, Z_NO_FLUSH);
    const std::size_t made = output.size() - z.avail_out;
    if (made > 0 && !write_all(out, reinterpret_cast<const char*>(output.data()), made)) {
      why = std::string("cannot write the inflated data to a temporary file: ") +
            std::strerror(errno);
      return std::nullopt;
    }
    written += made;
    if (status == Z_STREAM_END) {
      // Another member may follow.
      if (z.avail_in < 2 && !input.at_end() && !input.refill(z, why)) return std::nullopt;
      if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B) return written;
      inflateReset(&z);
      continue;
    }
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status != Z_OK && status != Z_BUF_ERROR) {
      why = "the compressed data is damaged (" + std::string(z.msg ? z.msg : "bad data") +
            ") after " + std::to_string(written) + " bytes of text";
      return std::nullopt;
    }
    // Inflate stops short of a full block only when the input in hand is used up.
    if (z.avail_out > 0 && z.avail_in == 0 && input.at_end()) {
      why = "the compressed data stops after " + std::to_string(written) +
            " bytes of text, before its end: the file is truncated";
      return std::nullopt;
    }
  }
}

}  // namespace

std::unique_ptr<DictData> DictData::open(const std::filesystem::path& path,
                                         Diagnostics& diagnostics) {
  const std::string label = path.string();
  if (InputProblem problem = check_input_file(path)) {
    diagnostics.error(label, 0, "the data file " + problem.text());
    return nullptr;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    diagnostics.error(label, 0,
                      std::string("the data file cannot be read: ") + std::strerror(errno));
    return nullptr;
  }
  os::FileDescriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    diagnostics.error(label, 0,
                      std::string("the data file cannot be read: ") + std::strerror(errno));
    return nullptr;
  }
  unsigned char magic[2] = {0, 0};
  ssize_t got = read_at(fd, reinterpret_cast<char*>(magic), sizeof magic, 0);
  const bool gzip = got == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
  if (!gzip && is_gzip_name(path)) {
    diagnostics.error(label, 0, "is not a gzip file (dictzip makes .dict.dz files as gzip files)");
    return nullptr;
  }
  if (!gzip)
    return std::make_unique<DictData>(std::move(file), static_cast<std::uint64_t>(st.st_size),
                                      false);
  std::string why;
  os::FileDescriptor inflated = unnamed_temporary(why);
  if (!inflated.is_open()) {
    diagnostics.error(label, 0, why);
    return nullptr;
  }
  std::optional<std::uint64_t> size = inflate_file(fd, inflated.get(), why);
  if (!size) {
    diagnostics.error(label, 0, why);
    return nullptr;
  }
  return std::make_unique<DictData>(std::move(inflated), *size, true);
}

bool DictData::Reader::read(std::uint64_t offset, std::uint64_t length, std::string& out,
                            std::string& why) {
  const std::uint64_t size = data_.size_;
  out.clear();
  const std::uint64_t window_end = window_start_ + window_.size();
  if (offset >= window_start_ && offset + length <= window_end) {
    out.assign(window_, static_cast<std::size_t>(offset - window_start_),
               static_cast<std::size_t>(length));
    return true;
  }
  // The entry and what follows it up to a small block, for the entries after it.
  const std::uint64_t want = std::min<std::uint64_t>(std::max<std::uint64_t>(length, kWindow),
                                                     size - std::min(offset, size));
  window_.resize(static_cast<std::size_t>(want));
  ssize_t n = read_at(data_.file_.get(), window_.data(), window_.size(), offset);
  if (n < 0) {
    why = std::strerror(errno);
    window_.clear();
    return false;
  }
  window_.resize(static_cast<std::size_t>(n));
  window_start_ = offset;
  if (static_cast<std::uint64_t>(n) < length) {
    why = "the file ends before the entry's end";
    return false;
  }
  out.assign(window_, 0, static_cast<std::size_t>(length));
  return true;
}

}  // namespace bookc
