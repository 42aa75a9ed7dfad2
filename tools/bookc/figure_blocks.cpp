/*
 * Collects the lines of one @figure block, checks them against what the figure viewer can show,
 * and writes the result as a figure file. The FigureBlock constructor checks the name, line()
 * converts and stores each line, and finish() checks the header and hands the figure over, so it
 * comes last. Problems go to the shared Diagnostics instead of stopping the block, so one pass can
 * report several. The stored lines and their source line numbers share one index, which the header
 * check depends on.
 */
#include "figure_blocks.hpp"

#include <algorithm>
#include <set>

#include "os/directory.hpp"
#include "os/names.hpp"
#include "os/replace_file.hpp"
#include "records/figure_file.hpp"
#include "source_parser.hpp"
#include "text/cp850.hpp"
#include "text/strings.hpp"

namespace bookc {
namespace {

constexpr char kMarker = static_cast<char>(16);  // ► in code page 850
constexpr int kMaxDirectives = 4;

// A line the viewer could take for a directive: a character, then ►.
bool looks_like_directive(std::string_view line) {
  // Only the second byte is looked at: "W►60" matches, while "ZEB►" does not, its marker being the
  // fourth.
  return line.size() >= 2 && line[1] == kMarker;
}

// The line as the source shows it, for messages.
std::string shown(std::string_view line) {
  // Cut before the conversion, while one byte is still one character, so no UTF-8 sequence is
  // split.
  return text::cp850_to_utf8(line.substr(0, 20));
}

// The number of a directive as an author writes it: digits, blanks around them allowed.
bool whole_number(std::string_view text, int& value) {
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return false;
  std::string_view digits = text.substr(first, last - first + 1);
  // At most four digits, so std::stoi cannot overflow. " 12 " gives 12; "1 2", "-5" and a blank
  // text are refused, with `value` left as it was.
  if (digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value = std::stoi(std::string(digits));
  return true;
}

// What each directive may hold: a window that the 80 × 25 screen shows.
struct DirectiveRange {
  char letter;
  // Both bounds are allowed values. L and T count from 0, so 79 and 24 are the last column and
  // row.
  int low, high;
  const char* meaning;
};
// check_header uses the row it finds without testing for none, so every letter that
// records::parse_directive accepts must have a row here.
constexpr DirectiveRange kRanges[] = {
    {'W', 1, 78, "the width of the text area"},
    {'H', 1, 23, "the height of the text area"},
    {'L', 0, 79, "the window's left column"},
    {'T', 0, 24, "the window's top row"},
};

}  // namespace

// Every line ends in CR LF, the last one too; a figure without lines gives no bytes.
std::string SourceFigure::bytes() const {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// An empty answer means the name is accepted. The tests know capitals only, so the caller passes
// the name in upper case, as FigureBlock does.
std::string figure_name_problem(std::string_view name) {
  const char* rule =
      "a figure's name is F and its link's name (MF for the mono variant), an information "
      "file's NAME.UXT";
  if (!os::is_dos_name(name)) return std::string(name) + " is not a valid short file name";
  std::size_t point = name.find('.');
  if (point != std::string_view::npos) {
    if (name.substr(point) == ".UXT") return {};
    return std::string(rule) + "; a figure's name holds no point";
  }
  if (name.size() >= 2 && (name[0] == 'F' || name.substr(0, 2) == "MF")) return {};
  return rule;
}

FigureBlock::FigureBlock(Diagnostics& diagnostics, std::string file_label, bool replace_unknown,
                         std::string_view name, int line)
    : diagnostics_(diagnostics), file_(std::move(file_label)), replace_(replace_unknown) {
  figure_.source_line = line;
  const std::string upper = text::ascii_upper(name);
  figure_.name = upper;
  if (name.empty()) {
    error(line, "@figure needs the figure's file name, such as FMAP for the link {F:map}");
  } else if (std::string problem = figure_name_problem(upper); !problem.empty()) {
    error(line, "@figure " + std::string(name) + ": " + problem);
  }
}

void FigureBlock::error(int line, std::string message) {
  diagnostics_.error(file_, line, std::move(message));
}

void FigureBlock::line(std::string_view utf8, int number) {
  std::string converted;
  if (!convert_text_line(utf8, file_, number, replace_, converted, diagnostics_)) return;
  // Measured after the conversion, when bytes are characters; the UTF-8 text may be longer.
  if (converted.size() > records::figure_line_width)
    error(number, "a figure line is " + std::to_string(converted.size()) +
                      " characters long; the figure viewer shows 80");
  // A line that is too long is still stored, so later checks count it; one that fails to convert
  // is not.
  figure_.lines.push_back(std::move(converted));
  numbers_.push_back(number);
}

SourceFigure FigureBlock::finish() {
  if (figure_.lines.empty())
    error(figure_.source_line, "@figure " + figure_.name + " holds no lines");
  else
    check_header();
  // Moves the lines out, so the block is not to be used again.
  return std::move(figure_);
}

void FigureBlock::check_header() {
  const std::vector<std::string>& lines = figure_.lines;
  // Index of the first line that counts as text; it stays 0 when there is no header.
  std::size_t text_from = 0;
  if (records::is_figure_header(lines[0])) {
    std::set<char> given;
    for (text_from = 1; text_from < lines.size() && looks_like_directive(lines[text_from]);
         ++text_from) {
      const std::string& line = lines[text_from];
      const int at = numbers_[text_from];
      if (text_from > kMaxDirectives) {
        error(at, "the figure viewer reads four directives after ZEB►; it would show " +
                      shown(line) + " as text");
        break;
      }
      std::optional<records::FigureDirective> directive = records::parse_directive(line);
      if (!directive) {
        error(at, "unknown figure header line " + shown(line) +
                      ": the figure viewer reads W►, H►, L► and T►");
        // An unknown directive is reported but still counts as part of the header, so the ones
        // after it are checked too.
        continue;
      }
      const DirectiveRange& range = *std::find_if(
          std::begin(kRanges), std::end(kRanges),
          [&](const DirectiveRange& r) { return r.letter == directive->letter; });
      int value = 0;
      // substr(2) drops the letter and the marker, which looks_like_directive has made sure are
      // there.
      if (!whole_number(std::string_view(line).substr(2), value) || value < range.low ||
          value > range.high) {
        error(at, std::string(1, range.letter) + "► gives " + range.meaning +
                      ": a whole number from " + std::to_string(range.low) + " to " +
                      std::to_string(range.high));
      }
      if (!given.insert(directive->letter).second)
        error(at, std::string(1, directive->letter) + "► is given twice");
    }
  } else if (looks_like_directive(lines[0])) {
    error(numbers_[0], "header line " + shown(lines[0]) +
                           " without ZEB► before it: the figure viewer would show it as text");
  }
  std::size_t text_lines = lines.size() - text_from;
  if (text_lines > static_cast<std::size_t>(records::figure_max_lines))
    error(numbers_[text_from + records::figure_max_lines],
          "the figure has " + std::to_string(text_lines) +
              " lines of text; the figure viewer shows 23");
}

void write_figure_file(const std::filesystem::path& dir, const SourceFigure& figure) {
  os::ReplaceFile file(os::Directory(dir).resolve_inside(figure.name));
  file.write(figure.bytes());
  file.commit();
}

}  // namespace bookc
