#include "os/printer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/commands.hpp"
#include "os/failure.hpp"
#include "os/signals.hpp"
#include "text/cp850.hpp"

namespace os {
namespace {

constexpr std::size_t kMessageLimit = 4096;

Failure device_fault() {
  return Failure(Printer::kDeviceFault, Printer::kDeviceName, Printer::kDeviceFault);
}

}  // namespace

std::string default_printer_target(const char* env_value) {
  return env_value != nullptr && *env_value != '\0' ? env_value : "|lp";
}

Printer::Printer(std::string target) : target_(std::move(target)) {}

Printer::~Printer() {
  try {
    end_job();
  } catch (...) {
  }
}

void Printer::start_job() {
  last_output_.clear();
  if (!is_command()) {
    // A FIFO nobody reads from must not hold the reader up: the open does not wait, and the
    // descriptor waits again (for a slow device) only once it is open.
    int fd = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) throw device_fault();
    out_ = FileDescriptor(fd);
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
      out_ = FileDescriptor();
      throw device_fault();
    }
    return;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw device_fault();
  FileDescriptor read_end(ends[0]);
  FileDescriptor write_end(ends[1]);
  // The command's messages ("request id is …") would land on the screen; keep them aside.
  messages_ = FileDescriptor(::memfd_create("printer-messages", MFD_CLOEXEC));
  int messages = messages_.is_open() ? messages_.get() : -1;
  child_ = detail::start_program({"/bin/sh", "-c", target_.substr(1)}, {},
                                 {read_end.get(), messages, messages},
                                 detail::ChildTerminal::none);
  if (child_.pid < 0) {
    messages_ = FileDescriptor();
    throw device_fault();
  }
  // A command that stops reading must not hold the reader in a write: a full pipe is waited
  // for where a stop request is seen.
  int status = ::fcntl(write_end.get(), F_GETFL);
  if (status < 0 || ::fcntl(write_end.get(), F_SETFL, status | O_NONBLOCK) != 0) {
    out_ = std::move(write_end);
    fail();
  }
  out_ = std::move(write_end);
}

int Printer::finish_job() {
  int status = 0;
  bool closed = true;
  try {
    out_.close();
  } catch (const Failure&) {
    closed = false;
  }
  if (child_.pid >= 0) {
    status = detail::wait_program(std::exchange(child_, detail::Child{}));
    if (messages_.is_open()) {
      char chunk[kMessageLimit];
      ssize_t n = ::pread(messages_.get(), chunk, sizeof chunk, 0);
      if (n > 0) last_output_.assign(chunk, static_cast<std::size_t>(n));
      messages_ = FileDescriptor();
    }
  }
  return closed ? status : -1;
}

void Printer::fail() {
  finish_job();
  throw device_fault();
}

void Printer::print_line(std::string_view cp850_line) {
  if (!out_.is_open()) start_job();
  std::string line = text::cp850_to_utf8(cp850_line);
  line += "\r\n";
  detail::SigpipeIgnored guard;
  if (child_.pid >= 0) {
    write_to_command(line);
    return;
  }
  try {
    write_all(out_.get(), line.data(), line.size());
  } catch (const Failure&) {
    fail();
  }
}

void Printer::write_to_command(const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t n = 0;
    try {
      n = write_some(out_.get(), data.data() + done, data.size() - done);
    } catch (const Failure&) {
      fail();
    }
    done += n;
    if (n > 0) continue;
    try {
      detail::wait_writable(out_.get(), child_);
    } catch (const Interrupted&) {
      // The command has been ended; the rest of the job goes with it.
      child_ = detail::Child{};
      out_ = FileDescriptor();
      messages_ = FileDescriptor();
      throw;
    }
  }
}

void Printer::end_job() {
  if (!out_.is_open() && child_.pid < 0) return;
  if (finish_job() != 0) throw device_fault();
}

}  // namespace os
