/*
 * Lays out imported text and writes it as book source lines. LineSorter judges from indents, list
 * markers and blank lines whether a line belongs to a paragraph or is kept as it stands, and tells
 * its sink. fill_paragraph and cut_line fit text to import_width while moving the link spans along
 * with it. SourceLines escapes the result and opens and closes verbatim blocks; LineBatch stores
 * numbered lines and hands them to a parser later. At the end of a text LineSorter needs finish(),
 * as it may hold a line back, and SourceLines needs close(), as a block may be open.
 */
#include "import_lines.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "import_charset.hpp"

namespace bookc {

namespace {

// The cap leaves room for text beside any indent. With an indent as wide as the line,
// fill_paragraph would cut pieces of 0 bytes and never end.
constexpr std::size_t kMostIndent = import_width / 2;

// A word of a paragraph: bytes [begin, end) of its text, with at most one link.
struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool has_link = false;
  // Set only with has_link; its offsets count from the start of the paragraph's text, not of the
  // word.
  MarkedLine::Span link;
};

// The next word from `at` (which stands on a blank or the word's start), taking links whole;
// false at the end of the text.
bool next_word(const MarkedLine& line, std::size_t& at, std::size_t& link, Word& word) {
  // `at` and `link` advance together over the calls, which needs the links in text order and not
  // overlapping.
  const std::string& text = line.text;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size()) return false;
  word = Word{at, at, false, {}};
  while (at < text.size()) {
    // Blanks inside a link do not end the word: a link "ice cream" with a comma after it is the
    // one word "ice cream,".
    if (link < line.links.size() && line.links[link].begin == at) {
      // Of two links in one word only the first stays a link.
      if (!word.has_link) {
        word.has_link = true;
        word.link = line.links[link];
      }
      at = line.links[link].end;
      ++link;
      continue;
    }
    if (text[at] == ' ') break;
    ++at;
  }
  word.end = at;
  return true;
}

void append_word(MarkedLine& line, const MarkedLine& from, const Word& word, bool as_link) {
  const std::size_t base = line.text.size();
  line.text.append(from.text, word.begin, word.end - word.begin);
  // Moves the span to its new place: a link at 12 to 15 in a word that begins at 10, appended at
  // 4, lands at 6 to 9.
  if (as_link)
    line.links.push_back({base + word.link.begin - word.begin, base + word.link.end - word.begin});
}

std::size_t leading_blanks(std::string_view s) {
  std::size_t n = s.find_first_not_of(' ');
  return n == std::string_view::npos ? s.size() : n;
}

}  // namespace

void MarkedLine::append_link(std::string_view name) {
  Span span{text.size(), 0};
  text.append(name);
  span.end = text.size();
  links.push_back(span);
}

// Fills greedily: each word goes on the current line if it fits, otherwise on the next. Only the
// first line takes first_indent. A paragraph without words gives no line.
void fill_paragraph(const MarkedLine& paragraph, std::size_t first_indent, std::size_t indent,
                    const LineOut& out) {
  MarkedLine line;
  std::size_t words_on_line = 0;
  auto start_line = [&](std::size_t blanks) {
    line.clear();
    line.text.assign(std::min(blanks, kMostIndent), ' ');
    words_on_line = 0;
  };
  auto emit = [&] {
    out(line);
    start_line(indent);
  };
  start_line(first_indent);
  std::size_t at = 0;
  std::size_t link = 0;
  Word word;
  while (next_word(paragraph, at, link, word)) {
    bool as_link = word.has_link;
    // Each pass places the word, ends the line, gives up the link or cuts off a piece, until the
    // whole word is out.
    for (;;) {
      // A link takes two columns more than its name.
      const std::size_t size = word.end - word.begin + (as_link ? 2 : 0);
      const std::size_t need = line.columns() + (words_on_line > 0 ? 1 : 0) + size;
      // A line takes one link at most, so a second one moves to the next line even if there is
      // room.
      if (need <= import_width && !(as_link && !line.links.empty())) {
        if (words_on_line > 0) line.text.push_back(' ');
        append_word(line, paragraph, word, as_link);
        ++words_on_line;
        break;
      }
      if (words_on_line > 0) {
        emit();
        continue;
      }
      // Alone on a fresh line and still too long: a link becomes text, text is cut.
      if (as_link) {
        as_link = false;
        continue;
      }
      // The piece fills the line exactly. The link has been given up by now, so moving word.begin
      // past its span does no harm.
      const std::size_t take = import_width - line.columns();
      line.text.append(paragraph.text, word.begin, take);
      word.begin += take;
      emit();
      if (word.begin == word.end) break;
    }
  }
  if (words_on_line > 0) out(line);
}

// Splits at blanks where it can. Were import_width 10, "abcd efgh ij" would fill 9 columns up to
// "abcd efgh", go back to the blank, and come out as "abcd " with the mark, then "efgh ij".
void cut_line(const MarkedLine& line, const LineOut& out) {
  if (line.columns() <= import_width) {
    out(line);
    return;
  }
  const std::string& text = line.text;
  const std::size_t indent = std::min(leading_blanks(text), kMostIndent);
  const std::size_t room = import_width - 1;  // columns before the mark
  MarkedLine piece;
  std::size_t link = 0;
  std::size_t at = 0;
  // The last blank of the piece after some of its text: the piece ends there when it is full.
  struct Break {
    // Both sides are saved, the size of the piece and the place in the line, so that going back
    // drops the text after the blank and reads it again.
    std::size_t piece_size = 0, piece_links = 0, at = 0, link = 0;
  };
  std::optional<Break> last_blank;
  auto rest_columns = [&] { return text.size() - at + 2 * (line.links.size() - link); };
  auto end_piece = [&] {
    if (last_blank) {
      piece.text.resize(last_blank->piece_size);
      piece.links.resize(last_blank->piece_links);
      at = last_blank->at;
      link = last_blank->link;
      last_blank.reset();
    }
    piece.text.push_back(continuation_mark);
    out(piece);
    piece.clear();
    piece.text.assign(indent, ' ');
  };
  while (at < text.size()) {
    // Checked first because the last piece has no mark and may use the column that `room` keeps
    // free.
    if (piece.columns() + rest_columns() <= import_width) {
      // The rest fits: the last piece takes it, up to the full line.
      while (at < text.size()) {
        if (link < line.links.size() && line.links[link].begin == at) {
          piece.append_link(std::string_view(text).substr(at, line.links[link].end - at));
          at = line.links[link++].end;
        } else {
          piece.text.push_back(text[at++]);
        }
      }
      break;
    }
    if (link < line.links.size() && line.links[link].begin == at) {
      const MarkedLine::Span span = line.links[link];
      const std::size_t size = span.end - span.begin + 2;
      // Such a link would not fit even a fresh piece, and ending pieces for it would go on
      // forever. Only `link` moves on; `at` stays, so the name is copied as characters.
      if (size > room - indent) {
        // No piece holds it: its name goes on as text.
        ++link;
        continue;
      }
      if (piece.columns() + size > room) {
        end_piece();
        continue;
      }
      piece.append_link(std::string_view(text).substr(span.begin, span.end - span.begin));
      at = span.end;
      ++link;
      continue;
    }
    if (piece.columns() + 1 > room) {
      end_piece();
      continue;
    }
    const char c = text[at++];
    piece.text.push_back(c);
    // Blanks of the indent do not count, or a piece could be sent out with nothing but its indent.
    if (c == ' ' && leading_blanks(piece.text) < piece.text.size())
      last_blank = Break{piece.text.size(), piece.links.size(), at, link};
  }
  out(piece);
}

// ---------------------------------------------------------------------------------------------
// LineSorter

std::size_t LineSorter::list_marker(std::string_view s) {
  // Gives the marker's length with its blank: 2 for "- x", 4 for "12) x". "2024. x" gives 0, as at
  // most three digits are taken.
  if (s.size() >= 2 && (s[0] == '-' || s[0] == '*') && s[1] == ' ') return 2;
  std::size_t n = 0;
  while (n < s.size() && n < 3 && s[n] >= '0' && s[n] <= '9') ++n;
  if (n > 0 && n + 1 < s.size() && (s[n] == '.' || s[n] == ')') && s[n + 1] == ' ') return n + 2;
  return 0;
}

// Settles the held line as a kept one. at_block_start_ goes false, so an indented line after it is
// kept at once instead of being held in turn.
void LineSorter::release_held() {
  if (!holding_) return;
  holding_ = false;
  sink_.kept_line(held_, held_number_);
  in_paragraph_ = false;
  hang_ = 0;
  at_block_start_ = false;
}

void LineSorter::paragraph(std::string_view line, int number, std::size_t indent) {
  std::size_t marker = list_marker(line.substr(indent));
  const bool starts = !in_paragraph_ || marker > 0;
  // The column where an item's text begins: "  - milk" has indent 2 and marker 2, so a following
  // line indented by 4 continues the item.
  if (starts) hang_ = marker > 0 ? indent + marker : 0;
  sink_.paragraph_line(line, number, starts, indent, hang_);
  in_paragraph_ = true;
  at_block_start_ = false;
}

// An indented line after a blank one may open a paragraph or be kept text, and only the next line
// can tell. It is held until then, so the sink gets it one call late but still in order, with its
// own number.
void LineSorter::line(std::string_view line, int number) {
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos) {
    release_held();
    sink_.blank_line(number);
    in_paragraph_ = false;
    hang_ = 0;
    at_block_start_ = true;
    return;
  }
  const std::size_t marker = list_marker(line.substr(indent));
  if (holding_) {
    if (indent == 0 && marker == 0) {
      // The line held back was the indented first line of this paragraph.
      holding_ = false;
      // Makes the held line start the paragraph; the current line then joins it.
      in_paragraph_ = false;
      paragraph(held_, held_number_, leading_blanks(held_));
      paragraph(line, number, 0);
      return;
    }
    release_held();
  }
  // Paragraph text is a line at the margin, a list item, or a line in an item's hanging column.
  if (indent == 0 || marker > 0 || (in_paragraph_ && hang_ > 0 && indent == hang_)) {
    paragraph(line, number, indent);
    return;
  }
  if (at_block_start_) {
    held_.assign(line);
    held_number_ = number;
    holding_ = true;
    return;
  }
  sink_.kept_line(line, number);
  in_paragraph_ = false;
  hang_ = 0;
}

// With no line to follow it, a held line is kept as it stands. The state is then as after a blank
// line, ready for another text.
void LineSorter::finish() {
  release_held();
  in_paragraph_ = false;
  hang_ = 0;
  at_block_start_ = true;
}

// The newest modification time as month and year in local time: March 2021 gives "0321". Files
// that stat cannot read are passed over; if none gives a time, the result is empty.
std::string process_date(const std::vector<std::filesystem::path>& files) {
  std::time_t newest = 0;
  for (const std::filesystem::path& file : files) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) newest = std::max(newest, st.st_mtime);
  }
  struct tm when {};
  char date[8] = {};
  if (newest == 0 || localtime_r(&newest, &when) == nullptr ||
      std::strftime(date, sizeof date, "%m%y", &when) != 4)
    return {};
  return date;
}

// ---------------------------------------------------------------------------------------------
// SourceLines

void LineBatch::line(std::string_view text, int number) {
  // Only the end of each line is stored, as text_ may move when it grows: "ab", "" and "cde" give
  // the ends 2, 2 and 5, and hand_to takes each begin from the end before.
  text_.append(text);
  lines_.emplace_back(text_.size(), number);
}

void LineBatch::clear() {
  text_.clear();
  lines_.clear();
}

void LineBatch::hand_to(SourceParser& parser) const {
  std::size_t begin = 0;
  for (const auto& [end, number] : lines_) {
    parser.line(std::string_view(text_).substr(begin, end - begin), number);
    begin = end;
  }
}

void SourceLines::send(std::string_view line) {
  sink_.line(line, number_);
}

// Does nothing when no block is open, so the other writers can call it before any line that must
// stand outside one.
void SourceLines::close_verbatim() {
  if (!in_verbatim_) return;
  in_verbatim_ = false;
  send("@end");
}

void SourceLines::close() {
  close_verbatim();
}

void SourceLines::directive(std::string_view name, std::string_view argument) {
  close_verbatim();
  out_.assign("@");
  out_.append(name);
  if (!argument.empty()) {
    out_.push_back(' ');
    // Braces stay single in an argument, unlike in paragraph and kept text.
    append_source_text(argument, false, out_);
  }
  send(out_);
}

void SourceLines::paragraph_line(std::string_view cp850) {
  close_verbatim();
  out_.clear();
  // "@home {x" goes out as "@@home {{x".
  if (!cp850.empty() && cp850.front() == '@') out_.push_back('@');
  append_source_text(cp850, true, out_);
  send(out_);
}

// Copies the text between the links and wraps the first link: "see cat now" with a link at 4 to 7
// becomes "see {>cat} now".
void SourceLines::write_kept(const MarkedLine& line) {
  out_.clear();
  const std::string_view text = line.text;
  // "@@" for a line that begins with "@" (a link there begins it with "{").
  if (!text.empty() && text.front() == '@' && (line.links.empty() || line.links[0].begin > 0))
    out_.push_back('@');
  std::size_t at = 0;
  for (std::size_t k = 0; k < line.links.size(); ++k) {
    const MarkedLine::Span span = line.links[k];
    append_source_text(text.substr(at, span.begin - at), true, out_);
    if (k == 0) {
      out_.append("{>");
      append_source_text(text.substr(span.begin, span.end - span.begin), false, out_);
      out_.push_back('}');
    } else {
      // A line holds one named link: the others stay as their names.
      append_source_text(text.substr(span.begin, span.end - span.begin), true, out_);
    }
    at = span.end;
  }
  append_source_text(text.substr(at), true, out_);
  send(out_);
}

void SourceLines::kept_line(const MarkedLine& line) {
  // The block opens with the first kept line and stays open, so kept lines in a row share one.
  if (!in_verbatim_) {
    send("@verbatim");
    in_verbatim_ = true;
  }
  if (line.columns() <= import_width) return write_kept(line);
  cut_line(line, [this](const MarkedLine& piece) { write_kept(piece); });
}

void SourceLines::kept_line(std::string_view cp850) {
  plain_.clear();
  plain_.text.assign(cp850);
  kept_line(plain_);
}

void SourceLines::blank_line() {
  // A blank line ends the block, so kept text on either side of it goes into two.
  close_verbatim();
  send("");
}

}  // namespace bookc
