/*
 * Reads a dictd index into IndexEntry records and decodes the numbers and special names it holds.
 * read_dictd_index takes the file line by line, splits each at its tabs and has base64_number
 * decode the offset and the length. A damaged line is reported and skipped; a file that cannot be
 * read ends the work with false. metadata_name stands apart from the reading and needs only a
 * headword.
 */
#include "dictd_index.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include "input_file.hpp"

namespace bookc {

namespace {

// Ten digits of 6 bits stay below 2^60, so value * 64 + d in base64_number cannot overflow 64
// bits.
constexpr std::size_t kMostDigits = 10;

constexpr std::array<signed char, 256> digit_values() {
  std::array<signed char, 256> values{};
  // The zero that {} leaves would read as the digit "A", so each byte that is no digit needs a -1.
  for (auto& v : values) v = -1;
  for (int i = 0; i < 26; ++i) {
    values[static_cast<std::size_t>('A' + i)] = static_cast<signed char>(i);
    values[static_cast<std::size_t>('a' + i)] = static_cast<signed char>(26 + i);
  }
  for (int i = 0; i < 10; ++i)
    values[static_cast<std::size_t>('0' + i)] = static_cast<signed char>(52 + i);
  values['+'] = 62;
  values['/'] = 63;
  return values;
}

constexpr std::array<signed char, 256> kDigits = digit_values();

// The fields of a line, split at tabs.
std::vector<std::string_view> fields_of(std::string_view line) {
  // The fields are views into the line and live only as long as its bytes. Two tabs give three
  // fields, and adjacent tabs give an empty one.
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

bool blank(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::optional<std::uint64_t> base64_number(std::string_view digits) {
  if (digits.empty() || digits.size() > kMostDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    // Through unsigned char, since a byte from 0x80 up could be a negative index where char is
    // signed.
    signed char d = kDigits[static_cast<unsigned char>(c)];
    if (d < 0) return std::nullopt;
    // "Ql" is 16, then 16 * 64 + 37 = 1061.
    value = value * 64 + static_cast<std::uint64_t>(d);
  }
  return value;
}

std::optional<std::string> metadata_name(std::string_view headword) {
  if (headword.substr(0, 2) != "00") return std::nullopt;
  std::string lower;
  for (char c : headword)
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  std::string rest;
  if (lower.rfind("00-database-", 0) == 0)
    rest = lower.substr(12);
  else if (lower.rfind("00database", 0) == 0)
    rest = lower.substr(10);
  else
    return std::nullopt;
  // Some dictionaries keep only the letters and digits of these names.
  rest.erase(
      std::remove_if(rest.begin(), rest.end(),
                     [](char c) { return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')); }),
      rest.end());
  // Can be an empty string, for a headword that is the prefix alone; that still counts as a
  // metadata entry.
  return rest;
}

bool read_dictd_index(const std::filesystem::path& path, std::vector<IndexEntry>& entries,
                      Diagnostics& diagnostics) {
  const std::string label = path.string();
  if (InputProblem problem = check_input_file(path)) {
    diagnostics.error(label, 0, "the index " + problem.text());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    diagnostics.error(label, 0, "cannot open the index");
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so that messages and entries carry the line's true
    // place in the file.
    ++number;
    std::string_view view = line;
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    if (blank(view)) continue;
    std::vector<std::string_view> fields = fields_of(view);
    if (fields.size() < 3) {
      diagnostics.error(label, number,
                        "damaged index line: not HEADWORD, OFFSET and LENGTH separated by tabs");
      continue;
    }
    if (blank(fields[0])) {
      diagnostics.error(label, number, "damaged index line: no headword");
      continue;
    }
    std::optional<std::uint64_t> offset = base64_number(fields[1]);
    std::optional<std::uint64_t> length = base64_number(fields[2]);
    if (!offset || !length) {
      diagnostics.error(label, number,
                        std::string("damaged index line: the ") + (offset ? "length" : "offset") +
                            " \"" + std::string(offset ? fields[2] : fields[1]) +
                            "\" is not a number in base-64 digits (A-Z a-z 0-9 + /)");
      continue;
    }
    IndexEntry entry;
    // Copied, because the fields point into `line`, which the next getline overwrites.
    entry.headword.assign(fields[0]);
    if (fields.size() > 3) entry.original.assign(fields[3]);
    entry.offset = *offset;
    entry.length = *length;
    entry.line = number;
    entries.push_back(std::move(entry));
  }
  // The loop ends alike at the end of the file and on a failed read; only bad() tells them apart.
  // Entries read before the failure stay in `entries`.
  if (in.bad()) {
    diagnostics.error(label, 0, "read error");
    return false;
  }
  // True even when lines were reported as damaged: those show only in the diagnostics.
  return true;
}

}  // namespace bookc
