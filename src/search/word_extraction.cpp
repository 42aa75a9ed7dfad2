#include "search/word_extraction.hpp"

namespace search {
namespace {

bool in_set(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// A click on one of these picks nothing.
constexpr std::string_view kNoWordHere = ",;:?-}][.{()!\"";
// The scan to the left stops at these; the scan to the right at those.
constexpr std::string_view kWordStart = " \",.-][)(;:!?";
constexpr std::string_view kWordEnd = " \":!;?,-][.)(";

}  // namespace

PickedWord extract_word(std::string_view row, int x) {
  PickedWord picked;
  if (x < 0 || static_cast<std::size_t>(x) >= row.size() || row[static_cast<std::size_t>(x)] == ' ') {
    picked.kind = PickedWord::Kind::blank;
    return picked;
  }
  if (in_set(kNoWordHere, row[static_cast<std::size_t>(x)])) {
    picked.kind = PickedWord::Kind::no_word;
    return picked;
  }
  picked.kind = PickedWord::Kind::word;
  std::string& w = picked.text;
  // To the left from the clicked character itself; `stop` is where the scan stopped (-1: it
  // ran past the line's start).
  int stop = -1;
  for (int i = x; i >= 0; --i) {
    char c = row[static_cast<std::size_t>(i)];
    if (c == ' ') {
      w.insert(w.begin(), ' ');
      stop = i;
      break;
    }
    if (in_set(kWordStart, c)) {
      stop = i;
      break;
    }
  }
  for (std::size_t i = static_cast<std::size_t>(stop + 1); i < row.size(); ++i) {
    char c = row[i];
    if (c == ' ' || c == '"') {
      w += ' ';
      break;
    }
    if (in_set(kWordEnd, c)) break;
    w += c;
  }
  return picked;
}

}  // namespace search
