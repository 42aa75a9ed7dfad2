#pragma once
// Run-time failures of the reader: a failure number with its classic message text, the
// program location where it was caught (0 when none) and the device that failed.
#include <stdexcept>
#include <string>

namespace os {

// The message text of a failure number ("File not found" for 53); "Unprintable error" for
// numbers without a text of their own.
std::string failure_message(int number);

class Failure : public std::runtime_error {
 public:
  explicit Failure(int number, std::string device_name = {}, int device_code = 0);
  Failure(int number, std::string message, std::string device_name, int device_code);

  int number() const { return number_; }
  const std::string& message() const { return message_; }
  int location() const { return location_; }
  void set_location(int location) { location_ = location; }
  int device_code() const { return device_code_; }
  const std::string& device_name() const { return device_name_; }

 private:
  int number_;
  std::string message_;
  std::string device_name_;
  int device_code_;
  int location_ = 0;
};

// The failure for an errno value: ENOENT is 53 (file not found), EACCES 70 (permission
// denied), ENOSPC 61 (disk full) and so on; anything unexpected is 75 (path/file access).
int failure_number_from_errno(int err);
Failure failure_from_errno(int err, std::string device_name = {});

}  // namespace os
