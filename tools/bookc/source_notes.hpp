#pragma once
// What "bookc --source" found that its source does not carry (bytes no record of the reader's
// uses, a target that points to no page): told to the author beside the source, which is still
// made. The first ones are kept, with a count of the others.
#include <cstddef>
#include <string>
#include <vector>

namespace bookc {

class SourceNotes {
 public:
  static constexpr std::size_t kept = 50;

  void add(std::string note) {
    ++count_;
    if (notes_.size() < kept) notes_.push_back(std::move(note));
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out = notes_;
    if (count_ > notes_.size())
      out.push_back("... and " + std::to_string(count_ - notes_.size()) + " more");
    return out;
  }

 private:
  std::vector<std::string> notes_;
  std::size_t count_ = 0;
};

}  // namespace bookc
