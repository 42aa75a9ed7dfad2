#pragma once
// The text of files that bookc imports (dictionaries, plain text), turned into code page 850 as
// a book line holds it. Nothing in such a file is refused: every character the page lacks, a
// control character and the characters that a book line cannot hold as text (the link and
// comment flags, the line ends) become "?", as --replace does for a book source.
#include <string>
#include <string_view>

namespace bookc {

enum class Encoding { utf8, latin1 };

// Appends the code page 850 form of one line (without its line end) to `out`. Tabs become
// blanks up to the next multiple of 8 columns, counted from `line_start` in `out`; a byte
// order mark is dropped.
void append_cp850_line(std::string_view bytes, Encoding encoding, std::string& out,
                       std::size_t line_start);

// The UTF-8 form of code page 850 text for a book source: with `escape_braces`, as text of a
// paragraph or verbatim line ("{" written "{{"), otherwise as the argument of a directive.
void append_source_text(std::string_view cp850, bool escape_braces, std::string& out);

// Collapses runs of blanks into one and drops the blanks at both ends.
std::string collapse_blanks(std::string_view s);

class Diagnostics;

// The book title given on the command line (--title, UTF-8) in code page 850; a title longer
// than a book title holds (46 characters) is reported as an error of --title.
std::string given_title(std::string_view utf8, Diagnostics& diagnostics);

}  // namespace bookc
