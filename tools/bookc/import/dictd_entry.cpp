#include "dictd_entry.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "dictd_index.hpp"
#include "text/upper.hpp"

namespace bookc {

namespace {

// The definition stands this far in from the headword.
constexpr std::size_t kBodyIndent = 2;

std::size_t indent_of(std::string_view s) {
  std::size_t n = s.find_first_not_of(' ');
  return n == std::string_view::npos ? s.size() : n;
}

// Whether a line is the headword itself; a 00-database-* name in either spelling.
bool is_headword(std::string_view line, std::string_view headword_upper) {
  std::string upper = text::upper(collapse_blanks(line));
  if (upper == headword_upper) return true;
  std::optional<std::string> meta = metadata_name(headword_upper);
  return meta && metadata_name(upper) == meta;
}

// Whether a heading line names the headword: it is the headword, or begins with it and a blank
// (a pronunciation or a part of speech may follow).
bool names_headword(std::string_view line, std::string_view headword_upper) {
  if (is_headword(line, headword_upper)) return true;
  std::string upper = text::upper(collapse_blanks(line));
  if (upper.size() < headword_upper.size() ||
      upper.compare(0, headword_upper.size(), headword_upper) != 0)
    return false;
  return upper.size() == headword_upper.size() || upper[headword_upper.size()] == ' ';
}

}  // namespace

void CrossReferences::mark(std::string_view text, MarkedLine& out) {
  out.clear();
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    const std::size_t next_open = text.find('{', open + 1);
    if (next_open < close) {
      // "{a {b}": only the inner braces can be a cross-reference.
      out.append(text.substr(at, next_open - at));
      at = next_open;
      continue;
    }
    std::string_view inside = text.substr(open + 1, close - open - 1);
    name_.clear();
    for (char c : inside) {
      if (c == ' ' && (name_.empty() || name_.back() == ' ')) continue;
      name_.push_back(c);
    }
    if (!name_.empty() && name_.back() == ' ') name_.pop_back();
    upper_.resize(name_.size());
    std::transform(name_.begin(), name_.end(), upper_.begin(), [](char c) {
      return static_cast<char>(text::upper_char(static_cast<unsigned char>(c)));
    });
    if (!name_.empty() && targets_.find(std::string_view(upper_)) != targets_.end()) {
      out.append(text.substr(at, open - at));
      out.append_link(name_);
    } else {
      out.append(text.substr(at, close + 1 - at));
    }
    at = close + 1;
  }
  out.append(text.substr(at));
}

// The definition: its lines sorted into paragraphs and kept lines, the paragraphs filled.
class EntryLayout::Body : public LineSorter::Sink {
 public:
  Body(CrossReferences& references, SourceLines& out) : references_(references), out_(out) {}

  void paragraph_line(std::string_view line, int, bool starts, std::size_t indent,
                      std::size_t hang) override {
    if (starts) {
      flush();
      first_indent_ = indent;
      hang_ = hang;
    }
    std::string_view words = line.substr(indent_of(line));
    if (!paragraph_.empty()) paragraph_.push_back(' ');
    paragraph_.append(words);
  }

  void kept_line(std::string_view line, int) override {
    flush();
    shifted_.assign(kBodyIndent, ' ');
    shifted_.append(line);
    references_.mark(shifted_, marked_);
    out_.kept_line(marked_);
  }

  void blank_line(int) override {
    flush();
    out_.blank_line();
  }

  void flush() {
    if (paragraph_.empty()) return;
    references_.mark(paragraph_, marked_);
    fill_paragraph(marked_, kBodyIndent + first_indent_, kBodyIndent + hang_,
                   [this](const MarkedLine& line) { out_.kept_line(line); });
    paragraph_.clear();
  }

 private:
  CrossReferences& references_;
  SourceLines& out_;
  std::string paragraph_;  // the paragraph's words so far, one blank between lines
  std::size_t first_indent_ = 0;
  std::size_t hang_ = 0;
  std::string shifted_;
  MarkedLine marked_;
};

void EntryLayout::read_lines(std::string_view data) {
  count_ = 0;
  while (!data.empty()) {
    std::size_t end = data.find('\n');
    std::string_view raw = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (count_ == lines_.size()) lines_.emplace_back();
    std::string& line = lines_[count_++];
    line.clear();
    append_cp850_line(raw, encoding_, line, 0);
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  while (count_ > 0 && lines_[count_ - 1].empty()) --count_;
}

// The lines at the top that make the entry's heading: those at the margin before the first
// blank or indented line, when one of them names the headword; 0 otherwise.
std::size_t EntryLayout::heading_lines(std::string_view headword_upper) const {
  std::size_t first = 0;
  while (first < count_ && lines_[first].empty()) ++first;
  std::size_t end = first;
  bool named = false;
  while (end < count_ && !lines_[end].empty() && lines_[end][0] != ' ') {
    named = named || names_headword(lines_[end], headword_upper);
    ++end;
  }
  return named ? end : 0;
}

void EntryLayout::lay_out(std::string_view data, std::string_view headword_upper,
                          std::string_view shown, SourceLines& out) {
  read_lines(data);
  std::size_t first = 0;
  while (first < count_ && lines_[first].empty()) ++first;
  std::size_t body = heading_lines(headword_upper);
  if (body == 0) {
    MarkedLine heading;
    heading.text.assign(shown);
    out.kept_line(heading);
    body = first;
  } else {
    for (std::size_t k = first; k < body; ++k) {
      references_.mark(lines_[k], marked_);
      out.kept_line(marked_);
    }
  }
  // The definition's margin: the indentation most of the lines that begin its paragraphs (the
  // first, and those after a blank line) have, the smaller of two as common; a line further out
  // is at the margin. A few lines further out (a web address at the left edge) do not move it.
  std::map<std::size_t, int> starts_at;
  bool starts = true;
  for (std::size_t k = body; k < count_; ++k) {
    if (lines_[k].empty()) {
      starts = true;
      continue;
    }
    if (starts) ++starts_at[indent_of(lines_[k])];
    starts = false;
  }
  if (starts_at.empty()) return;
  std::size_t base = starts_at.begin()->first;
  for (const auto& [indent, count] : starts_at)
    if (count > starts_at[base]) base = indent;
  Body sink(references_, out);
  LineSorter sorter(sink);
  for (std::size_t k = body; k < count_; ++k) {
    const std::string_view line = lines_[k];
    sorter.line(line.substr(std::min(base, indent_of(line))), 0);
  }
  sorter.finish();
  sink.flush();
}

std::string EntryLayout::summary(std::string_view data, std::string_view headword_upper) {
  read_lines(data);
  std::string text;
  for (std::size_t k = 0; k < count_; ++k) {
    if (lines_[k].empty()) continue;
    // The headword repeated on the first line is no part of what the entry says.
    if (text.empty() && is_headword(lines_[k], headword_upper)) continue;
    if (!text.empty()) text.push_back(' ');
    text.append(lines_[k]);
  }
  return collapse_blanks(text);
}

}  // namespace bookc
