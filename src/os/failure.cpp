/*
 * Turns errno values into failure numbers and failure numbers into texts, through two switches
 * whose defaults answer for every value not listed. A system error goes through
 * failure_from_errno, which picks the number, then the first constructor, which looks up the text,
 * and last the second, which fills the fields. Code that knows its number starts at a constructor.
 * The errno value is not kept in the Failure.
 */
#include "os/failure.hpp"

#include <cerrno>
#include <utility>

namespace os {

std::string failure_message(int number) {
  switch (number) {
    case 5:
      return "Illegal function call";
    case 6:
      return "Overflow";
    case 7:
      return "Out of memory";
    case 9:
      return "Subscript out of range";
    case 23:
      return "Line buffer overflow";
    case 25:
      return "Device fault";
    case 52:
      return "Bad file name or number";
    case 53:
      return "File not found";
    case 54:
      return "Bad file mode";
    case 55:
      return "File already open";
    case 57:
      return "Device I/O error";
    case 58:
      return "File already exists";
    case 61:
      return "Disk full";
    case 62:
      return "Input past end of file";
    case 63:
      return "Bad record number";
    case 64:
      return "Bad file name";
    case 67:
      return "Too many files";
    case 68:
      return "Device unavailable";
    case 70:
      return "Permission denied";
    case 71:
      return "Disk not ready";
    case 75:
      return "Path/File access error";
    case 76:
      return "Path not found";
    default:
      return "Unprintable error";
  }
}

Failure::Failure(int number, std::string device_name, int device_code)
    : Failure(number, failure_message(number), std::move(device_name), device_code) {}

// The base class is built first and copies the message, so moving it into message_ afterwards
// leaves what() and message() with the same text.
Failure::Failure(int number, std::string message, std::string device_name, int device_code)
    : std::runtime_error(message),
      number_(number),
      message_(std::move(message)),
      device_name_(std::move(device_name)),
      device_code_(device_code) {}

// Several errno values share one number, so the way back is lost: EACCES, EPERM and EROFS all give
// 70, and a file grown too large (EFBIG) counts as a full disk, 61.
int failure_number_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return 53;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EEXIST:
      return 58;
    case ENAMETOOLONG:
    case EILSEQ:
      return 64;
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return 75;
    case EMFILE:
    case ENFILE:
      return 67;
    case EIO:
      return 57;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 71;
    case ENOMEM:
      return 7;
    case EINVAL:
      return 5;
    case EBADF:
      return 52;
    default:
      return 75;
  }
}

Failure failure_from_errno(int err, std::string device_name) {
  return Failure(failure_number_from_errno(err), std::move(device_name));
}

}  // namespace os
