#pragma once
// The lines an importer makes, on their way into book source: lines of code page 850 text with
// the named links in them, the filling of a paragraph into such lines, the sorting of a text's
// lines into paragraphs and lines kept as they are, and the writer that hands them to the
// source parser as book source (verbatim blocks, link forms, escapes).
//
// A book line holds at most one named link: the reader follows, on a click anywhere in a line,
// the first named link of that line. The filling starts a new line before a second link, and a
// kept line gives the links after its first as plain text.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "source_parser.hpp"

namespace bookc {

// Columns of a book line.
inline constexpr std::size_t import_width = 60;
// The last column of a kept line cut in pieces: "»", the rest follows on the next line.
inline constexpr char continuation_mark = '\xAF';

// A line of code page 850 text; each link is a named link whose name is the text of its span.
// On the page a link takes two columns more than its name (its flag and "]").
struct MarkedLine {
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::string text;
  std::vector<Span> links;  // in order, not overlapping

  std::size_t columns() const { return text.size() + 2 * links.size(); }
  void clear() {
    text.clear();
    links.clear();
  }
  // Appends text, or a link to `name`.
  void append(std::string_view more) { text.append(more); }
  void append_link(std::string_view name);
};

// Fills the words of `paragraph` (blanks between words are runs of any length; a link with the
// text joined to it is one word) into lines of at most 60 columns: the first line indented by
// `first_indent`, the others by `indent`. A word longer than a line is cut, unless it holds a
// link: its link then becomes plain text first. Of two links in one word the second is plain
// text; a word with a link goes to a new line when the line has a link already.
using LineOut = std::function<void(const MarkedLine&)>;
void fill_paragraph(const MarkedLine& paragraph, std::size_t first_indent, std::size_t indent,
                    const LineOut& out);

// Cuts a line longer than 60 columns into pieces: each but the last holds up to 59 columns, up
// to its last blank where it has one after some text, and the continuation mark; the pieces
// after the first are indented as the line is (at most 30 columns). A link is never cut: one
// that does not fit in a piece begins the next, and one longer than a piece becomes plain text.
// Gives the line itself when it fits.
void cut_line(const MarkedLine& line, const LineOut& out);

// Sorts the lines of a text into paragraphs, lines kept as they are and blank lines, the way a
// reader of the text sees them: a line at the left margin is paragraph text; an indented line
// is kept as it is, unless it is a list item (after its indentation "- ", "* ", "1. " or "1) "),
// the continuation of one (indented to the item's text), or the first line of a paragraph
// whose next line is at the margin (an indented first line). Lines come in code page 850 with
// tabs expanded; a line of blanks is blank.
class LineSorter {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // A line of paragraph text; `starts` when it begins a paragraph, whose first line is
    // indented by `indent` and further lines by `hang`.
    virtual void paragraph_line(std::string_view line, int number, bool starts, std::size_t indent,
                                std::size_t hang) = 0;
    virtual void kept_line(std::string_view line, int number) = 0;
    virtual void blank_line(int number) = 0;
  };

  explicit LineSorter(Sink& sink) : sink_(sink) {}
  void line(std::string_view line, int number);
  // The end of the text (or of a part of it): a line held back goes out.
  void finish();

  // The length of a list marker at the start of `s` ("- ", "* ", "12. ", "3) "), 0 for none;
  // the same items the source format's paragraphs know.
  static std::size_t list_marker(std::string_view s);

 private:
  void release_held();
  void paragraph(std::string_view line, int number, std::size_t indent);

  Sink& sink_;
  bool in_paragraph_ = false;
  std::size_t hang_ = 0;        // where a list item's further lines begin; 0 outside a list item
  bool at_block_start_ = true;  // after a blank line, a kept line or the start
  std::string held_;            // an indented line waiting for the next to tell what it is
  int held_number_ = 0;
  bool holding_ = false;
};

// The process date for the title line of a book made of `files`: the month and year (MMYY) of
// the newest of them; empty when none can be looked at.
std::string process_date(const std::vector<std::filesystem::path>& files);

// Where book source lines go: the parser, or a batch that keeps them for it.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // A line without its line end; `number` is the line messages name.
  virtual void line(std::string_view text, int number) = 0;
};

class ParserLines : public LineSink {
 public:
  explicit ParserLines(SourceParser& parser) : parser_(parser) {}
  void line(std::string_view text, int number) override { parser_.line(text, number); }

 private:
  SourceParser& parser_;
};

// Lines made ahead, on another thread, for the parser to take in order.
class LineBatch : public LineSink {
 public:
  void line(std::string_view text, int number) override;
  void clear();
  void hand_to(SourceParser& parser) const;

 private:
  std::string text_;                                // the lines one after the other
  std::vector<std::pair<std::size_t, int>> lines_;  // where each ends in text_, its number
};

// Writes book source: directives, paragraph lines, kept lines (in verbatim blocks, cut when
// longer than a line) and blank lines, from code page 850 text.
class SourceLines {
 public:
  explicit SourceLines(LineSink& sink) : sink_(sink) {}

  // The line number the following lines give in the parser's messages.
  void at(int number) { number_ = number; }

  // "@name argument", the argument in code page 850.
  void directive(std::string_view name, std::string_view argument);
  // A line of a paragraph, filled by the parser.
  void paragraph_line(std::string_view cp850);
  // A line kept as it is, in a verbatim block; its links after the first are plain text.
  void kept_line(const MarkedLine& line);
  void kept_line(std::string_view cp850);
  void blank_line();
  // Closes an open verbatim block: at the end of the source, or of a batch of its lines.
  void close();

 private:
  void write_kept(const MarkedLine& line);
  void send(std::string_view line);
  void close_verbatim();

  LineSink& sink_;
  int number_ = 0;
  bool in_verbatim_ = false;
  std::string out_;
  MarkedLine plain_;
};

}  // namespace bookc
