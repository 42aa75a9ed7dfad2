#include "os/printer.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "os/commands.hpp"
#include "os/failure.hpp"
#include "text/cp850.hpp"

namespace os {
namespace {

constexpr std::size_t kMessageLimit = 4096;

std::string default_target() {
  const char* value = std::getenv("READER_PRINTER");
  return value != nullptr && *value != '\0' ? value : "|lp";
}

Failure device_fault() {
  return Failure(Printer::kDeviceFault, Printer::kDeviceName, Printer::kDeviceFault);
}

}  // namespace

Printer::Printer() : target_(default_target()) {}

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
    int fd = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw device_fault();
    out_ = detail::FileDescriptor(fd);
    return;
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw device_fault();
  detail::FileDescriptor read_end(ends[0]);
  detail::FileDescriptor write_end(ends[1]);
  // The command's messages ("request id is …") would land on the screen; keep them aside.
  messages_ = detail::FileDescriptor(::memfd_create("printer-messages", MFD_CLOEXEC));
  int messages = messages_.is_open() ? messages_.get() : -1;
  child_ = detail::start_program({"/bin/sh", "-c", target_.substr(1)}, {},
                                 {read_end.get(), messages, messages});
  if (child_ < 0) {
    messages_ = detail::FileDescriptor();
    throw device_fault();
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
  if (child_ >= 0) {
    status = detail::wait_program(std::exchange(child_, -1));
    if (messages_.is_open()) {
      char chunk[kMessageLimit];
      ssize_t n = ::pread(messages_.get(), chunk, sizeof chunk, 0);
      if (n > 0) last_output_.assign(chunk, static_cast<std::size_t>(n));
      messages_ = detail::FileDescriptor();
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
  try {
    detail::write_all(out_.get(), line.data(), line.size());
  } catch (const Failure&) {
    fail();
  }
}

void Printer::end_job() {
  if (!out_.is_open() && child_ < 0) return;
  if (finish_job() != 0) throw device_fault();
}

}  // namespace os
