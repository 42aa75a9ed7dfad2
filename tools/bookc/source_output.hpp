#pragma once
// Where "bookc --source" puts the source it makes a piece at a time: a file, replaced as a whole
// once the source is complete, or the standard output, which gets the source only once it is
// complete (held in an unnamed temporary file until then). Either way a source that could not be
// made leaves nothing behind.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/replace_file.hpp"

namespace bookc {

class SourceOutput {
 public:
  // To `file`, or to the standard output when there is none.
  explicit SourceOutput(std::optional<std::string> file);
  ~SourceOutput();
  SourceOutput(const SourceOutput&) = delete;
  SourceOutput& operator=(const SourceOutput&) = delete;

  // Never throws: a failure is kept, and what follows it is dropped.
  void write(std::string_view piece);
  // Puts the complete source where it goes; false (failure() says why) when it could not.
  bool commit();
  // "NAME: cannot write: reason", NAME being the file or "standard output".
  const std::string& failure() const { return failure_; }

 private:
  void fail(const std::string& why);

  std::optional<std::string> file_;
  std::unique_ptr<os::ReplaceFile> replace_;
  std::FILE* spool_ = nullptr;
  std::string failure_;
};

}  // namespace bookc
