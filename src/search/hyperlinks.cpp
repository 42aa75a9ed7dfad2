/*
 * Turns clicks and typed names into jumps, figures, programs and searches. A press on a text line
 * covers the page with a picture of the same 18 rows; pick_word finds the word in the saved copy
 * of the rows, and dispatch tries it as a link before handing it to the text search. word_pick_
 * tells whether the picture stands in for the page, and leave_word_pick undoes what
 * enter_word_pick changed. Releasing the button takes another path: line_click selects the line,
 * and the line_selected notice brings its text to open_line_link. The prompt keys join the same
 * follow functions.
 */
#include "search/hyperlinks.hpp"

#include <cmath>

#include "annotations/comments.hpp"
#include "annotations/marks.hpp"
#include "bookstore/book_store.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/control.hpp"
#include "forms/keys.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "reader/position.hpp"
#include "reader/prompt_line.hpp"
#include "reader/reader_window.hpp"
#include "reader/return_points.hpp"
#include "records/location_record.hpp"
#include "screens/chart_viewer.hpp"
#include "search/figure_viewer.hpp"
#include "search/search.hpp"
#include "search/word_extraction.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace search {
namespace {

// Control characters that flag links in the page text. dispatch looks for the comment flag
// anywhere in the row, but for the others at the start of the picked word.
constexpr char kComment = 1;
constexpr char kNumbered = 3;
constexpr char kObject = 4;
constexpr char kNamed = 21;
constexpr const char* kIndexFile = "index.hyp";
constexpr const char* kWordPickLegend = "  [ Left Click - WORD SEARCH / Right Click - ABORT ]";

std::string return_caption(const std::string& word) {
  return std::string("S") + static_cast<char>(196) + static_cast<char>(16) +
         static_cast<char>(179) + word + static_cast<char>(179);
}

}  // namespace

// The handlers attached here hold `this`, so the object has to stay at one address for as long as
// the window can call them.
Hyperlinks::Hyperlinks(core::Core& core, annotations::Marks& marks, annotations::Comments& comments,
                       Search& search, FigureViewer& figures, screens::ChartViewer& charts)
    : core_(core), marks_(marks), comments_(comments), search_(search), figures_(figures),
      charts_(charts) {
  reader::ReaderWindow& window = core_.window;
  for (int k = 1; k <= 18; ++k) {
    forms::Label& line = window.text_line(k);
    line.on_mouse_down = [this](int button, int, int, int) {
      if (button == 1) core::trapped(core::location::hyperlinks, [&] { enter_word_pick(); });
    };
    // The press has put the text under the word-pick picture by the time the button comes up;
    // the release still selects the line it began on.
    line.on_mouse_up = [this, k](int button, int, int, int) {
      if (button == 1) core::trapped(core::location::hyperlinks, [&] { line_click(k); });
    };
  }
  forms::PictureBox& picture = window.word_pick_picture();
  picture.on_mouse_down = [this](int button, int, int x, int y) {
    if (!word_pick_) return;
    core::trapped(core::location::hyperlinks, [&] { pick_word(button, x, y); });
  };
  picture.on_key_down = [this](int& code, int) {
    if (code == forms::key::escape && word_pick_) leave_word_pick();
  };
  picture.on_lost_focus = [this] {
    // Losing the focus in any way ends word pick, so the page text does not stay hidden behind a
    // picture that no longer gets keys.
    if (word_pick_) leave_word_pick();
  };
  reader::QuickKeys& keys = window.quick_keys;
  keys.attach('J', [this] { jump_to_hyperlink(); });
  keys.attach('I', [this] { figure_link(); });
  keys.attach('P', [this] { picture_link(); });
  // In hyperflag edit mode M stores a numbered link target when "index.hyp" was there at
  // start-up, a hyperflag otherwise.
  const core::Discovery& discovery = core_.state.discovery;
  // The second function limits the key to hyperflag edit mode. Both read the discovery state
  // through a reference when they are called, not when the key is attached.
  keys.attach(
      'M',
      [this, &discovery] {
        if (discovery.hyperlink_index_present)
          store_numbered_target();
        else
          marks_.set_hyperflag();
        core_.state.navigation.keep_highlights = true;
      },
      [&discovery] { return discovery.hyperflag_edit; });
  core_.notices.line_selected.subscribe([this](std::string_view line) { open_line_link(line); });
}

bool Hyperlinks::mono() const { return !core_.state.colours.colour_display; }

// ---------------------------------------------------------------- lines

void Hyperlinks::line_click(int k) {
  // A link followed from word pick sets search_running, so the release that belongs to that press
  // does not select a line as well.
  if (core_.state.search.search_running) return;
  core_.window.set_marker_colours();
  // select_line takes no argument, so the marker has to name the line before the call.
  core_.state.page.line_marker = k;
  core_.window.reset_line_colours();
  core_.position.select_line();
}

std::string Hyperlinks::program_file(const std::string& base,
                                     std::initializer_list<const char*> extensions) {
  for (const char* ext : extensions) {
    std::string name = base + ext;
    if (os::is_plain_name(name) && core_.directory.file_exists(name)) return name;
  }
  return {};
}

// The link is the text between the object flag and the next "]", in upper case: a flag followed by
// "f12]" gives "F12". Its first letter chooses the kind and remains part of the file name. A flag
// without "]" or with nothing before it opens nothing.
void Hyperlinks::open_line_link(std::string_view line) {
  std::size_t flag = line.find(kObject);
  if (flag == std::string_view::npos) return;
  std::size_t end = line.find(']', flag + 1);
  if (end == std::string_view::npos) return;
  std::string link = text::upper(line.substr(flag + 1, end - flag - 1));
  if (link.empty()) return;
  if (link[0] == 'F') {
    // A monochrome display asks for a file of its own: "F12" becomes "MF12".
    std::string file = mono() ? "M" + link : link;
    if (os::is_plain_name(file) && core_.directory.file_exists(file)) {
      figures_.show_figure(file);
      core_.state.navigation.keep_highlights = true;
    }
  } else if (link[0] == 'P') {
    std::string program = program_file(link, {".EXE", ".COM", ".BAT"});
    if (!program.empty()) {
      core_.books.run_external_program(program, true);
      core_.state.navigation.keep_highlights = true;
    }
  }
}

// ---------------------------------------------------------------- word pick

void Hyperlinks::enter_word_pick() {
  reader::ReaderWindow& window = core_.window;
  // Without a page there are no words to pick, and a running search must not have the page text
  // hidden under it.
  if (window.page_count() == 0 || core_.state.search.search_running) return;
  window.show_page_text(false);
  forms::PictureBox& p = window.word_pick_picture();
  p.cls();
  for (int k = 1; k <= 18; ++k) {
    // Index 0 stays unused, so that the saved rows have the same numbers as the text lines.
    // pick_word reads its words from this copy.
    saved_captions_[static_cast<std::size_t>(k)] = window.line_text(k);
    p.print_line(saved_captions_[static_cast<std::size_t>(k)]);
  }
  saved_status_text_ = window.status_text();
  window.set_status_text(kWordPickLegend);
  core_.ui.set_mouse_pointer(9);
  p.visible = true;
  word_pick_ = true;
  // Comes last, so that the picture is visible and word_pick_ is set by the time focus events or
  // keys arrive.
  core_.ui.set_focus(p);
}

void Hyperlinks::leave_word_pick() {
  reader::ReaderWindow& window = core_.window;
  // Cleared before the picture is hidden: should hiding it raise a lost-focus event, the handler
  // finds word pick over and does not run this again.
  word_pick_ = false;
  window.word_pick_picture().visible = false;
  window.show_page_text(true);
  if (saved_status_text_.empty()) saved_status_text_ = window.status_text();
  window.set_status_text(saved_status_text_);
  core_.ui.set_mouse_pointer(1);
}

// Handles one press. The right button gives up; otherwise the row is tried as a contents line,
// then the word at column x goes to dispatch.
void Hyperlinks::pick_word(int button, int x, int y) {
  reader::ReaderWindow& window = core_.window;
  int remembered = window.selected_page();
  window.reset_line_colours();
  core_.state.navigation.keep_highlights = false;
  // The common way out. The remembered page is selected again only if the selection was lost, and
  // word pick is left only if dispatch has not already done so.
  auto finish = [&] {
    if (window.selected_page() < 0) window.select_page(remembered);
    if (word_pick_) leave_word_pick();
  };
  if (button == 2) {
    window.focus_page_list();
    return finish();
  }
  // Taken before a link can move the reader, so the buffer holds the place of the click.
  core_.position.capture_location(core_.state.buffers.location);
  if (y < 0 || y > 17) return finish();
  core_.state.page.line_marker = y + 1;
  const std::string row = saved_captions_[static_cast<std::size_t>(y + 1)];
  // Tests whether the label begins with "-C". A row that names no chapter falls through and is
  // treated as ordinary text.
  if (window.selected_chapter_label().rfind("-C", 0) == 0 && open_contents_line(row)) return;
  PickedWord picked = extract_word(row, x);
  // A blank clears the return label, while a press that hits no word leaves the label as it was.
  if (picked.kind == PickedWord::Kind::blank) {
    window.set_return_label({});
    return finish();
  }
  if (picked.kind == PickedWord::Kind::no_word) return finish();
  picked_word_ = picked.text;
  window.set_return_label(return_caption(picked_word_));
  dispatch(picked_word_, row, remembered);
  finish();
}

// Turns the start of the row into the label the chapter list would show, then opens the first
// chapter with that label.
bool Hyperlinks::open_contents_line(const std::string& row) {
  reader::ReaderWindow& window = core_.window;
  std::string trimmed = text::ltrim(row);
  std::string wanted;
  if (!trimmed.empty() && trimmed[0] == '-') {
    // Labels that start with a dash are compared by two characters, the dash and the letter after
    // it.
    wanted = trimmed.substr(0, 2);
  } else if (trimmed.rfind("AP", 0) == 0) {
    wanted = "AP";
  } else {
    double n = std::trunc(text::leading_number(row));
    // Written as a negated range so that a value that is not a number is refused too.
    if (!(n >= 1 && n < 1e9)) return false;  // no number: an ordinary word click
    wanted = text::number_plain(n);
    // Pads to the width of the list's labels: 7 becomes "07", and "007" in a book with more than
    // 99 numbered chapters, where 12 becomes "012".
    if (n < 10) wanted = "0" + wanted;
    // Three digits where the chapter list writes three: more than 99 numbered chapters.
    if (core_.state.book.numbered_chapter_count > 99 && n < 100) wanted = "0" + wanted;
  }
  // The appendix is listed as "APP" in a book of three-digit chapter numbers.
  auto names_it = [&](const std::string& item) {
    return item == wanted || (wanted == "AP" && item == "APP");
  };
  // Hidden while the selection moves; both ways out below have to show the list again.
  window.set_chapter_list_visible(false);
  for (int i = 0; i < window.chapter_count(); ++i) {
    if (!names_it(window.chapter_label(i))) continue;
    window.select_chapter(i);
    core_.position.open_chapter(i + 1);
    // Page records run through the whole book: with 40 pages before this chapter, its first page
    // is record 41. The cast widens the number before 1 is added.
    core_.position.show_page(static_cast<std::int64_t>(core_.position.first_page_before()) + 1);
    window.set_chapter_list_visible(true);
    search_.hide_stop_window();
    window.focus_page_list();
    return true;
  }
  window.set_chapter_list_visible(true);
  return false;
}

// The order of the tests decides what a word means: numbered link, named link, comment in the row,
// object link, and last a plain search. A branch that acts on the word returns, so only a word
// that none of them claims is searched for.
void Hyperlinks::dispatch(const std::string& word, const std::string& row, int remembered) {
  reader::ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  const bool index_present = state.discovery.hyperlink_index_present;
  std::string bare = text::ltrim(word);
  bool named = false;
  // Numbered link: the flag and a number.
  if (index_present && !bare.empty() && bare[0] == kNumbered) {
    double n = text::leading_number(bare.substr(1));
    if (n != 0) {
      follow_numbered_link(n);
      // While this is set, line_click and enter_word_pick do nothing.
      state.search.search_running = true;
      state.navigation.keep_highlights = true;
      // follow_numbered_link may have set this to true; a link followed by a click puts it back,
      // while one typed at the prompt keeps it.
      state.navigation.suppress_chapter_mode = false;
      return;
    }
    named = true;  // a flag without a number names a hyperflag
  }
  if (named || (!index_present && !bare.empty() && bare[0] == kNamed)) {
    // The name is read from the row and not from the picked word, so it may contain blanks: a flag
    // followed by "alpha beta]" gives "alpha beta". If the row has no such flag, the name starts
    // at the row's beginning.
    std::size_t from = row.find(kNamed);
    from = from == std::string::npos ? 0 : from + 1;
    std::size_t end = row.find(']', from);
    // A link without its closing "]" names nothing: word pick just ends.
    if (end == std::string::npos) return;
    follow_named_link(row.substr(from, end - from));
    state.search.search_running = true;
    state.navigation.keep_highlights = true;
    return;
  }
  // Any word in a row with a comment flag leads to the comment, not just the flagged one.
  if (row.find(kComment) != std::string::npos) {
    // Both flags are cleared first, so that the toggle starts from a state with no comment shown.
    state.page.comment_shown = false;
    state.page.footnote_pane_open = false;
    comments_.toggle_comment();
    state.page.line_marker = 0;
    return;
  }
  if (!word.empty() && word[0] == kObject) {
    std::string link = word.substr(1);
    // The word may carry a closing flag as well, which is not part of the file name.
    if (!link.empty() && link.back() == kObject) link.pop_back();
    state.page.line_marker = 0;
    // An empty link gets a blank as its type, which matches no case below and so ends in the
    // search, as an unknown letter does.
    char type = link.empty() ? ' ' : static_cast<char>(text::upper_char(static_cast<unsigned char>(link[0])));
    if (type == 'V') {
      if (!core_.directory.file_exists("master.crt")) return;
      // Hidden before the chart is drawn, so the picture does not lie over it.
      window.word_pick_picture().visible = false;
      charts_.show_chart_from_link(link.substr(1));
      core_.position.show_selected_page();
      return;
    }
    if (type == 'P') {
      if (mono()) link = "M" + link;
      std::string program = program_file(link, {".EXE", ".COM"});
      if (!program.empty()) {
        core_.books.run_external_program(program, true);
        // Goes back to the page that was selected at the press, whatever the program left behind.
        window.select_page(remembered);
        state.navigation.keep_highlights = false;
      }
      return;
    }
    if (type == 'F') {
      if (os::is_plain_name(link) && core_.directory.file_exists(link)) {
        figures_.show_figure(link);
        state.navigation.keep_highlights = false;
        window.select_page(remembered);
      }
      return;
    }
  }
  // HyperSearch: the word, with its blanks, searched for with the dialog's settings.
  leave_word_pick();
  // Word pick has already ended here, so finish in pick_word only has the page selection left to
  // check.
  state.search.result_code.set_search_complete();
  if (state.search.search_running) return;
  search_.search_for(word);
}

// ---------------------------------------------------------------- links

void Hyperlinks::references_uninstalled_data() {
  core_.ui.message_box("         HyperLink\r\rReferences Uninstalled Data");
}

// Reads record n of the index into the shared location buffer and sends the reader there, opening
// another book first if the record names one.
void Hyperlinks::follow_numbered_link(double n) {
  reader::ReaderWindow& window = core_.window;
  core::State& state = core_.state;
  records::LocationBuffer& location = state.buffers.location;
  window.set_return_label(text::number_text(n));
  // Done before the record is looked up, so a link without a usable target also leaves a return
  // point.
  core_.return_points.push_return_point();
  std::int64_t count = 0;
  std::optional<os::RecordFile> index;
  if (core_.directory.file_exists(kIndexFile)) {
    index.emplace(core_.directory.resolve_inside(kIndexFile), records::location_record_size,
                  os::RecordFile::Access::read);
    count = index->record_count();
  }
  // Halves go to the even neighbour: 2.5 reads record 2 and 3.5 reads record 4.
  double record = text::round_half_even(n);
  // A missing index file leaves count at 0, so this test also guarantees that `index` holds a file
  // in the lines below.
  if (!(record >= 1 && record <= static_cast<double>(count))) return references_uninstalled_data();
  index->read(static_cast<std::int64_t>(record), location);
  index->close();
  records::ConstLocationRecord rec(location);
  // A line marker of 0 means that the record holds no target.
  if (rec.line_marker() == 0) return references_uninstalled_data();
  // Copied out, because `rec` only looks into the shared buffer.
  std::string book(rec.book_file());
  if (book != state.book.current_book_file) {
    // Book positions count from 1, with 0 for a book that is not installed; the list index is one
    // less.
    int p = core_.position.installed_book_position(book);
    if (p == 0) return references_uninstalled_data();
    window.select_book(p - 1);
    core_.position.open_book(p);
  }
  // The record is the location buffer now: the reader goes there as to any saved position.
  core_.position.go_to_location(location);
  state.navigation.suppress_chapter_mode = true;
}

// Clears the old label first, so an empty name or a directory without *.HRK files leaves no label
// and no return point. Otherwise the search for the name starts with the first file listed.
void Hyperlinks::follow_named_link(const std::string& name) {
  reader::ReaderWindow& window = core_.window;
  window.clear_return_label();
  std::vector<std::string> flags = core_.directory.list_matching("*.HRK");
  if (name.empty() || flags.empty()) return;
  window.set_return_label(name);
  core_.return_points.push_return_point();
  marks_.find_mark_and_go(name, flags.front(), "*.HRK");
}

void Hyperlinks::store_numbered_target() {
  core::trapped(core::location::hyperlinks, [&] {
    records::LocationBuffer& location = core_.state.buffers.location;
    // Rounds down, unlike the lookup of a link: "12.7" stores record 12.
    double n = std::floor(text::leading_number(core_.prompt_line.ask("Ind")));
    // Only record numbers from 1 are written.
    if (!(n >= 1 && n <= 2'000'000'000)) return;
    // A chapter without pages has no position to store.
    if (core_.window.page_count() == 0) return;
    core_.position.capture_location(location);
    // Under the lock the writers of location files take, as another reader of the directory
    // may store a target at the same moment.
    try {
      os::RecordFile index =
          os::RecordFile::locked(core_.directory.resolve_for_writing(kIndexFile),
                                 records::location_record_size, os::RecordFile::Access::read_write);
      index.write(static_cast<std::int64_t>(n), location);
      // Synced inside the try, so that a failure to reach the disk is reported in the message box
      // like a failed write.
      index.sync();
      index.close();
    } catch (const os::Failure& failure) {
      core_.ui.message_box(annotations::not_saved_message(kIndexFile, failure));
    }
  });
}

// ---------------------------------------------------------------- the prompt keys

void Hyperlinks::jump_to_hyperlink() {
  core::trapped(core::location::hyperlinks, [&] {
    std::string answer = core_.prompt_line.ask("Hyp");
    core_.window.reset_line_colours();
    if (!reader::PromptLine::cancelled(answer)) {
      double n = text::leading_number(answer);
      if (core_.state.discovery.hyperlink_index_present && n > 0)
        follow_numbered_link(n);
      else
        follow_named_link(text::rtrim(answer));
    }
    // Set after a cancelled prompt too.
    core_.state.navigation.keep_highlights = true;
  });
}

void Hyperlinks::figure_link() {
  core::trapped(core::location::hyperlinks, [&] {
    std::string answer = text::upper(text::ltrim(core_.prompt_line.ask("Fi1g")));
    if (!answer.empty() && !reader::PromptLine::cancelled(answer)) {
      // The letter may be left out: "12" and "f12" both become "F12".
      if (answer[0] != 'F') answer = "F" + answer;
      if (os::is_plain_name(answer) && core_.directory.file_exists(answer)) figures_.show_figure(answer);
    }
    core_.state.navigation.keep_highlights = true;
  });
}

void Hyperlinks::picture_link() {
  core::trapped(core::location::hyperlinks, [&] {
    std::string answer = text::upper(text::ltrim(core_.prompt_line.ask("Pic")));
    if (!answer.empty() && !reader::PromptLine::cancelled(answer)) {
      // The P is added before the M, so "7" becomes "P7" and on a monochrome display "MP7".
      if (answer[0] != 'P') answer = "P" + answer;
      if (mono()) answer = "M" + answer;
      // program_file adds the extension itself, so an answer with a dot in it starts nothing.
      if (answer.find('.') == std::string::npos) {
        std::string program = program_file(answer, {".EXE", ".COM", ".BAT"});
        if (!program.empty()) core_.books.run_external_program(program, true);
      }
    }
    core_.state.navigation.keep_highlights = true;
  });
}

}  // namespace search
