#pragma once
// The text of one dictd entry laid out as book lines. An entry's text usually begins with its
// headword on a line of its own (FOLDOC puts all of the entry's headwords there, one a line),
// then the definition, indented. In the book each entry begins with that heading, or with the
// headword where the text does not begin with it; the definition follows two columns in: its
// paragraphs filled to 60 columns, its lines indented deeper than its paragraphs begin
// (examples, tables) kept as they are. A cross-reference, "{word}", to a headword of the same dictionary becomes a
// named link to it; any other braces stay as text.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "import_charset.hpp"
#include "import_lines.hpp"

namespace bookc {

// The upper-cased names (code page 850, text::upper) of the dictionary's link targets, looked
// up by a view of the name.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TargetNames = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// Finds the cross-references of a text: each "{name}" whose name (blanks collapsed) is a
// target becomes a link to it.
class CrossReferences {
 public:
  explicit CrossReferences(const TargetNames& targets) : targets_(targets) {}
  void mark(std::string_view text, MarkedLine& out);

 private:
  const TargetNames& targets_;
  std::string name_;
  std::string upper_;
};

class EntryLayout {
 public:
  EntryLayout(Encoding encoding, const TargetNames& targets)
      : encoding_(encoding), references_(targets) {}

  // Lays out the text `data` of the entry that stands under the headword whose upper-cased
  // name is `headword_upper`; `shown` is the headword as the book shows it when the text does
  // not begin with it.
  void lay_out(std::string_view data, std::string_view headword_upper, std::string_view shown,
               SourceLines& out);

  // The text of the entry without the heading line that repeats its headword, on one line
  // with its blanks collapsed (code page 850): the title from 00-database-short, and whether
  // an entry says anything at all.
  std::string summary(std::string_view data, std::string_view headword_upper);

 private:
  class Body;
  void read_lines(std::string_view data);
  std::size_t heading_lines(std::string_view headword_upper) const;

  Encoding encoding_;
  CrossReferences references_;
  std::vector<std::string> lines_;  // the entry's lines in code page 850, blank ones trimmed off
  std::size_t count_ = 0;           // lines_ in use
  MarkedLine marked_;
};

}  // namespace bookc
