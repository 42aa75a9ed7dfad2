#pragma once
// dictd dictionaries made by the tests: the index with its base-64 numbers, the data as it is
// and as dictzip compresses it (a gzip file with the RA field, its chunks flushed one by one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A number in dictd's base-64 digits (A-Z a-z 0-9 + /, the most significant first).
std::string dictd_number(std::uint64_t value);

// `data` compressed as dictzip does: chunks of `chunk_length` bytes, each deflated and flushed
// with Z_FULL_FLUSH so that it inflates on its own, their compressed sizes in the header's RA
// field, then the gzip trailer.
std::string dictzip(std::string_view data, std::size_t chunk_length = 1024);

class DictdFixture {
 public:
  // An entry: its text goes after the others in the data, and each headword gets an index
  // line for it.
  void add(const std::vector<std::string>& headwords, std::string_view text);
  // An index line as it is, damaged or not.
  void add_index_line(std::string line) { index_.push_back(std::move(line)); }

  std::string index() const;
  const std::string& data() const { return data_; }

  // NAME.index with NAME.dict (or NAME.dict.dz) in `dir`.
  void write(const std::string& dir_and_name, bool compressed) const;

 private:
  std::vector<std::string> index_;
  std::string data_;
};

}  // namespace testing_support
