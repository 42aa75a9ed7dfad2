/*
 * Carries a finished source to its destination in two phases: write() fills a replacement file or
 * a temporary spool, and commit() makes the result visible. The first failure stays in failure_
 * and turns later calls into no-ops, so a caller may write without checking and look at commit()'s
 * result alone.
 */
#include "source_output.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include "os/failure.hpp"

namespace bookc {

SourceOutput::SourceOutput(std::optional<std::string> file) : file_(std::move(file)) {}

SourceOutput::~SourceOutput() {
  if (spool_ != nullptr) std::fclose(spool_);
}

void SourceOutput::fail(const std::string& why) {
  if (failure_.empty()) failure_ = (file_ ? *file_ : "standard output") + ": cannot write: " + why;
  // Gives up the uncommitted replacement; failure_ then keeps write() from making another.
  replace_.reset();
}

void SourceOutput::write(std::string_view piece) {
  if (!failure_.empty() || piece.empty()) return;
  if (file_) {
    try {
      // Made at the first piece: a book that gives no source touches nothing.
      if (!replace_) replace_ = std::make_unique<os::ReplaceFile>(*file_);
      replace_->write(piece);
    } catch (const os::Failure& failure) {
      fail(failure.message());
    }
    return;
  }
  if (spool_ == nullptr && (spool_ = std::tmpfile()) == nullptr) return fail(std::strerror(errno));
  if (std::fwrite(piece.data(), 1, piece.size(), spool_) != piece.size())
    fail(std::strerror(errno));
}

bool SourceOutput::commit() {
  if (!failure_.empty()) return false;
  if (file_) {
    try {
      // Without any write() there is no replacement yet; an empty source still replaces the file.
      if (!replace_) replace_ = std::make_unique<os::ReplaceFile>(*file_);
      replace_->commit();
    } catch (const os::Failure& failure) {
      fail(failure.message());
      return false;
    }
    return true;
  }
  if (spool_ != nullptr) {
    // The flush brings out errors of buffered writes before anything reaches the standard output.
    if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0) {
      fail(std::strerror(errno));
      return false;
    }
    std::vector<char> block(std::size_t{1} << 20);
    while (std::size_t n = std::fread(block.data(), 1, block.size(), spool_)) {
      if (std::fwrite(block.data(), 1, n, stdout) != n) {
        fail(std::strerror(errno));
        return false;
      }
    }
    if (std::ferror(spool_)) {
      fail(std::strerror(errno));
      return false;
    }
  }
  if (std::fflush(stdout) != 0) {
    fail(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace bookc
