#pragma once
// "@figure NAME" … "@end" in a book source: a figure file (or an information file) that goes
// beside the book, written in UTF-8 in the source and stored in code page 850 with CR LF line
// ends, as "bookc --text" stores a file of its own. NAME is the file's name as a link names it
// (FMAP for the link {F:map}, MFMAP for its mono variant, READERS.UXT for an information file).
//
// The lines are checked as the figure viewer reads them: a first line "ZEB►" is the header, up
// to four lines W►, H►, L► and T► after it are its directives (each once, with a whole number
// the screen can take), and at most 23 lines of at most 80 characters follow as the figure.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bookc {

class Diagnostics;

struct SourceFigure {
  std::string name;  // upper case: FMAP, MFMAP, READERS.UXT
  int source_line = 0;
  std::vector<std::string> lines;  // code page 850, header lines included

  // The file: each line ended by CR LF.
  std::string bytes() const;
};

// Why `name` (upper case) cannot be a figure's file name; empty when it can: F or MF and at
// most six or seven more characters without a point, or an information file NAME.UXT.
std::string figure_name_problem(std::string_view name);

// One @figure block as its lines come.
class FigureBlock {
 public:
  // `name` as written after @figure, at source line `line`.
  FigureBlock(Diagnostics& diagnostics, std::string file_label, bool replace_unknown,
              std::string_view name, int line);

  // A line of the figure ("@@" already turned into "@").
  void line(std::string_view utf8, int number);
  // The block's @end: the header and the text are checked. An error makes the figure one
  // that is not written (the source has an error then anyway).
  SourceFigure finish();

 private:
  void check_header();
  void error(int line, std::string message);

  Diagnostics& diagnostics_;
  std::string file_;
  bool replace_;
  SourceFigure figure_;
  std::vector<int> numbers_;  // the source line of each figure line
};

// Writes the figure into `dir`, over a file of the same name in any letter case, through a
// temporary file renamed into place. Throws os::Failure.
void write_figure_file(const std::filesystem::path& dir, const SourceFigure& figure);

}  // namespace bookc
