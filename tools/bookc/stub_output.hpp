#pragma once
// The program part of a READxxxx.EXE book that "bookc --source -o FILE" writes beside the source
// it makes, for the source's @stub line: FILE with the extension ".stub" (birds.book gives
// birds.stub). Like the source, it is written under a temporary name and put in place only
// when the whole source could be made.
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "os/replace_file.hpp"

namespace bookc {

class StubOutput {
 public:
  // Beside the source file `source`.
  explicit StubOutput(const std::filesystem::path& source);
  ~StubOutput();
  StubOutput(const StubOutput&) = delete;
  StubOutput& operator=(const StubOutput&) = delete;

  // The file as the source's @stub line names it (relative to the source).
  const std::string& reference() const { return reference_; }
  const std::filesystem::path& path() const { return path_; }
  // Failures are os::Failure.
  void write(std::span<const unsigned char> bytes);
  // Puts the file in place, when something was written.
  void commit();

 private:
  std::filesystem::path path_;
  std::string reference_;
  std::unique_ptr<os::ReplaceFile> file_;
};

}  // namespace bookc
