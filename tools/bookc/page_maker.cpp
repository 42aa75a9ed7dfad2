/*
 * Builds the source text of one page, compiles it with the probe and compares the outcome with the
 * stored bytes, repeating until they agree. A mismatch makes the next attempt more literal: the
 * page lines, the comment and the footnote can each fall back from paragraphs to verbatim, and
 * @pagebytes lines are added last. The companions supply the comment, the footnote and the
 * targets. A comment that cannot be carried and location records that come back different go to
 * the notes; a page that cannot be reproduced ends in Made::errors.
 */
#include "page_maker.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

#include "companion_records.hpp"
#include "page_source.hpp"
#include "record_directives.hpp"
#include "text/cp850.hpp"

namespace bookc {
namespace {

const std::string kBlankLine(records::line_width, ' ');

// A comment or footnote of the page, as a block of its source.
struct Block {
  bool present = false;
  bool verbatim = false;
  std::string head;  // "@comment 7", "@footnote"
  PageLines lines{};
  std::size_t n = 0;

  // Paragraphs where the filling may give the lines back; else verbatim.
  void set_lines(const PageLines& all) {
    // The views in `all` are stored, not their bytes. A block without text has n 0, which
    // could_be_prose refuses, so it is written verbatim.
    lines = all;
    n = content_lines(lines);
    verbatim = !could_be_prose(lines, n);
  }
  void append(std::string& out) const {
    if (present) append_block(out, head, lines, n, verbatim);
  }
};

SingleBytes bytes_at(std::span<const unsigned char> record, std::size_t offset) {
  SingleBytes bytes{};
  std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(offset), 4, bytes.begin());
  return bytes;
}

// The number after @comment that gives the stored number back: comments are numbered with
// finite numbers other than 0.
std::optional<std::string> comment_number_text(const SingleBytes& bytes) {
  float number = records::get_single(bytes.data());
  if (!std::isfinite(number) || number == 0) return std::nullopt;
  char nine_digits[32];
  std::snprintf(nine_digits, sizeof nine_digits, "%.9g", static_cast<double>(number));
  // Nine significant digits tell any two singles apart, so the second text is the fallback when
  // single_text does not parse back to the same four bytes.
  for (const std::string& text : {single_text(bytes), std::string(nine_digits)}) {
    float again = 0;
    std::string problem;
    if (parse_comment_number(text, again, problem) && single_bytes(again) == bytes) return text;
  }
  return std::nullopt;
}

// The lines a comment or footnote was compiled to, against the stored ones.
bool same_lines(const std::vector<std::string>& made, const PageLines& stored, std::size_t count) {
  // A missing line counts as blank and a short one is padded, so "ab" matches "ab" with blanks up
  // to the full width. Surplus made lines are a mismatch even when blank.
  for (std::size_t k = 0; k < count; ++k) {
    std::string line = k < made.size() ? made[k] : std::string();
    line.resize(records::line_width, ' ');
    if (line != stored[k]) return false;
  }
  return made.size() <= count;
}

// The fields of a location record that differ between two of them, in words.
std::string differing_location_fields(const records::LocationBuffer& a,
                                      const records::LocationBuffer& b) {
  struct Field {
    std::size_t offset, size;
    const char* name;
  };
  // The fields follow each other without gaps over bytes 0 to 111, so a difference there gets a
  // name. Records that differ in bytes 85 and 92 give "page index, line".
  static constexpr std::array<Field, 11> fields = {{{0, 64, "name"},
                                                    {64, 12, "book file"},
                                                    {76, 4, "chapter number"},
                                                    {80, 4, "chapter index"},
                                                    {84, 4, "page index"},
                                                    {88, 4, "page record"},
                                                    {92, 4, "line"},
                                                    {96, 4, "reserved single at 96"},
                                                    {100, 4, "chapter scroll value"},
                                                    {104, 4, "reserved single at 104"},
                                                    {108, 4, "chapter scroll maximum"}}};
  std::string differing;
  for (const Field& field : fields)
    if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(field.offset),
                    a.begin() + static_cast<std::ptrdiff_t>(field.offset + field.size),
                    b.begin() + static_cast<std::ptrdiff_t>(field.offset)))
      differing += (differing.empty() ? "" : ", ") + std::string(field.name);
  return differing;
}

}  // namespace

// Errors stay empty only when the last text compiled back to the page with its comment, footnote
// and targets; otherwise text still holds the failed attempt.
PageMaker::Made PageMaker::make(records::PageRecordBytes bytes, const PagePlace& place,
                                int first_line) {
  Made made;
  const records::ConstPageRecord page(std::span<const unsigned char, records::page_record_size>(
      bytes.data(), records::page_record_size));
  std::string head = place.index > 0 ? "\n" : "";
  std::string tag(records::trim_blanks(page.page_tag())), text;
  if (!tag.empty() && plain_text(tag, text)) head += "@tag " + text + "\n";
  head += page_field_lines(bytes, defaults_, place.position);
  const std::string where =
      "page " + std::to_string(place.index + 1) + " of chapter " + place.label;

  // The comment: a record whose number is not 0.
  records::PageBuffer comment_record = companions_.comment(place.page_record);
  Block comment;
  const SingleBytes comment_number =
      bytes_at(comment_record, records::PageRecord::number_field_offset);
  // A NaN compares unequal to 0 and so enters this branch, where comment_number_text refuses it
  // and the note is added.
  if (records::get_single(comment_number.data()) != 0) {
    if (auto number = comment_number_text(comment_number)) {
      comment.present = true;
      comment.head = "@comment " + *number;
      comment.set_lines(page_lines(comment_record));
    } else {
      notes_.add("the comment of " + where + " has the number " + single_text(comment_number) +
                 ", which no @comment holds: not carried");
    }
  } else if (content_lines(page_lines(comment_record)) > 0) {
    notes_.add("the comment record of " + where + " holds text but the number 0, which no " +
               "@comment holds: not carried");
  }

  // The footnote: a record that is not empty.
  records::FootnoteBuffer footnote_bytes = companions_.footnote(place.page_index);
  Block footnote;
  if (footnote_bytes != records::blank_footnote()) {
    records::ConstFootnoteRecord note(footnote_bytes);
    SingleBytes stamp = bytes_at(footnote_bytes, records::FootnoteRecord::footnote_stamp_offset);
    footnote.present = true;
    footnote.head = "@footnote" + (stamp == single_bytes(1) ? "" : " " + single_text(stamp));
    PageLines lines;
    lines.fill(kBlankLine);
    lines[0] = note.footnote_line1();
    lines[1] = note.footnote_line2();
    footnote.set_lines(lines);
  }

  // The targets, each before its line.
  std::vector<BookCompanions::Target> targets = companions_.targets_on(place.page_record);
  // Kept in the order targets_on gives. The append functions take directives from the front by
  // line number, so they need them sorted by line.
  std::vector<LineDirective> before;
  for (const BookCompanions::Target& target : targets) {
    std::string name;
    plain_text(target.name, name);
    // A name that would read as a number, or that begins with ">", is written as ">NAME".
    const bool marked = !name.empty() && (name.front() == '>' ||
                                          name.find_first_not_of("0123456789") == std::string::npos);
    // A positive number wins over the name. Without one, the name "12" becomes "@target >12" and
    // ">x" becomes "@target >>x".
    before.push_back({target.line, "@target " +
                                       (target.number > 0 ? std::to_string(target.number)
                                        : marked          ? ">" + name
                                                          : name) +
                                       "\n"});
  }

  const PageLines lines = page_lines(bytes);
  const std::size_t n = content_lines(lines);
  bool prose = could_be_prose(lines, n) && fits_paragraphs(lines, n, before);
  // A page that ends early ends by a page break; a full one by itself.
  const char* tail = n < lines.size() && place.index + 1 < place.page_count ? "@page\n" : "";
  std::string extra;  // @pagebytes for the bytes no other line gives back
  // Five attempts are enough: three flags can each force one more by turning verbatim, the
  // @pagebytes lines force one, and the last confirms the result.
  for (int attempt = 0; attempt < 5; ++attempt) {
    made.text = head + extra;
    comment.append(made.text);
    footnote.append(made.text);
    if (prose)
      append_paragraphs(made.text, lines, n, before);
    else
      append_verbatim(made.text, lines, n, before);
    made.text += tail;

    ProbedPage again;
    if (!probe_.compile(made.text, first_line, place.position, again)) {
      // A failed compile is not traced to one part, so all three go verbatim together. The
      // diagnostics become the errors only when that has already been done.
      if (!prose && comment.verbatim && footnote.verbatim) {
        made.errors = {};
        for (const std::string& line : probe_.diagnostics().lines())
          made.errors.push_back("the source made: " + line);
        return made;
      }
      prose = false;
      comment.verbatim = footnote.verbatim = true;
      continue;
    }
    bool retry = false;
    // Called for a part that came back changed. False means it was already verbatim, so nothing is
    // left to try and make() returns with the error; true asks for another attempt.
    auto redo = [&](bool& verbatim, const std::string& what) {
      if (verbatim) {
        made.errors = {"the source made would change " + what + " of " + where};
        return false;
      }
      verbatim = retry = true;
      return true;
    };
    // Equal sizes are checked first, so again.targets[t] stays in range. A numbered target is
    // written without its name, so it must come back with an empty one.
    bool same_targets = again.targets.size() == targets.size();
    for (std::size_t t = 0; same_targets && t < targets.size(); ++t)
      same_targets = again.targets[t].line == targets[t].line &&
                     again.targets[t].number == targets[t].number &&
                     again.targets[t].name == (targets[t].number > 0 ? "" : targets[t].name);
    bool verbatim_page = !prose;
    if ((page_lines(again.page) != lines || !same_targets) && !redo(verbatim_page, "the lines"))
      return made;
    prose = !verbatim_page;
    if (comment.present &&
        !(again.comments.size() == 1 && single_bytes(again.comments[0].number) == comment_number &&
          same_lines(again.comments[0].lines, comment.lines, comment.lines.size())) &&
        !redo(comment.verbatim, "the comment"))
      return made;
    if (footnote.present &&
        !(again.footnotes.size() == 1 && footnote_record(again.footnotes[0]) == footnote_bytes) &&
        !redo(footnote.verbatim, "the footnote"))
      return made;
    if (retry) continue;

    std::vector<ByteRun> runs = differing_runs(bytes, again.page, page_byte_ranges);
    if (!runs.empty()) {
      // Differences that remain with @pagebytes already in the text would not go away by writing
      // them again, so the loop ends in the error below.
      if (!extra.empty()) break;
      for (const ByteRun& run : runs) extra += "@pagebytes " + byte_run_text(run) + "\n";
      continue;
    }

    // The targets' records as the compile writes them, against those of the companions.
    for (std::size_t t = 0; t < targets.size(); ++t) {
      SourceTarget target = again.targets[t];
      // Chapter and page are taken from the place before the record is made. A difference in it is
      // only noted; the page still counts as given back.
      target.chapter = place.chapter;
      target.page = place.index;
      records::LocationBuffer written =
          target_location(target, book_.file_name, book_.chapter_count, place.compiled_record);
      std::string fields = differing_location_fields(targets[t].record, written);
      if (!fields.empty())
        notes_.add(targets[t].where + " comes back with another " + fields + " (" +
                   (targets[t].number > 0 ? "target " + std::to_string(targets[t].number)
                                          : text::cp850_to_utf8(targets[t].name)) +
                   ")");
    }
    // Tells of the page's lines alone; a comment or footnote may be verbatim while this is false.
    made.verbatim = !prose;
    made.errors.clear();
    return made;
  }
  made.errors = {"the source made would change the record of " + where};
  return made;
}

}  // namespace bookc
