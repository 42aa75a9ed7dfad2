/*
 * Compiles the line-oriented text of a book into page records, handed to a PageSink, and a
 * BookSource describing what surrounds them. Parser::line() runs a directive or passes text on:
 * Converter encodes it, Paragraph wraps it and a LineFlow takes the finished lines. Targets, tags,
 * comments and footnotes wait in pending members until a line settles their page, so the newest
 * page is held back before the sink gets it. Problems go to Diagnostics and parsing continues.
 * finish() comes last: it closes the chapter, checks the header and moves the book out. PageProbe
 * drives the same Parser, reusing one chapter for page after page.
 */
#include "source_parser.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "companion_blocks.hpp"
#include "input_file.hpp"
#include "records/book_writer.hpp"
#include "os/names.hpp"
#include "text/cp850.hpp"
#include "text/upper.hpp"

namespace bookc {

// ---------------------------------------------------------------------------------------------
// Diagnostics

std::string Diagnostic::text() const {
  if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
  if (!file.empty()) return file + ": " + message;
  return message;
}

void Diagnostics::error(std::string file, int line, std::string message) {
  // Counted even when the list is full, so that lines() can tell how many errors were left out.
  ++count_;
  if (list_.size() < kept) list_.push_back({std::move(file), line, std::move(message)});
}

std::vector<std::string> Diagnostics::lines() const {
  std::vector<std::string> out;
  for (const Diagnostic& d : list_) out.push_back(d.text());
  if (count_ > list_.size())
    out.push_back("... and " + std::to_string(count_ - list_.size()) + " more errors");
  return out;
}

// ---------------------------------------------------------------------------------------------
// BookSource

std::string BookSource::chapter_codes() const {
  // The order stored by @chaptercodes wins over the order of the chapters. Without it, chapters IN
  // and AP give "INAP".
  if (!stored_chapter_codes.empty()) return stored_chapter_codes;
  std::string codes;
  for (const SourceChapter& chapter : chapters) codes += chapter.code;
  return codes;
}

std::int32_t BookSource::total_pages() const {
  std::int64_t total = 0;
  for (const SourceChapter& chapter : chapters) total += chapter.page_count;
  return static_cast<std::int32_t>(total);
}

bool is_book_file_name(std::string_view name) {
  // The comparison heeds case, so header_book() upper-cases the name before it asks.
  return records::is_book_file_name(name) && name != "READER.EXE";
}

namespace {

// Several messages below spell the limits out as text (60 columns, 18 lines, 32 codes), so a
// change of a limit has to reach them too.
constexpr std::size_t kWidth = records::line_width;
constexpr int kLines = records::lines_per_page;
constexpr std::size_t kMaxCodes = 32;
constexpr std::int32_t kMaxTargetNumber = 100000;

bool is_link_flag(unsigned char c) {
  // The bytes link_form() writes in front of a link: 1 for {!}, 3 for {#n}, 4 for {F:}, {P:} and
  // {V:}, and 21 (0x15) for {>name}.
  return c == 1 || c == 3 || c == 4 || c == 21;
}

std::string hex_code(char32_t ch) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
  return buffer;
}

std::string_view trim_space(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  // A string of nothing but blanks ends here; past this point find_last_not_of() is sure to find
  // something.
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool all_digits(std::string_view s) {
  // An empty string is not a number. Callers that go on to std::stoi or std::stol also check the
  // length, since those throw on a value out of range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Turns UTF-8 into code page 850, reporting the first problem of a line.
class Converter {
 public:
  // With blank a tab counts as one space, for wrapped text and arguments; with expand it moves to
  // the next tab stop, for lines whose columns must hold.
  enum class Tabs { blank, expand };

  Converter(Diagnostics& diagnostics, std::string file, bool replace, bool allow_flags)
      : diagnostics_(diagnostics),
        file_(std::move(file)),
        replace_(replace),
        allow_flags_(allow_flags) {}

  // Appends the code page 850 form of `utf8` to out; expanded tabs stop at multiples of 8
  // counted from `line_start` in out.
  bool append(std::string_view utf8, int line, Tabs tabs, std::string& out,
              std::size_t line_start = 0) {
    // Takes the input from the front piece by piece. On failure out keeps what was converted
    // before the problem, so a caller has to drop the line and not use the half of it.
    while (!utf8.empty()) {
      auto b = static_cast<unsigned char>(utf8.front());
      if (b >= 0x20 && b < 0x7F) {
        // Runs of plain ASCII go over in one piece.
        std::size_t n = 1;
        while (n < utf8.size()) {
          auto c = static_cast<unsigned char>(utf8[n]);
          if (c < 0x20 || c >= 0x7F) break;
          ++n;
        }
        out.append(utf8.data(), n);
        utf8.remove_prefix(n);
        continue;
      }
      if (b == '\t') {
        utf8.remove_prefix(1);
        if (tabs == Tabs::expand) {
          // One space goes out before the column is tested, so a tab moves by 1 to 8 columns:
          // after 3 bytes it adds 5 spaces, and after 8 bytes, already at a stop, it adds 8 more.
          do out.push_back(' ');
          while ((out.size() - line_start) % 8 != 0);
        } else {
          out.push_back(' ');
        }
        continue;
      }
      // What is left below 0x80 here is a control character or 0x7F. A raw flag byte typed into
      // the source is therefore stopped too, or becomes "?" with replace_.
      if (b < 0x80) {
        utf8.remove_prefix(1);
        if (replace_) {
          out.push_back('?');
          continue;
        }
        return fail(line, "control character " + hex_code(b) + " in the text");
      }
      std::size_t before = utf8.size();
      char32_t ch = text::next_utf8(utf8);
      // A U+FFFD that really stands in the text takes three bytes. Only when it comes back for a
      // single consumed byte does it mean malformed input; a genuine one goes on to the code page
      // lookup below.
      if (ch == 0xFFFD && before - utf8.size() == 1) {
        if (replace_) {
          out.push_back('?');
          continue;
        }
        return fail(line, "malformed UTF-8 (byte " + hex_byte(b) + ")");
      }
      std::optional<unsigned char> cp = text::unicode_to_cp850(ch);
      if (!cp) {
        if (replace_) {
          out.push_back('?');
          continue;
        }
        return fail(line, "character " + hex_code(ch) +
                              " is not in code page 850 (--replace puts ? for it)");
      }
      // Code page 850 has pictures at its low positions, so a printable character can come out as
      // a flag byte and would be read as the start of a link. This check and the next one hold
      // with replace_ as well: such a character is an error, not a "?".
      if (!allow_flags_ && is_link_flag(*cp))
        return fail(line, "character " + hex_code(ch) +
                              " stands for a link flag; write the link forms {>name}, {#n}, "
                              "{F:name}, {P:name}, {V:name} or {!} instead");
      if (*cp == '\r' || *cp == '\n')
        return fail(line, "character " + hex_code(ch) + " would end the line in code page 850");
      out.push_back(static_cast<char>(*cp));
    }
    return true;
  }

  // Reports the problem and returns false, so that a converting function can leave with "return
  // fail(...)".
  bool fail(int line, std::string message) {
    diagnostics_.error(file_, line, std::move(message));
    return false;
  }

  const std::string& file() const { return file_; }

 private:
  static std::string hex_byte(unsigned char b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", b);
    return buffer;
  }

  Diagnostics& diagnostics_;
  std::string file_;
  bool replace_;
  bool allow_flags_;
};

// A source line in code page 850 with the spans of its links, which word wrapping keeps whole.
struct ConvertedLine {
  std::string bytes;
  // In ascending order and without overlap, since convert() appends them from left to right;
  // Paragraph::add() walks them once and relies on it. {!} has no span here and is found by its
  // byte 1.
  std::vector<std::pair<std::size_t, std::size_t>> links;  // [begin, end)
};

// Where finished lines go: the pages of the book, or the lines of a comment.
class LineFlow {
 public:
  virtual ~LineFlow() = default;
  virtual void place_content(std::string_view line) = 0;
  // A blank line between paragraphs: put before the next content line, dropped at the top of a
  // page and at the end.
  virtual void place_blank() = 0;
};

// One paragraph, filled to 60 columns when flushed.
class Paragraph {
 public:
  bool empty() const { return words_.empty(); }

  // A line beginning (after its indentation) with "- ", "* ", "1. " or "1) " is a list item:
  // it starts a paragraph of its own whose further lines hang under the item's text.
  static std::size_t list_marker_length(std::string_view s) {
    if (s.size() >= 2 && (s[0] == '-' || s[0] == '*') && s[1] == ' ') return 2;
    // Up to three digits count. "12. " gives a marker of 4 bytes, blank included, while "1984. "
    // gives 0: after three digits the next byte is "4" and not "." or ")", so a year at the start
    // of a line does not become a list.
    std::size_t n = 0;
    while (n < s.size() && n < 3 && s[n] >= '0' && s[n] <= '9') ++n;
    if (n > 0 && n + 1 < s.size() && (s[n] == '.' || s[n] == ')') && s[n + 1] == ' ') return n + 2;
    return 0;
  }

  static bool is_list_item(const ConvertedLine& line) {
    std::string_view s = line.bytes;
    std::size_t indent = s.find_first_not_of(' ');
    return indent != std::string_view::npos && list_marker_length(s.substr(indent)) > 0;
  }

  // Cuts a converted line into words and appends them to the paragraph. The first line alone
  // decides indentation and hang; the leading blanks of the lines after it are skipped like other
  // blanks.
  void add(const ConvertedLine& line, int source_line) {
    const std::string& s = line.bytes;
    std::size_t i = 0;
    if (words_.empty()) {
      first_source_line_ = source_line;
      while (i < s.size() && s[i] == ' ') ++i;
      // Capped at half the width, so that an indented line keeps room for words: with 60 columns
      // an indentation of 40 is laid out as 30. flush() needs this room to make progress with a
      // long word.
      indent_ = std::min<std::size_t>(i, kWidth / 2);
      std::size_t marker = list_marker_length(std::string_view(s).substr(i));
      // For "  - text" the indentation is 2 and the marker 2, so further lines begin at column 4,
      // under the text. Without a marker they begin at column 0, and only the first line is
      // indented.
      hang_ = marker > 0 ? std::min<std::size_t>(indent_ + marker, kWidth / 2) : 0;
    }
    const auto& links = line.links;
    std::size_t link = 0;
    while (i < s.size()) {
      i = s.find_first_not_of(' ', i);
      if (i == std::string::npos) break;
      std::size_t start = i;
      bool has_link = false;
      // A word runs to the next blank outside a link; a link is taken whole, blanks and all.
      for (;;) {
        while (link < links.size() && links[link].second <= i) ++link;
        // A link is jumped over in one step, blanks included, and the word goes on behind it. In
        // "see{>A B}." the plain part runs up to the link, the link is skipped whole and the full
        // stop joins on: one word, marked as holding a link.
        if (link < links.size() && links[link].first <= i) {
          has_link = true;
          i = links[link].second;
          continue;
        }
        std::size_t next_link = link < links.size() ? links[link].first : s.size();
        for (; i < next_link && s[i] != ' '; ++i) has_link = has_link || s[i] == '\x01';
        // Stopping exactly where a link begins, with bytes left, means the link touches the word
        // and belongs to it. Stopping at a blank or at the end of the line ends the word.
        if (i < s.size() && i == next_link) continue;
        break;
      }
      // Words are kept as offsets and not as views, because text_ may move in memory while it
      // grows.
      words_.push_back({text_.size(), i - start, has_link});
      text_.append(s, start, i - start);
    }
  }

  // Lays the words out in lines; a word with a link in it is never split.
  bool flush(LineFlow& flow, Converter& converter) {
    bool ok = true;
    std::string& line = line_;
    std::size_t indent = indent_;
    std::size_t on_line = 0;
    auto start_line = [&] {
      line.assign(indent, ' ');
      on_line = 0;
    };
    auto emit = [&] {
      flow.place_content(line);
      // From the second line on the hang replaces the first line's indentation.
      indent = hang_;
      start_line();
    };
    start_line();
    for (const Word& word : words_) {
      std::string_view w = std::string_view(text_).substr(word.at, word.size);
      while (!w.empty()) {
        // Until a word is on the line it holds just the indentation, and the first word follows
        // that without a separating blank.
        std::size_t need = line.size() + (on_line > 0 ? 1 : 0) + w.size();
        if (need <= kWidth) {
          if (on_line > 0) line.push_back(' ');
          line.append(w);
          ++on_line;
          break;
        }
        // The line is put out and the same word tried again on the fresh one, where it either fits
        // or is handled as too long.
        if (on_line > 0) {
          emit();
          continue;
        }
        // Alone on a fresh line and still too long.
        if (word.has_link) {
          if (w.size() > kWidth) {
            // Words do not remember which source line they came from, so the error names the line
            // where the paragraph began.
            ok = converter.fail(first_source_line_, "a link with the text joined to it takes " +
                                                        std::to_string(w.size()) +
                                                        " columns; a line holds 60");
          } else {
            // The word is too long behind the indentation but fits a whole line, so the
            // indentation is given up: with an indentation of 4, a link word of 58 columns starts
            // at column 0.
            line.assign(w);
            ++on_line;
          }
          break;
        }
        // Cuts off what fits and goes round again. A word of 130 bytes in a paragraph without
        // indentation or hang fills two lines of 60 and starts a third with 10. The indentation is
        // at most half the width, so take is never 0 and the loop ends.
        std::size_t take = kWidth - line.size();
        line.append(w.substr(0, take));
        w.remove_prefix(take);
        emit();
      }
    }
    // Without a word the line is mere indentation, as after a refused link word, and is not put
    // out.
    if (on_line > 0) flow.place_content(line);
    // Indentation and hang may keep their old values: add() sets both anew once there are no
    // words.
    words_.clear();
    text_.clear();
    return ok;
  }

 private:
  // A word of the paragraph: bytes of text_.
  struct Word {
    std::size_t at;
    std::size_t size;
    bool has_link;
  };
  std::vector<Word> words_;
  std::string text_;  // the words one after the other
  std::string line_;  // the line being filled
  std::size_t indent_ = 0;
  std::size_t hang_ = 0;
  int first_source_line_ = 0;
};

// The lines of a comment page or of a footnote.
class CommentFlow : public LineFlow {
 public:
  void place_content(std::string_view line) override {
    // The blank line is put in when content follows. Several blanks in a row thus shrink to one,
    // and blanks at the start or end of the comment vanish.
    if (pending_blank_ && !lines.empty()) lines.emplace_back();
    pending_blank_ = false;
    lines.emplace_back(line);
  }
  void place_blank() override { pending_blank_ = true; }
  // A line of a verbatim block: kept as it is, blank or not.
  void place_verbatim(std::string_view line) { lines.emplace_back(line); }
  std::vector<std::string> lines;

 private:
  bool pending_blank_ = false;
};

}  // namespace

// Holds the whole state of one parse. It is itself the LineFlow for the text of the pages;
// comments and footnotes are collected in a CommentFlow instead, with a paragraph of their own,
// and reach the book when their page is known.
class Parser : public LineFlow {
 public:
  Parser(std::string file, std::filesystem::path base_dir, const ParseOptions& options,
         Diagnostics& diagnostics, PageSink& pages)
      : file_(std::move(file)),
        base_dir_(std::move(base_dir)),
        diagnostics_(diagnostics),
        pages_(pages),
        converter_(diagnostics, file_, options.replace_unknown, false),
        companions_(diagnostics, file_, options.replace_unknown) {}

  void line(std::string_view raw, int number) {
    // Set before anything else, because error() reports this line, and paragraphs, targets and
    // blocks remember it as where they began.
    line_ = number;
    // The source file is opened in binary mode, so the "\r" of a CR LF line end is still here.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (number == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    if (!raw.empty() && raw.front() == '@') {
      if (raw.substr(0, 2) == "@@") {
        raw.remove_prefix(1);  // "@@" gives a text line beginning with "@"
      } else if (raw.substr(0, 2) == "@#") {
        // Remarks are taken out before the open block is looked at. They vanish inside verbatim,
        // comment and figure blocks too, leaving no blank line behind.
        return;  // remark
      } else {
        directive(raw);
        return;
      }
    }
    switch (block_) {
      case Block::verbatim:
        verbatim_line(raw);
        break;
      case Block::comment:
      case Block::footnote:
        if (block_verbatim_)
          block_verbatim_line(raw);
        else
          text_line(raw, comment_paragraph_, *comment_flow_);
        break;
      case Block::companion:
        companions_.line(raw, line_);
        break;
      case Block::none:
        // No page can take text yet. Blank lines may separate the header directives.
        if (!in_chapter()) {
          if (!trim_space(raw).empty()) error("text before the first @chapter");
          return;
        }
        text_line(raw, paragraph_, *this);
        break;
    }
  }

  // The order matters. An open block is closed first, so that its comment or footnote still finds
  // a page in end_chapter(); that call places the last paragraph and hands on the last page. The
  // checks after it need the complete list of chapters and headers. The book is moved out at the
  // end, so the parser is finished after this.
  BookSource finish() {
    if (block_ != Block::none && block_ != Block::companion)
      error_at(block_line_, "@" + block_name() + " is not closed with @end");
    end_block();
    companions_.finish(book_);
    end_chapter();
    check_stored_codes();
    if (book_.file_name.empty()) error_at(0, "no @book line names the book file");
    if (book_.title.empty()) error_at(0, "no @title line gives the book title");
    if (book_.chapters.empty()) error_at(0, "the book has no @chapter");
    if (stub_line_ > 0 && !book_.file_name.empty() && book_.file_name.rfind("READ", 0) != 0)
      error_at(stub_line_, "@stub is only for READxxxx.EXE books");
    if (date_line_ > 0 && title_line_given_)
      error_at(date_line_, "@date is for books without @titleline (put the date at its end)");
    if (!title_line_given_) {
      std::string line = "ZEB(c) " + book_.title;
      if (!date_.empty()) {
        // The date stands at the very end of the title line. With 54 columns and a date of 4, room
        // is 50: a longer line is cut to 49 and then padded to 50, so at least one blank precedes
        // the date. header_date() accepts four characters only, which keeps the subtraction in
        // range.
        std::size_t room = records::TrailerRecord::title_line_size - date_.size();
        if (line.size() + 1 > room) line.resize(room - 1);
        line.resize(room, ' ');
        line += date_;
      }
      book_.title_line = line.substr(0, records::TrailerRecord::title_line_size);
    }
    return std::move(book_);
  }

  // A probe compiles page after page as the first of its chapter. This ends that chapter: what
  // the page binds is in book() then.
  void finish_page() {
    if (block_ != Block::none)
      error_at(block_line_, "@" + block_name() + " is not closed with @end");
    end_block();
    end_chapter();
  }

  // Begins the chapter afresh after finish_page(), without pages.
  void restart_chapter() {
    // Targets, names and numbers go, so that the next page may declare the same ones again without
    // being told of a duplicate. The header and page_defaults_ stay: header directives given once
    // hold for all the pages probed later.
    book_.chapters.back().page_count = 0;
    book_.targets.clear();
    book_.comments.clear();
    book_.page_footnotes.clear();
    commented_pages_.clear();
    footnoted_pages_.clear();
    names_.clear();
    numbers_.clear();
    chapter_empty_ = false;
    empty_reported_ = false;
  }

  // The pages before the next one in the book, for a probe that compiles a page of a book as
  // the first of its own.
  void set_pages_before(std::int64_t pages) { pages_in_book_ = pages; }

  // What the source gave so far: a probe reads what a page's source bound to it.
  const BookSource& book() const { return book_; }

  // LineFlow: lines of the book's pages.
  void place_content(std::string_view line) override {
    if (chapter_empty_) {
      // Told once for a chapter; further lines of it are dropped in silence.
      if (!empty_reported_) error("text in a chapter given @empty");
      empty_reported_ = true;
      return;
    }
    if (pending_blank_) {
      pending_blank_ = false;
      if (page_open_ && lines_on_page_ > 0 && lines_on_page_ < kLines) put_line({});
    }
    put_line(line);
    // Must follow put_line(), which may begin a new page: only now is it settled on which page and
    // line the pending things belong.
    bind_pending();
  }
  void place_blank() override { pending_blank_ = true; }

 private:
  enum class Block { none, verbatim, comment, footnote, companion };

  static constexpr const char* kFirstVersion =
      "the book's first page must keep data version 2 (bytes 0 to 3 of its record)";
  static bool version_changed(const records::PageBuffer& page) {
    return records::ConstPageRecord(page).data_version() != records::expected_data_version;
  }

  // The name of the block open in the text (a figure or chart block names itself).
  std::string block_name() const {
    return block_ == Block::verbatim  ? "verbatim"
           : block_ == Block::comment ? "comment"
                                      : "footnote";
  }

  void error(std::string message) { error_at(line_, std::move(message)); }
  void error_at(int line, std::string message) {
    diagnostics_.error(file_, line, std::move(message));
  }

  bool in_chapter() const { return !book_.chapters.empty(); }

  // Converts a source line with its inline link forms.
  bool convert(std::string_view utf8, Converter::Tabs tabs, ConvertedLine& out) {
    // The caller's ConvertedLine is used again from line to line, so the remains of the last one
    // have to go.
    out.bytes.clear();
    out.links.clear();
    std::size_t pos = 0;
    while (pos <= utf8.size()) {
      std::size_t brace = utf8.find('{', pos);
      std::string_view plain =
          utf8.substr(pos, brace == std::string_view::npos ? std::string_view::npos : brace - pos);
      // converter_ refuses characters that stand for flag bytes, so in page text these bytes come
      // from link_form() alone. Tab stops are counted over the whole converted line, the bytes of
      // its links included.
      if (!converter_.append(plain, line_, tabs, out.bytes)) return false;
      if (brace == std::string_view::npos) break;
      if (brace + 1 < utf8.size() && utf8[brace + 1] == '{') {
        // "{{" stands for one brace, so "a{{b" becomes "a{b". A closing brace outside a form is
        // plain text and needs no doubling.
        out.bytes.push_back('{');
        pos = brace + 2;
        continue;
      }
      std::size_t close = utf8.find('}', brace + 1);
      if (close == std::string_view::npos) {
        error("\"{\" without a closing \"}\" (write {{ for a brace)");
        return false;
      }
      if (!link_form(utf8.substr(brace + 1, close - brace - 1), out)) return false;
      pos = close + 1;
    }
    return true;
  }

  bool link_form(std::string_view form, ConvertedLine& out) {
    // Writes a form as flag byte, content and closing "]": {>Intro} gives 0x15 and "Intro]", {#12}
    // gives 0x03 and "12]", {F:MAP} gives 0x04 and "FMAP]". On failure part of this may already be
    // in out; convert() then fails as well and its callers drop the line.
    std::size_t begin = out.bytes.size();
    auto name_part = [&](std::string_view name, bool blanks_allowed) {
      name = trim_space(name);
      if (name.empty()) {
        error("{" + std::string(form) + "}: the link has no name");
        return false;
      }
      // "]" is the byte that closes a link in the record, so a name holding it would end too
      // early.
      if (name.find(']') != std::string_view::npos) {
        error("{" + std::string(form) + "}: a link name cannot hold \"]\"");
        return false;
      }
      if (!blanks_allowed && name.find_first_of(" \t") != std::string_view::npos) {
        error("{" + std::string(form) + "}: this link names a file and cannot hold blanks");
        return false;
      }
      return converter_.append(name, line_, Converter::Tabs::blank, out.bytes);
    };
    if (form == "!") {
      // Just the flag, without a name, a "]" or a span. Paragraph::add() looks for this byte
      // itself to keep the word whole.
      out.bytes.push_back('\x01');
      return true;
    }
    if (!form.empty() && form[0] == '&') {
      // A character by its code, for what no other form holds; kept whole like a link.
      std::string_view number = trim_space(form.substr(1));
      // The tests run from left to right: digits first, then the length, and std::stoi last, on a
      // string it can take without throwing.
      if (!all_digits(number) || number.size() > 3 || std::stoi(std::string(number)) > 255) {
        error("{" + std::string(form) + "}: a character code is a number from 0 to 255");
        return false;
      }
      out.bytes.push_back(static_cast<char>(std::stoi(std::string(number))));
      out.links.emplace_back(begin, out.bytes.size());
      return true;
    }
    if (!form.empty() && form[0] == '>') {
      out.bytes.push_back('\x15');
      if (!name_part(form.substr(1), true)) return false;
    } else if (!form.empty() && form[0] == '#') {
      std::string_view number = trim_space(form.substr(1));
      // At most six digits reach std::stol, so it cannot overflow; the limit itself is then
      // checked on the value.
      if (!all_digits(number) || number.size() > 6 || std::stol(std::string(number)) == 0 ||
          std::stol(std::string(number)) > kMaxTargetNumber) {
        error("{" + std::string(form) + "}: a numbered link needs a number from 1 to " +
              std::to_string(kMaxTargetNumber) + ", as a numbered target has");
        return false;
      }
      out.bytes.push_back('\x03');
      out.bytes.append(number);
      out.bytes.push_back(']');
      out.links.emplace_back(begin, out.bytes.size());
      return true;
    } else if (form.size() >= 2 && form[1] == ':' &&
               std::string_view("FfPpVv").find(form[0]) != std::string_view::npos) {
      // Clears the bit that tells lower from upper case in ASCII: "f" (0x66) becomes "F" (0x46).
      char type = static_cast<char>(form[0] & ~0x20);
      out.bytes.push_back('\x04');
      out.bytes.push_back(type);
      std::size_t name_at = out.bytes.size();
      if (!name_part(form.substr(2), type == 'V')) return false;
      // The type letter is the first character of the file's name, so {F:MAP} is checked as
      // "FMAP". {V:name} is not checked as a file name and may hold blanks.
      if (type != 'V' && !os::is_dos_name(std::string(1, type) + out.bytes.substr(name_at))) {
        error("{" + std::string(form) + "}: " + std::string(1, type) + out.bytes.substr(name_at) +
              " is not a valid short file name");
        return false;
      }
    } else {
      error("unknown link form {" + std::string(form) +
            "}: write {>name}, {#number}, {F:name}, {P:name}, {V:name}, {!} or {&code}");
      return false;
    }
    out.bytes.push_back(']');
    out.links.emplace_back(begin, out.bytes.size());
    return true;
  }

  // Plain text of a directive argument: no link forms, tabs as blanks.
  bool plain(std::string_view utf8, std::string& out) {
    // Braces are ordinary characters here; arguments that may hold link forms go through field().
    out.clear();
    return converter_.append(utf8, line_, Converter::Tabs::blank, out);
  }

  void text_line(std::string_view raw, Paragraph& paragraph, LineFlow& flow) {
    if (trim_space(raw).empty()) {
      // The paragraph's lines go out before the blank is noted, otherwise the blank would come
      // before them.
      paragraph.flush(flow, converter_);
      flow.place_blank();
      return;
    }
    // The problem has been reported; the line is left out and the paragraph goes on with the next
    // one.
    if (!convert(raw, Converter::Tabs::blank, converted_)) return;
    if (!paragraph.empty() && Paragraph::is_list_item(converted_))
      paragraph.flush(flow, converter_);
    paragraph.add(converted_, line_);
  }

  void verbatim_line(std::string_view raw) {
    if (!convert(raw, Converter::Tabs::expand, converted_)) return;
    // Trailing blanks are cut before the width is measured, so that blanks nobody sees do not make
    // a line too long.
    std::string& bytes = converted_.bytes;
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    if (bytes.size() > kWidth) {
      error("verbatim line is " + std::to_string(bytes.size()) + " columns long; a line holds 60");
      return;
    }
    // An empty verbatim line goes this way too and takes up a line of the page, unlike a blank
    // line in running text.
    place_content(bytes);
  }

  // A line of a comment's or footnote's verbatim block.
  void block_verbatim_line(std::string_view raw) {
    if (!convert(raw, Converter::Tabs::expand, converted_)) return;
    std::string& bytes = converted_.bytes;
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    if (bytes.size() > kWidth)
      return error("verbatim line is " + std::to_string(bytes.size()) +
                   " columns long; a line holds 60");
    comment_flow_->place_verbatim(bytes);
  }

  void flush_paragraph() { paragraph_.flush(*this, converter_); }

  // -------------------------------------------------------------------------------------------
  // Pages

  // The chapter's next page becomes the one in hand; the one before goes to the sink.
  void new_page() {
    // The old page has to leave before the count rises, because hand_on_page() tells the book's
    // first page by pages_in_book_ being 1.
    hand_on_page();
    ++pages_in_book_;
    // A page starts as a copy of what the header's page directives set. Its own directives are
    // applied on top when its first line is bound, the running number being written before them.
    page_ = page_defaults_.page;
    if (page_defaults_.number_position)
      records::PageRecord(page_).set_number_field(static_cast<float>(pages_in_book_));
    page_in_hand_ = true;
    ++book_.chapters.back().page_count;
  }

  void hand_on_page() {
    if (!page_in_hand_) return;
    // A header directive that changes every page's data version was told at its own line.
    if (pages_in_book_ == 1 && version_changed(page_) && !version_changed(page_defaults_.page))
      error(kFirstVersion);
    // The sink hears of a chapter before it gets a page of it. From the second page on this call
    // does nothing.
    announce_chapter();
    pages_.add_page(page_);
    page_in_hand_ = false;
  }

  // The sink learns of a chapter when its record is complete: at its first page, or at its end.
  void announce_chapter() {
    if (chapter_announced_) return;
    // From here on the chapter's record is closed: chapter_directive() refuses @chaptertag and
    // @chapterbytes once this is set.
    chapter_announced_ = true;
    pages_.begin_chapter(book_, book_.chapters.back());
  }

  void put_line(std::string_view line) {
    // A page begins when a line needs it, not when the one before is full. A chapter whose text
    // ends on the last line of a page therefore gets no empty page after it.
    if (!page_open_ || lines_on_page_ == kLines) {
      new_page();
      page_open_ = true;
      lines_on_page_ = 0;
    }
    ++lines_on_page_;
    // Lines in the record count from 1, and lines_on_page_ has just been raised to the number of
    // this one.
    records::PageRecord(page_).set_line(lines_on_page_, line);
  }

  std::int32_t chapter_position() const {
    // Positions count from 0, here and in page_position(), so the first chapter is 0.
    return static_cast<std::int32_t>(book_.chapters.size()) - 1;
  }
  std::int32_t page_position() const { return book_.chapters.back().page_count - 1; }

  void bind_pending() {
    for (SourceTarget& target : pending_targets_) {
      target.chapter = chapter_position();
      target.page = page_position();
      // The line just placed, counted from 1. Several @target directives in a row all end up on
      // this same line.
      target.line = lines_on_page_;
      book_.targets.push_back(std::move(target));
    }
    pending_targets_.clear();
    bind_page_things();
  }

  // A pending page tag and comment belong to the page that holds the next line.
  void bind_page_things() {
    // Reached with no page only at the end of an @empty chapter. What was waiting is reported and
    // then dropped, or it would slip into the next chapter.
    if (!page_in_hand_) {
      if (pending_tag_) error("@tag in a chapter without pages");
      if (pending_comment_)
        error_at(pending_comment_->source_line, "@comment in a chapter without pages");
      if (pending_footnote_)
        error_at(pending_footnote_->source_line, "@footnote in a chapter without pages");
      if (!pending_fields_.empty()) error("a page directive in a chapter without pages");
      pending_tag_.reset();
      pending_comment_.reset();
      pending_footnote_.reset();
      pending_fields_ = PageFields{};
      return;
    }
    // Runs again from end_chapter(), so a tag, comment or page field given after the last line
    // goes to the chapter's last page. Targets differ: they need a line after them.
    if (pending_tag_) {
      records::PageRecord(page_).set_page_tag(*pending_tag_);
      pending_tag_.reset();
    }
    pending_fields_.apply(page_, pages_in_book_);
    pending_fields_ = PageFields{};
    bind_footnote();
    if (pending_comment_) {
      SourceComment& comment = *pending_comment_;
      comment.chapter = chapter_position();
      comment.page = page_position();
      auto key = std::make_pair(comment.chapter, comment.page);
      // insert() says false when the page is in the set already. The first comment of a page stays
      // and the second is reported.
      if (!commented_pages_.insert(key).second)
        error_at(comment.source_line, "this page already has a comment");
      else
        book_.comments.push_back(std::move(comment));
      pending_comment_.reset();
    }
  }

  // Places the last paragraph, binds what still waits while the last page is in hand, and only
  // then hands that page on. Before the first chapter there is nothing to do, so chapter() can
  // call this without a check.
  void end_chapter() {
    if (!in_chapter()) return;
    flush_paragraph();
    pending_blank_ = false;
    // A chapter without text still gets one empty page; @empty is the way to have none.
    if (book_.chapters.back().page_count == 0 && !chapter_empty_) new_page();
    bind_page_things();
    hand_on_page();
    // For an @empty chapter no page has announced it, so the sink is told here. Otherwise this
    // does nothing.
    announce_chapter();
    for (const SourceTarget& target : pending_targets_)
      error_at(target.source_line, "@target has no line after it in its chapter");
    pending_targets_.clear();
    page_open_ = false;
    lines_on_page_ = 0;
  }

  // -------------------------------------------------------------------------------------------
  // Directives

  void directive(std::string_view raw) {
    std::string_view body = raw.substr(1);
    std::size_t space = body.find_first_of(" \t");
    std::string_view name = body.substr(0, space);
    std::string_view arg =
        space == std::string_view::npos ? std::string_view{} : trim_space(body.substr(space));

    // A figure or chart block takes its directives itself, its closing @end included; open() tells
    // afterwards whether that was the one that closed it.
    if (block_ == Block::companion) {
      companions_.directive(name, arg, line_);
      if (!companions_.open()) block_ = Block::none;
      return;
    }
    if (block_ != Block::none) {
      if (name == "end" && arg.empty())
        end_block();
      else
        error("@" + std::string(name) + " inside @" + block_name() +
              " (close it with @end; write @@ for a line beginning with @)");
      return;
    }
    if (CompanionBlocks::begins_block(name)) {
      // Ends the paragraph in front of the block, so that text after the block does not run on in
      // it.
      if (in_chapter()) flush_paragraph();
      companions_.begin(name, arg, line_);
      block_ = Block::companion;
      return;
    }
    // These are valid on both sides of the first @chapter, with a different effect, so they are
    // sorted out before the chapter check below.
    if (name == "pagenumber" || name == "pagechart" || name == "pagebytes")
      return page_directive(name, arg);
    if (name == "book") return header_book(arg);
    if (name == "title") return header_title(arg);
    if (name == "titleline") return header_title_line(arg);
    if (name == "date") return header_date(arg);
    if (name == "stub") return header_stub(arg);
    if (name == "footnotes") {
      if (!header_allowed("footnotes")) return;
      book_.footnotes = true;
      return no_argument(name, arg);
    }
    if (name == "chaptercodes") return header_chapter_codes(arg);
    if (name == "reserved") return header_reserved(arg);
    if (name == "comments") {
      if (!header_allowed("comments")) return;
      book_.comment_file = true;
      return no_argument(name, arg);
    }
    if (name == "chapter") return chapter(arg);
    if (name == "end") return error("@end without @verbatim, @comment or @footnote");
    if (name == "cell") return error("@cell belongs inside @chart ... @end");

    if (!in_chapter())
      return error("@" + std::string(name) + " before the first @chapter" +
                   (known_directive(name) ? "" : " (and no such directive)"));
    // The directives from here on end the running paragraph. Its lines must be on their pages
    // before a target or tag is noted, or that would be bound to text standing in front of it.
    flush_paragraph();
    if (name == "empty") {
      no_argument(name, arg);
      if (book_.chapters.back().page_count > 0)
        return error("@empty comes right after @chapter, before any text of the chapter");
      chapter_empty_ = true;
    } else if (name == "page") {
      no_argument(name, arg);
      pending_blank_ = false;
      // Closes the page without beginning another; the next line does that. On a page without
      // lines nothing happens, so two @page in a row leave no empty page.
      if (page_open_ && lines_on_page_ > 0) page_open_ = false;
    } else if (name == "tag") {
      std::string tag;
      if (!plain(arg, tag)) return;
      if (tag.size() > records::PageRecord::page_tag_size)
        return error("page tag \"" + std::string(arg) + "\" is longer than 12 characters");
      // Waits for the next line, which decides the page. A second @tag before that line replaces
      // this one.
      pending_tag_ = tag;
    } else if (name == "verbatim") {
      no_argument(name, arg);
      block_ = Block::verbatim;
      block_line_ = line_;
    } else if (name == "target") {
      target(arg);
    } else if (name == "comment") {
      begin_comment(arg);
    } else if (name == "footnote") {
      begin_footnote(arg);
    } else if (name == "chaptertag" || name == "chapterbytes") {
      chapter_directive(name, arg);
    } else {
      error("unknown directive @" + std::string(name));
    }
  }

  static bool known_directive(std::string_view name) {
    // Serves only the wording of the error for a directive before the first @chapter. A new
    // directive in directive() needs its name here, or that message will deny that it exists.
    static constexpr std::array<std::string_view, 23> names = {
        "book",     "title",        "titleline",    "date",       "stub",      "footnotes",
        "comments", "chaptercodes", "reserved",     "pagenumber", "pagechart", "pagebytes",
        "chapter",  "chaptertag",   "chapterbytes", "page",       "tag",       "verbatim",
        "end",      "target",       "comment",      "footnote",   "empty"};
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  void no_argument(std::string_view name, std::string_view arg) {
    if (!arg.empty()) error("@" + std::string(name) + " takes no argument");
  }

  bool header_allowed(const std::string& name) {
    if (in_chapter()) {
      error("@" + name + " must come before the first @chapter");
      return false;
    }
    // The name is noted before the argument is looked at, so a repeated directive is refused even
    // when the first one was faulty.
    if (!seen_headers_.insert(name).second) {
      error("@" + name + " is given twice");
      return false;
    }
    return true;
  }

  void header_book(std::string_view arg) {
    if (!header_allowed("book")) return;
    std::string name = text::upper(std::string(arg));
    if (!is_book_file_name(name))
      return error("book file name \"" + std::string(arg) +
                   "\" is not DATA.xxx or READxxxx.EXE (and not READER.EXE)");
    // Stored even when refused, so that finish() does not add a complaint that no @book was given.
    book_.file_name = name;
  }

  void header_title(std::string_view arg) {
    if (!header_allowed("title")) return;
    std::string title;
    if (!plain(arg, title)) return;
    if (title.empty()) return error("@title needs the book title");
    // Measured after conversion, where a character is one byte; in UTF-8 an accented title would
    // count as longer than it is.
    if (title.size() > records::TrailerRecord::book_title_size)
      return error("the book title is " + std::to_string(title.size()) +
                   " characters long; at most 46 fit");
    book_.title = title;
  }

  void header_title_line(std::string_view arg) {
    if (!header_allowed("titleline")) return;
    std::string line;
    if (!plain(arg, line)) return;
    if (line.substr(0, 6) != records::TrailerRecord::marker)
      return error("the title line must begin with ZEB(c)");
    if (line.size() > records::TrailerRecord::title_line_size)
      return error("the title line is " + std::to_string(line.size()) +
                   " characters long; at most 54 fit");
    book_.title_line = line;
    title_line_given_ = true;
  }

  void header_date(std::string_view arg) {
    if (!header_allowed("date")) return;
    std::string date;
    if (!plain(arg, date)) return;
    if (date.size() != 4 || date.find(' ') != std::string::npos)
      return error("@date needs four characters, such as 0526");
    date_ = date;
    // Whether @titleline is given as well is known at the end only, so finish() checks that and
    // reports this line.
    date_line_ = line_;
  }

  void header_stub(std::string_view arg) {
    if (!header_allowed("stub")) return;
    if (arg.empty()) return error("@stub needs a file name");
    // @book may come later in the header, so whether the book may have a stub is checked in
    // finish(), which uses this line for its message.
    stub_line_ = line_;
    InputProblem problem =
        read_input_file(base_dir_ / std::string(arg), max_stub_bytes, book_.leading_bytes);
    if (problem)
      error("the stub file " + std::string(arg) + " " +
            problem.text("64 MB (" + std::to_string(max_stub_bytes) + " bytes)"));
  }

  void chapter(std::string_view arg) {
    // Comes first, because the last page and what waits for it belong to book_.chapters.back(),
    // which must still be the old chapter.
    end_chapter();
    std::size_t space = arg.find_first_of(" \t");
    std::string_view key = arg.substr(0, space);
    std::string_view title_text =
        space == std::string_view::npos ? std::string_view{} : trim_space(arg.substr(space));
    SourceChapter chapter;
    if (!plain(title_text, chapter.title)) chapter.title.clear();
    if (chapter.title.size() > records::ChapterRecord::chapter_title_size)
      error("the chapter title is " + std::to_string(chapter.title.size()) +
            " characters long; at most 54 fit");
    // Coded chapters come first, then numbered ones, and AP last. A faulty heading is reported but
    // its chapter is added all the same, so that the text after it has a place and does not raise
    // errors of its own.
    if (key.empty()) {
      error("@chapter needs a code (such as IN) or a number, then the title");
    } else if (seen_appendix_) {
      error("no chapter may follow the AP chapter: it comes last in the chapter list");
    } else if (key == "#" || all_digits(key)) {
      std::int32_t expected = numbered_count_ + 1;
      // "#" takes the next number, while a typed number must equal it: after two numbered chapters
      // both "#" and "3" are right. The length is tested first to keep std::stol in range.
      if (key != "#" && (key.size() > 6 || std::stol(std::string(key)) != expected))
        error("chapter number " + std::string(key) + " out of order; the next is " +
              std::to_string(expected));
      chapter.number = ++numbered_count_;
    } else {
      std::string code;
      // Stands in for a code that cannot be converted, so that the checks below have two
      // characters to work with.
      if (!plain(key, code)) code = "??";
      if (code.size() != 2) {
        error("chapter code \"" + std::string(key) + "\" must be two characters");
      } else if (codes_.size() >= kMaxCodes) {
        error("too many chapter codes: a book has at most 32");
      } else if (!codes_.insert(code).second) {
        error("chapter code " + code + " is used twice");
      } else if (code != "AP" && numbered_count_ > 0) {
        error("coded chapter " + code + " after numbered chapters: coded chapters come first");
      }
      if (code == "AP") seen_appendix_ = true;
      chapter.code = code.size() == 2 ? code : "??";
    }
    book_.chapters.push_back(std::move(chapter));
    chapter_announced_ = false;
    page_open_ = false;
    lines_on_page_ = 0;
    chapter_tag_given_ = false;
    chapter_empty_ = false;
    empty_reported_ = false;
  }

  void target(std::string_view arg) {
    SourceTarget target;
    target.source_line = line_;
    if (arg.empty()) return error("@target needs a name or a number");
    // "@target >NAME" names a target whatever NAME looks like (1984, >), as {>NAME} links to it.
    const bool named = arg.front() == '>';
    if (named) {
      arg = trim_space(arg.substr(1));
      if (arg.empty()) return error("@target > needs a name");
    }
    if (!named && all_digits(arg)) {
      // A number of more than six digits is not parsed but replaced by one just over the limit, so
      // the range check below refuses it and std::stol cannot overflow.
      long number = arg.size() > 6 ? kMaxTargetNumber + 1 : std::stol(std::string(arg));
      if (number < 1 || number > kMaxTargetNumber)
        return error("a numbered target is 1 to " + std::to_string(kMaxTargetNumber));
      target.number = static_cast<std::int32_t>(number);
      if (!numbers_.insert(target.number).second)
        return error("target " + std::string(arg) + " is declared twice");
    } else {
      if (!plain(arg, target.name)) return;
      if (target.name.size() > records::LocationRecord::name_size)
        return error("a target name holds at most 64 characters");
      if (target.name.find(']') != std::string::npos)
        return error("a target name cannot hold \"]\"");
      // Names are compared in upper case: "Map" and "MAP" are the same target. The name itself is
      // kept as written.
      if (!names_.insert(text::upper(target.name)).second)
        return error("target " + std::string(arg) + " is declared twice");
    }
    // Chapter, page and line are still open; bind_pending() fills them in when the next line is
    // placed.
    pending_targets_.push_back(std::move(target));
  }

  // A text field's bytes (@pagechart, @chaptertag, @reserved): characters and the character
  // forms, at most `size` bytes.
  bool field(std::string_view arg, std::size_t size, const char* what, std::string& out) {
    // Goes through convert() and so overwrites converted_. The size is that of the bytes made:
    // {&65} counts as 1, not 5. On failure out is left as it was.
    if (!convert(arg, Converter::Tabs::blank, converted_)) return false;
    if (converted_.bytes.size() > size) {
      error(std::string(what) + " holds at most " + std::to_string(size) + " characters");
      return false;
    }
    out = converted_.bytes;
    return true;
  }

  // @pagenumber, @pagechart, @pagebytes: in the header for every page, in a chapter for the
  // page that holds the next line.
  void page_directive(std::string_view name, std::string_view arg) {
    const bool header = !in_chapter();
    // @pagebytes may be repeated in the header, each one adding another run, so it skips the check
    // that refuses a second directive of the same name.
    if (header && name != "pagebytes" && !header_allowed(std::string(name))) return;
    if (!header) flush_paragraph();
    PageFields fields;
    std::string problem;
    if (name == "pagenumber") {
      PageNumber number;
      if (!parse_page_number(arg, number, problem)) return error(problem);
      fields.number = number;
    } else if (name == "pagechart") {
      std::string chart;
      if (!field(arg, chart_field_size, "a chart field", chart)) return;
      fields.chart = chart;
    } else {
      ByteRun run;
      if (!parse_byte_run(arg, run, problem) || !run_fits(run, page_byte_ranges, problem))
        return error("@pagebytes: " + problem);
      fields.bytes.push_back(std::move(run));
    }
    if (header) {
      // new_page() copies these defaults into the pages it begins.
      page_defaults_.set(fields);
      if (version_changed(page_defaults_.page)) error(kFirstVersion);
      return;
    }
    // A number or chart can be given once for a page, while byte runs add up in the order they are
    // given.
    if ((fields.number && pending_fields_.number) || (fields.chart && pending_fields_.chart))
      return error("@" + std::string(name) + " is given twice for the same page");
    if (fields.number) pending_fields_.number = fields.number;
    if (fields.chart) pending_fields_.chart = fields.chart;
    for (ByteRun& run : fields.bytes) pending_fields_.bytes.push_back(std::move(run));
  }

  // @chaptertag, @chapterbytes: the chapter record's bytes beside its title, given before the
  // chapter's text.
  void chapter_directive(std::string_view name, std::string_view arg) {
    SourceChapter& chapter = book_.chapters.back();
    // The first line of text makes the first page and raises page_count, even though the sink
    // hears of the chapter later.
    if (chapter.page_count > 0 || chapter_announced_)
      return error("@" + std::string(name) +
                   " comes right after @chapter, before any text of the chapter");
    if (name == "chaptertag") {
      if (chapter_tag_given_) return error("@chaptertag is given twice for the chapter");
      chapter_tag_given_ = true;
      field(arg, records::ChapterRecord::tag12_size, "a chapter tag", chapter.fields.tag12);
      return;
    }
    ByteRun run;
    std::string problem;
    if (!parse_byte_run(arg, run, problem) || !run_fits(run, chapter_byte_ranges, problem))
      return error("@chapterbytes: " + problem);
    chapter.fields.bytes.push_back(std::move(run));
  }

  void header_chapter_codes(std::string_view arg) {
    if (!header_allowed("chaptercodes")) return;
    std::string codes;
    if (!plain(arg, codes)) return;
    if (codes.empty() || codes.size() > records::TrailerRecord::chapter_codes_size)
      return error("@chaptercodes needs the chapter codes, at most 32 of them");
    book_.stored_chapter_codes = codes;
    codes_line_ = line_;
  }

  // The codes @chaptercodes stores are those of the chapters, in an order that gives the same
  // chapter list.
  void check_stored_codes() {
    // 0 means that no @chaptercodes was given.
    if (codes_line_ == 0) return;
    std::string natural;
    for (const SourceChapter& chapter : book_.chapters) natural += chapter.code;
    const std::string& stored = book_.stored_chapter_codes;
    std::vector<std::string> given = records::split_chapter_codes(stored);
    std::vector<std::string> own = records::split_chapter_codes(natural);
    // Sorting leaves the order out of the first comparison: with chapters IN and AP, "APIN" holds
    // the same codes as "INAP". The second comparison then asks whether the stored order still
    // gives the same list of chapters.
    std::sort(given.begin(), given.end());
    std::sort(own.begin(), own.end());
    auto count = static_cast<std::int32_t>(book_.chapters.size());
    if (given != own ||
        records::chapter_list_labels(stored, count) != records::chapter_list_labels(natural, count))
      error_at(codes_line_, "@chaptercodes must hold the codes of the chapters (" + natural +
                                ") in an order that gives the same chapter list");
  }

  void header_reserved(std::string_view arg) {
    if (!header_allowed("reserved")) return;
    field(arg, records::TrailerRecord::reserved_text_size, "the reserved text",
          book_.reserved_text);
  }

  // A last word "verbatim" of a block's argument: the block's lines are kept as typed.
  static bool take_verbatim(std::string_view& arg) {
    constexpr std::string_view word = "verbatim";
    if (arg.size() < word.size() || arg.substr(arg.size() - word.size()) != word) return false;
    // The word must stand alone: "2.5 verbatim" leaves "2.5" in arg, "verbatim" leaves nothing,
    // and "nonverbatim" is no match and leaves arg untouched.
    std::string_view before = arg.substr(0, arg.size() - word.size());
    if (!before.empty() && before.back() != ' ' && before.back() != '\t') return false;
    arg = trim_space(before);
    return true;
  }

  void start_block(Block block, bool verbatim) {
    // A fresh collector for each block. comment_paragraph_ needs no reset, as the end of the block
    // before flushed it.
    comment_flow_ = std::make_unique<CommentFlow>();
    block_ = block;
    block_verbatim_ = verbatim;
    block_line_ = line_;
  }

  void end_block() {
    // A comment or footnote keeps its lines in its pending entry here and is bound to a page
    // later. Verbatim lines are on their pages already.
    if (block_ == Block::comment) end_comment();
    if (block_ == Block::footnote) end_footnote();
    block_ = Block::none;
  }

  void begin_footnote(std::string_view arg) {
    SourceFootnote note;
    note.source_line = line_;
    bool verbatim = take_verbatim(arg);
    std::string problem;
    if (!arg.empty() && !parse_single(arg, note.stamp, problem))
      error("@footnote " + std::string(arg) + ": the stamp: " + problem);
    // After the error the later block takes the place of the earlier one, so the lines that follow
    // go to the entry they were written for.
    if (pending_footnote_) error("two @footnote blocks for the same page");
    pending_footnote_ = std::move(note);
    start_block(Block::footnote, verbatim);
  }

  void end_footnote() {
    // Brings the last words into the lines before they are counted. In a verbatim block the
    // paragraph is empty and nothing happens.
    comment_paragraph_.flush(*comment_flow_, converter_);
    if (comment_flow_->lines.size() > 2)
      error_at(block_line_, "the footnote takes " + std::to_string(comment_flow_->lines.size()) +
                                " lines; a footnote holds 2");
    if (pending_footnote_) pending_footnote_->lines = std::move(comment_flow_->lines);
    comment_flow_.reset();
  }

  void bind_footnote() {
    if (!pending_footnote_) return;
    SourceFootnote& note = *pending_footnote_;
    note.chapter = chapter_position();
    note.page = page_position();
    if (!footnoted_pages_.insert({note.chapter, note.page}).second)
      error_at(note.source_line, "this page already has a footnote");
    else
      book_.page_footnotes.push_back(std::move(note));
    pending_footnote_.reset();
  }

  void begin_comment(std::string_view arg) {
    SourceComment comment;
    comment.source_line = line_;
    bool verbatim = take_verbatim(arg);
    if (arg.empty()) {
      // A comment without a number takes its place in the sequence, and comments with a number
      // count too: "@comment", "@comment 7", "@comment" give 1, 7 and 3.
      comment.number = static_cast<float>(++comment_count_);
    } else {
      std::string problem;
      if (!parse_comment_number(arg, comment.number, problem)) {
        error("@comment " + std::string(arg) + ": " + problem);
        comment.number = 1;
      }
      ++comment_count_;
    }
    if (pending_comment_) error("two @comment blocks for the same page");
    pending_comment_ = std::move(comment);
    start_block(Block::comment, verbatim);
  }

  void end_comment() {
    comment_paragraph_.flush(*comment_flow_, converter_);
    if (comment_flow_->lines.size() > static_cast<std::size_t>(kLines))
      error_at(block_line_, "the comment takes " + std::to_string(comment_flow_->lines.size()) +
                                " lines; a comment page holds 18");
    if (pending_comment_) pending_comment_->lines = std::move(comment_flow_->lines);
    comment_flow_.reset();
  }

  std::string file_;
  std::filesystem::path base_dir_;
  Diagnostics& diagnostics_;
  PageSink& pages_;
  Converter converter_;
  CompanionBlocks companions_;
  int line_ = 0;

  BookSource book_;
  std::set<std::string> seen_headers_;
  bool title_line_given_ = false;
  std::string date_;
  // Like date_line_ and codes_line_, this holds both whether the directive was given (0: no) and
  // the line to report.
  int stub_line_ = 0;
  int date_line_ = 0;

  std::set<std::string> codes_;
  std::int32_t numbered_count_ = 0;
  bool seen_appendix_ = false;
  // In upper case. Like numbers_ it spans all chapters, so a target is unique in the book.
  std::set<std::string> names_;
  std::set<std::int32_t> numbers_;

  Block block_ = Block::none;
  int block_line_ = 0;
  Paragraph paragraph_;
  Paragraph comment_paragraph_;
  std::unique_ptr<CommentFlow> comment_flow_;
  // Result of the latest convert(), overwritten by the next one; whoever needs the bytes longer
  // copies them out.
  ConvertedLine converted_;

  records::PageBuffer page_{};  // the chapter's last page, until the next one begins
  // True while page_ holds a page the sink has not been given. This differs from page_open_, which
  // says whether the next line may still go on it: after @page the page is in hand but no longer
  // open.
  bool page_in_hand_ = false;
  bool page_open_ = false;
  int lines_on_page_ = 0;
  bool chapter_empty_ = false;  // @empty: the chapter has no pages at all
  bool empty_reported_ = false;
  bool pending_blank_ = false;
  // The number of the page in hand, counted from 1 through all chapters; it fills the number field
  // when the header asks for one.
  std::int64_t pages_in_book_ = 0;
  std::vector<SourceTarget> pending_targets_;
  std::optional<std::string> pending_tag_;
  std::optional<SourceComment> pending_comment_;
  std::set<std::pair<std::int32_t, std::int32_t>> commented_pages_;
  std::optional<SourceFootnote> pending_footnote_;
  std::set<std::pair<std::int32_t, std::int32_t>> footnoted_pages_;
  bool block_verbatim_ = false;  // the comment's or footnote's lines are kept as typed
  PageDefaults page_defaults_;
  PageFields pending_fields_;
  // True at first, since there is no chapter to announce; chapter() clears it.
  bool chapter_announced_ = true;
  bool chapter_tag_given_ = false;
  int codes_line_ = 0;
  std::int32_t comment_count_ = 0;
};

SourceParser::SourceParser(std::string file_label, std::filesystem::path base_dir,
                           const ParseOptions& options, Diagnostics& diagnostics, PageSink& pages)
    : parser_(std::make_unique<Parser>(std::move(file_label), std::move(base_dir), options,
                                       diagnostics, pages)) {}

// Defined here, where Parser is a complete type, as std::unique_ptr needs that to destroy it.
SourceParser::~SourceParser() = default;

void SourceParser::line(std::string_view raw) {
  parser_->line(raw, ++number_);
}

void SourceParser::line(std::string_view raw, int number) {
  // A line given without a number afterwards counts on from this one.
  number_ = number;
  parser_->line(raw, number);
}

BookSource SourceParser::finish() {
  return parser_->finish();
}

// Keeps the first page and counts the others, which is enough for compile() to see whether a text
// fills exactly one page.
class PageProbe::Pages : public PageSink {
 public:
  void begin_chapter(const BookSource&, const SourceChapter&) override {}
  void add_page(const records::PageBuffer& page) override {
    if (count++ == 0) first = page;
  }
  int count = 0;
  records::PageBuffer first{};
};

// Parser keeps references to the diagnostics and the sink, so both have to exist before it is
// made. They live on the heap and keep their address.
PageProbe::PageProbe()
    : diagnostics_(std::make_unique<Diagnostics>()),
      pages_(std::make_unique<Pages>()),
      parser_(std::make_unique<Parser>("source", ".", ParseOptions{}, *diagnostics_, *pages_)) {}

PageProbe::~PageProbe() = default;

void PageProbe::start() {
  // The header and the chapter line may be given once: a second @book would be refused. Later
  // calls find the chapter open and return.
  if (started_) return;
  started_ = true;
  int number = 0;
  for (std::string_view line : {"@book DATA.TMP", "@title Probe", "@chapter 1 Probe"})
    parser_->line(line, ++number);
}

// Has to come before the first compile(), since header directives are refused once a chapter is
// open. It opens the chapter itself and sets started_, so start() adds nothing after it.
void PageProbe::page_defaults(std::string_view header_lines) {
  int number = 0;
  for (std::string_view line : {"@book DATA.TMP", "@title Probe"}) parser_->line(line, ++number);
  while (!header_lines.empty()) {
    std::size_t end = header_lines.find('\n');
    parser_->line(header_lines.substr(0, end), ++number);
    header_lines.remove_prefix(end == std::string_view::npos ? header_lines.size() : end + 1);
  }
  parser_->line("@chapter 1 Probe", ++number);
  started_ = true;
}

bool PageProbe::compile(std::string_view text, int first_line, records::PageBuffer& page) {
  ProbedPage probed;
  // Position 1 makes this the first page of a book, so the rule about that page's data version
  // applies. On failure page is left as it was.
  if (!compile(text, first_line, 1, probed)) return false;
  page = probed.page;
  return true;
}

bool PageProbe::compile(std::string_view text, int first_line, std::int64_t position,
                        ProbedPage& out) {
  start();
  // Errors of the page before must not count against this one.
  diagnostics_->clear();
  pages_->count = 0;
  // Positions count from 1: for position 5 the parser is told of 4 pages, and new_page() makes
  // this one the fifth.
  parser_->set_pages_before(position - 1);
  int number = first_line;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    parser_->line(text.substr(0, end), number++);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  parser_->finish_page();
  const BookSource& made = parser_->book();
  // Copied before restart_chapter() empties the lists. They are filled even when the call returns
  // false; out.page is set on success only.
  out.targets = made.targets;
  out.comments = made.comments;
  out.footnotes = made.page_footnotes;
  parser_->restart_chapter();
  // A text that runs on to a second page is refused, as is one in a chapter made @empty. An empty
  // text passes: it gives one empty page.
  if (diagnostics_->has_errors() || pages_->count != 1) return false;
  out.page = pages_->first;
  return true;
}

BookSource parse_source(std::istream& in, const std::string& file_label,
                        const std::filesystem::path& base_dir, const ParseOptions& options,
                        Diagnostics& diagnostics, PageSink& pages) {
  Parser parser(file_label, base_dir, options, diagnostics, pages);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) parser.line(line, ++number);
  // std::getline() stops in the same way at the end of the file and at a failed read. Without this
  // test a source cut short by a read error would pass as complete.
  if (in.bad()) diagnostics.error(file_label, 0, "read error");
  return parser.finish();
}

BookSource parse_source_file(const std::filesystem::path& path, const ParseOptions& options,
                             Diagnostics& diagnostics, PageSink& pages) {
  // A source may come through a pipe; a directory is refused rather than read as a read error.
  if (InputProblem problem = check_input_file(path);
      problem.kind == InputProblem::Kind::directory) {
    diagnostics.error(path.string(), 0, "the source " + problem.text());
    return {};
  }
  std::ifstream in;
  std::vector<char> buffer(1 << 20);
  // Set before open(), as a stream may ignore a buffer given to it once the file is open.
  in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  in.open(path, std::ios::binary);
  if (!in) {
    diagnostics.error(path.string(), 0, "cannot open the source file");
    return {};
  }
  return parse_source(in, path.string(), path.parent_path(), options, diagnostics, pages);
}

bool parse_comment_number(std::string_view text, float& number, std::string& problem) {
  const char* not_a_number =
      "a comment number is a finite decimal number other than 0, such as 7 or 2.5";
  // The form is checked first: from_chars would also take "nan", "inf" and hexadecimal digits.
  if (!is_decimal(text)) {
    problem = not_a_number;
    return false;
  }
  bool negative = text[0] == '-';
  // std::from_chars does not accept a leading "+", so the sign is taken off here and put back when
  // the value is stored.
  std::string_view s = text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
  const std::size_t exponent = s.find_first_of("eE");
  const bool negative_exponent = exponent != std::string_view::npos && s[exponent + 1] == '-';
  // In "0e5" the first digit other than 0 comes after the "e", so the number is 0; in "10e2" it
  // comes before. Without an exponent the position is npos: "0.0" finds no such digit and counts
  // as 0, "2.5" does not.
  bool zero = s.find_first_of("123456789") >= exponent;  // no digit but 0 before e
  if (zero) {
    problem = not_a_number;
    return false;
  }
  double value = 0;
  // For a value out of range from_chars leaves value alone, so the next step picks one by the sign
  // of the exponent: "1e400" becomes infinite and is refused as too large, "1e-400" becomes 0 and
  // is refused as too small.
  std::from_chars_result parsed = std::from_chars(s.data(), s.data() + s.size(), value);
  // Out of range is either way: beyond the doubles, or closer to 0 than the smallest one.
  if (parsed.ec == std::errc::result_out_of_range) value = negative_exponent ? 0.0 : HUGE_VAL;
  // Tested as a double, because converting a value beyond the range of float would be undefined.
  if (!std::isfinite(value) || value > static_cast<double>(FLT_MAX)) {
    problem = "the comment number is too large; it is stored as a single, at most 3.4E+38";
    return false;
  }
  auto stored = static_cast<float>(negative ? -value : value);
  // A number can be fine as a double and still vanish in a float: 1e-60 is stored as 0, which is
  // no valid comment number.
  if (stored == 0) {
    problem = "the comment number is too small; it would be stored as 0";
    return false;
  }
  number = stored;
  return true;
}

bool convert_text_line(std::string_view utf8, const std::string& file_label, int line,
                       bool replace_unknown, std::string& out, Diagnostics& diagnostics) {
  // Unlike in the book's text, characters that stand for link flag bytes are let through here. On
  // failure out holds the part converted before the problem.
  Converter converter(diagnostics, file_label, replace_unknown, true);
  out.clear();
  return converter.append(utf8, line, Converter::Tabs::expand, out);
}

}  // namespace bookc
