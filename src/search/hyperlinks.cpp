#include "search/hyperlinks.hpp"

#include <cmath>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "forms/keys.hpp"
#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "records/location_record.hpp"
#include "search/word_extraction.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace search {
namespace {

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

Hyperlinks::Hyperlinks(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  for (int k = 1; k <= 18; ++k) {
    forms::Label& line = *f.line[static_cast<std::size_t>(k)];
    line.on_mouse_down = [this](int button, int, int, int) {
      if (button == 1) app::trapped(app::location::hyperlinks, [&] { enter_word_pick(); });
    };
    // The press has put the text under the word-pick picture by the time the button comes up;
    // the release still selects the line it began on.
    line.on_mouse_up = [this, k](int button, int, int, int) {
      if (button == 1) app::trapped(app::location::hyperlinks, [&] { line_click(k); });
    };
  }
  f.Picture1->on_mouse_down = [this](int button, int, int x, int y) {
    if (!word_pick_) return;
    app::trapped(app::location::hyperlinks, [&] { pick_word(button, x, y); });
  };
  f.Picture1->on_key_down = [this](int& code, int) {
    if (code == forms::key::escape && word_pick_) leave_word_pick();
  };
  f.Picture1->on_lost_focus = [this] {
    if (word_pick_) leave_word_pick();
  };
  reader::QuickKeys& keys = app_.reader.quick_keys;
  keys.attach('J', [this] { jump_to_hyperlink(); });
  keys.attach('I', [this] { figure_link(); });
  keys.attach('P', [this] { picture_link(); });
}

bool Hyperlinks::mono() const { return !app_.colour_display; }

// ---------------------------------------------------------------- lines

void Hyperlinks::line_click(int k) {
  if (app_.search_running == 1) return;
  app_.reader.set_marker_colours();
  app_.line_marker = k;
  app_.reader.reset_line_colours();
  app_.reader.select_line();
}

std::string Hyperlinks::program_file(const std::string& base,
                                     std::initializer_list<const char*> extensions) {
  for (const char* ext : extensions) {
    std::string name = base + ext;
    if (os::is_plain_name(name) && app_.directory.file_exists(name)) return name;
  }
  return {};
}

void Hyperlinks::open_line_link(std::string_view line) {
  std::size_t flag = line.find(kObject);
  if (flag == std::string_view::npos) return;
  std::size_t end = line.find(']', flag + 1);
  if (end == std::string_view::npos) return;
  std::string link = text::upper(line.substr(flag + 1, end - flag - 1));
  if (link.empty()) return;
  if (link[0] == 'F') {
    std::string file = mono() ? "M" + link : link;
    if (os::is_plain_name(file) && app_.directory.file_exists(file)) {
      app_.figures.show_figure(file);
      app_.keep_highlights = true;
    }
  } else if (link[0] == 'P') {
    std::string program = program_file(link, {".EXE", ".COM", ".BAT"});
    if (!program.empty()) {
      app_.books.run_external_program(program, true);
      app_.keep_highlights = true;
    }
  }
}

// ---------------------------------------------------------------- word pick

void Hyperlinks::enter_word_pick() {
  reader::Form2& f = app_.form2();
  if (f.List1->count() == 0 || app_.search_running > 0) return;
  f.Frame2->visible = false;
  forms::PictureBox& p = *f.Picture1;
  p.cls();
  for (int k = 1; k <= 18; ++k) {
    saved_captions_[static_cast<std::size_t>(k)] = f.line[static_cast<std::size_t>(k)]->caption;
    p.print_line(saved_captions_[static_cast<std::size_t>(k)]);
  }
  saved_status_text_ = f.Label25->caption;
  f.Label25->caption = kWordPickLegend;
  app_.ui.set_mouse_pointer(9);
  p.visible = true;
  word_pick_ = true;
  app_.ui.set_focus(p);
}

void Hyperlinks::leave_word_pick() {
  reader::Form2& f = app_.form2();
  word_pick_ = false;
  f.Picture1->visible = false;
  f.Frame2->visible = true;
  if (saved_status_text_.empty()) saved_status_text_ = f.Label25->caption;
  f.Label25->caption = saved_status_text_;
  app_.ui.set_mouse_pointer(1);
}

void Hyperlinks::pick_word(int button, int x, int y) {
  reader::Form2& f = app_.form2();
  int remembered = f.List1->list_index();
  app_.reader.reset_line_colours();
  app_.keep_highlights = false;
  auto finish = [&] {
    if (f.List1->list_index() < 0) f.List1->set_list_index(remembered);
    if (word_pick_) leave_word_pick();
  };
  if (button == 2) {
    app_.ui.set_focus(*f.List1);
    return finish();
  }
  app_.navigation.capture_location();
  if (y < 0 || y > 17) return finish();
  app_.line_marker = y + 1;
  const std::string row = saved_captions_[static_cast<std::size_t>(y + 1)];
  if (f.List3->text().rfind("-C", 0) == 0 && open_contents_line(row)) return;
  PickedWord picked = extract_word(row, x);
  if (picked.kind == PickedWord::Kind::blank) {
    f.Label19->caption.clear();
    return finish();
  }
  if (picked.kind == PickedWord::Kind::no_word) return finish();
  picked_word_ = picked.text;
  f.Label19->caption = return_caption(picked_word_);
  dispatch(picked_word_, row, remembered);
  finish();
}

bool Hyperlinks::open_contents_line(const std::string& row) {
  reader::Form2& f = app_.form2();
  std::string trimmed = text::ltrim(row);
  std::string wanted;
  if (!trimmed.empty() && trimmed[0] == '-') {
    wanted = trimmed.substr(0, 2);
  } else if (trimmed.rfind("AP", 0) == 0) {
    wanted = "AP";
  } else {
    double n = std::trunc(text::leading_number(row));
    if (!(n >= 1 && n < 1e9)) return false;  // no number: an ordinary word click
    wanted = text::number_plain(n);
    if (n < 10) wanted = "0" + wanted;
    // Three digits where the chapter list writes three: more than 99 numbered chapters.
    if (app_.numbered_chapter_count > 99 && n < 100) wanted = "0" + wanted;
  }
  // The appendix is listed as "APP" in a book of three-digit chapter numbers.
  auto names_it = [&](const std::string& item) {
    return item == wanted || (wanted == "AP" && item == "APP");
  };
  f.List3->visible = false;
  for (int i = 0; i < f.List3->count(); ++i) {
    if (!names_it(f.List3->item(i))) continue;
    f.List3->set_list_index(i);
    app_.reader.open_chapter(i + 1);
    app_.reader.show_page(static_cast<std::int64_t>(app_.reader.first_page_before()) + 1);
    f.List3->visible = true;
    app_.search.hide_stop_window();
    app_.ui.set_focus(*f.List1);
    return true;
  }
  f.List3->visible = true;
  return false;
}

void Hyperlinks::dispatch(const std::string& word, const std::string& row, int remembered) {
  reader::Form2& f = app_.form2();
  std::string bare = text::ltrim(word);
  bool named = false;
  // Numbered link: the flag and a number.
  if (app_.hyperlink_index_present && !bare.empty() && bare[0] == kNumbered) {
    double n = text::leading_number(bare.substr(1));
    if (n != 0) {
      follow_numbered_link(n);
      app_.search_running = 1;
      app_.keep_highlights = true;
      app_.suppress_chapter_mode = 0;
      return;
    }
    named = true;  // a flag without a number names a hyperflag
  }
  if (named || (!app_.hyperlink_index_present && !bare.empty() && bare[0] == kNamed)) {
    std::size_t from = row.find(kNamed);
    from = from == std::string::npos ? 0 : from + 1;
    std::size_t end = row.find(']', from);
    // A link without its closing "]" names nothing: word pick just ends.
    if (end == std::string::npos) return;
    follow_named_link(row.substr(from, end - from));
    app_.search_running = 1;
    app_.keep_highlights = true;
    return;
  }
  if (row.find(kComment) != std::string::npos) {
    app_.comment_shown = false;
    app_.footnote_pane_open = false;
    app_.comments.toggle_comment();
    app_.line_marker = 0;
    return;
  }
  if (!word.empty() && word[0] == kObject) {
    std::string link = word.substr(1);
    if (!link.empty() && link.back() == kObject) link.pop_back();
    app_.line_marker = 0;
    char type = link.empty() ? ' ' : static_cast<char>(text::upper_char(static_cast<unsigned char>(link[0])));
    if (type == 'V') {
      if (!app_.directory.file_exists("master.crt")) return;
      f.Picture1->visible = false;
      app_.charts.show_chart_from_link(link.substr(1));
      app_.navigation.show_selected_page();
      return;
    }
    if (type == 'P') {
      if (mono()) link = "M" + link;
      std::string program = program_file(link, {".EXE", ".COM"});
      if (!program.empty()) {
        app_.books.run_external_program(program, true);
        f.List1->set_list_index(remembered);
        app_.keep_highlights = false;
      }
      return;
    }
    if (type == 'F') {
      if (os::is_plain_name(link) && app_.directory.file_exists(link)) {
        app_.figures.show_figure(link);
        app_.keep_highlights = false;
        f.List1->set_list_index(remembered);
      }
      return;
    }
  }
  // HyperSearch: the word, with its blanks, searched for with the dialog's settings.
  leave_word_pick();
  app_.result_code = -1;
  if (app_.search_running > 0) return;
  app_.search.form9.Text1->set_text(word);
  app_.search.run_search();
}

// ---------------------------------------------------------------- links

void Hyperlinks::references_uninstalled_data() {
  app_.ui.message_box("         HyperLink\r\rReferences Uninstalled Data");
}

void Hyperlinks::follow_numbered_link(double n) {
  reader::Form2& f = app_.form2();
  f.Label19->caption = text::number_text(n);
  app_.search.push_return_point();
  std::int64_t count = 0;
  std::optional<os::RecordFile> index;
  if (app_.directory.file_exists(kIndexFile)) {
    index.emplace(app_.directory.resolve_inside(kIndexFile), records::location_record_size,
                  os::RecordFile::Access::read);
    count = index->record_count();
  }
  double record = text::round_half_even(n);
  if (!(record >= 1 && record <= static_cast<double>(count))) return references_uninstalled_data();
  index->read(static_cast<std::int64_t>(record), app_.location_buffer);
  index->close();
  records::ConstLocationRecord rec(app_.location_buffer);
  if (rec.line_marker() == 0) return references_uninstalled_data();
  std::string book(rec.book_file());
  if (book != app_.current_book_file) {
    int p = app_.books.installed_book_position(book);
    if (p == 0) return references_uninstalled_data();
    f.List2->set_list_index(p - 1);
    app_.books.open_book(p);
  }
  // The record is the location buffer now: the reader goes there as to any saved position.
  app_.navigation.go_to_location();
  app_.suppress_chapter_mode = app::flag_true;
}

void Hyperlinks::follow_named_link(const std::string& name) {
  reader::Form2& f = app_.form2();
  f.Label19->visible = false;
  f.Label19->caption.clear();
  std::vector<std::string> flags = app_.directory.list_matching("*.HRK");
  if (name.empty() || flags.empty()) return;
  f.Label19->caption = name;
  app_.search.push_return_point();
  app_.marks.find_mark_and_go(name, flags.front(), "*.HRK");
}

void Hyperlinks::store_numbered_target() {
  app::trapped(app::location::hyperlinks, [&] {
    reader::Form2& f = app_.form2();
    double n = std::floor(text::leading_number(app_.prompt_line.ask("Ind")));
    // Only record numbers from 1 are written.
    if (!(n >= 1 && n <= 2'000'000'000)) return;
    // A chapter without pages has no position to store.
    if (f.List1->count() == 0) return;
    app_.navigation.capture_location();
    os::RecordFile index(app_.directory.resolve_for_writing(kIndexFile), records::location_record_size,
                         os::RecordFile::Access::read_write);
    index.write(static_cast<std::int64_t>(n), app_.location_buffer);
    index.sync();
    index.close();
  });
}

// ---------------------------------------------------------------- the prompt keys

void Hyperlinks::jump_to_hyperlink() {
  app::trapped(app::location::hyperlinks, [&] {
    std::string answer = app_.prompt_line.ask("Hyp");
    app_.reader.reset_line_colours();
    if (!annotations::PromptLine::cancelled(answer)) {
      double n = text::leading_number(answer);
      if (app_.hyperlink_index_present && n > 0)
        follow_numbered_link(n);
      else
        follow_named_link(text::rtrim(answer));
    }
    app_.keep_highlights = true;
  });
}

void Hyperlinks::figure_link() {
  app::trapped(app::location::hyperlinks, [&] {
    std::string answer = text::upper(text::ltrim(app_.prompt_line.ask("Fi1g")));
    if (!answer.empty() && !annotations::PromptLine::cancelled(answer)) {
      if (answer[0] != 'F') answer = "F" + answer;
      if (os::is_plain_name(answer) && app_.directory.file_exists(answer)) app_.figures.show_figure(answer);
    }
    app_.keep_highlights = true;
  });
}

void Hyperlinks::picture_link() {
  app::trapped(app::location::hyperlinks, [&] {
    std::string answer = text::upper(text::ltrim(app_.prompt_line.ask("Pic")));
    if (!answer.empty() && !annotations::PromptLine::cancelled(answer)) {
      if (answer[0] != 'P') answer = "P" + answer;
      if (mono()) answer = "M" + answer;
      if (answer.find('.') == std::string::npos) {
        std::string program = program_file(answer, {".EXE", ".COM", ".BAT"});
        if (!program.empty()) app_.books.run_external_program(program, true);
      }
    }
    app_.keep_highlights = true;
  });
}

}  // namespace search
