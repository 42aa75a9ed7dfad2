#include "annotations/marks.hpp"

#include <algorithm>
#include <vector>

#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/notices.hpp"
#include "core/state.hpp"
#include "forms/control.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/record_file.hpp"
#include "os/replace_file.hpp"
#include "reader/position.hpp"
#include "reader/prompt_line.hpp"
#include "reader/reader_window.hpp"
#include "records/location_record.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace annotations {
namespace {

using records::location_record_size;
using records::read_location_records;

std::string upper_trimmed(std::string_view s) { return text::upper(text::trim(s)); }

}  // namespace

Marks::Marks(core::Core& core) : marker_list(core, *this), core_(core) {
  const reader::ReaderMenus& menus = core_.window.menus();
  core::NavigationFlags& navigation = core_.state.navigation;
  menus.set_book_mark.attach([this, &navigation] {
    set_book_mark();
    navigation.keep_highlights = true;
    core_.window.set_marker_colours();
    core_.position.select_line();
  });
  menus.go_to_book_mark.attach([this, &navigation] {
    navigation.keep_highlights = false;
    go_to_book_mark();
    core_.position.select_line();
    core_.window.set_marker_colours();
    navigation.keep_highlights = true;
  });
  reader::QuickKeys& keys = core_.window.quick_keys;
  keys.attach('S', [this, &navigation] {
    set_book_mark();
    navigation.keep_highlights = true;
  });
  keys.attach('G', [this, &navigation] {
    go_to_book_mark();
    navigation.keep_highlights = true;
  });
  // The marker list names the marks of every book: it is read again whenever the books are,
  // and when the book list closes.
  core_.notices.books_reloaded.subscribe([this] { load_marker_list(); });
  core_.notices.book_list_closed.subscribe([this] { load_marker_list(); });
}

std::string Marks::mark_file_name() const {
  return records::companion_name(core_.state.book.current_book_file,
                                 core_.state.discovery.hyperflag_edit ? "HRK" : "MRK");
}

std::string_view Marks::active_pattern() const {
  return core_.state.discovery.hyperflag_edit ? "*.HRK" : "*.MRK";
}

void Marks::load_marker_list() {
  core::trapped(core::location::marks, [&] {
    os::Directory& directory = core_.directory;
    if (core_.state.discovery.hyperflag_edit) {
      core_.state.discovery.status_line = "EDIT FLAG IN EFFECT EDITING HYPERFLAGS M-To Set";
      core_.window.show_reading_status();
    }
    std::vector<std::string> names;
    std::size_t longest = 0;
    bool any_file = false;
    records::LocationRecords last;
    for (const std::string& file : directory.list_matching(active_pattern())) {
      any_file = true;
      records::LocationRecords scanned = read_location_records(directory.resolve_inside(file));
      if (scanned.empty_file) {
        directory.remove_file(file);
        continue;
      }
      for (std::size_t i = 0; i < scanned.count(); ++i) {
        std::string_view name = scanned.at(i).name_raw();
        names.emplace_back(name);
        longest = std::max(longest, text::trim(name).size());
      }
      if (scanned.count() > 0) last = std::move(scanned);
    }
    // The buffer holds the last record read, as after reading them one by one.
    if (last.count() > 0) last.load_into(core_.state.buffers.location, last.count() - 1);
    forms::ListBox& list = marker_list.list();
    list.set_stored_items(std::move(names));
    if (any_file) {
      marker_list.fit_width(static_cast<int>(longest));
      if (list.count() > 0) list.set_list_index(0);
    }
    core_.state.search.mark_list_count = list.count();
  });
}

std::string Marks::default_mark_name(int known) const {
  std::string digits;
  if (known < 9) digits += '0';
  if (known < 99) digits += '0';
  digits += text::number_plain(known + 1);
  std::string base = mark_file_name();
  return base.substr(0, base.find('.')) + "-" + digits;
}

void Marks::append_location(const std::string& file) {
  os::RecordFile out(core_.directory.resolve_for_writing(file), location_record_size,
                     os::RecordFile::Access::read_write);
  // A damaged file's part record at the end is written over: the new record follows the
  // whole ones.
  out.write(out.record_count() + 1, core_.state.buffers.location);
  out.sync();
  out.close();
}

void Marks::set_book_mark() {
  core::trapped(core::location::marks, [&] {
    core::State& state = core_.state;
    records::LocationBuffer& location = state.buffers.location;
    forms::ListBox& list = marker_list.list();
    // The position a search left in the buffer is kept before anything reads marks into it.
    records::LocationBuffer kept = location;
    if (!state.search.auto_mark && state.search.mark_list_count == 0) load_marker_list();
    if (state.discovery.hyperflag_edit) return;  // S sets no book mark while hyperflags are edited
    std::string file = mark_file_name();
    int known = state.search.mark_list_count;
    int remembered = list.list_index();
    std::string name;
    auto finish = [&] {
      if (!state.search.auto_mark) list.set_list_index(remembered);
      state.search.result_code.clear();
    };
    if (state.search.auto_mark) {
      name = default_mark_name(known);
    } else {
      std::string proposal;
      for (;;) {
        std::string answer = core_.prompt_line.ask("Set", proposal);
        remembered = list.list_index();
        name = upper_trimmed(answer);
        int listed = std::min(known, list.count());
        for (int i = 0; i < listed; ++i) {
          if (upper_trimmed(list.item(i)) == name) {
            core_.ui.message_box(name + " USED");
            finish();
            return;
          }
        }
        if (reader::PromptLine::cancelled(name)) {
          finish();
          return;
        }
        if (!name.empty()) break;
        // The user sees the proposal and may edit or accept it.
        proposal = default_mark_name(known);
      }
    }
    records::LocationRecord rec(location);
    rec.set_name(name);
    ++state.search.marks_set_count;
    if (state.search.mark_from_search) {
      records::ConstLocationRecord search(kept);
      rec.set_book_file(state.book.current_book_file);
      rec.set_page_record(search.page_record());
      rec.set_page_index(search.page_index());
      rec.set_chapter_index(search.chapter_index());
      rec.set_line_marker(search.line_marker());
      rec.set_chapter_number(search.chapter_number());
      rec.set_chapter_scroll_value(search.chapter_scroll_value());
      rec.set_chapter_scroll_max(search.chapter_scroll_max());
      state.search.result_code.clear();
      state.search.mark_from_search = false;
    } else {
      core_.position.capture_location(location);
    }
    append_location(file);
    ++state.search.mark_list_count;
    if (!state.search.auto_mark) load_marker_list();
    finish();
  });
}

void Marks::set_hyperflag() {
  core::trapped(core::location::marks, [&] {
    records::LocationBuffer& location = core_.state.buffers.location;
    std::string file = mark_file_name();
    std::string name = upper_trimmed(core_.prompt_line.ask("Het"));
    auto finish = [&] { core_.state.search.result_code.clear(); };
    if (name.empty()) return finish();
    // Only this book's flags are compared; each record read passes through the buffer.
    if (core_.directory.file_exists(file)) {
      records::LocationRecords flags = read_location_records(core_.directory.resolve_inside(file));
      for (std::size_t i = 0; i < flags.count(); ++i) {
        flags.load_into(location, i);
        if (text::rtrim(flags.at(i).name_raw()) == name) {
          core_.ui.message_box(name + " USED");
          return finish();
        }
      }
    }
    if (reader::PromptLine::cancelled(name)) return finish();
    records::LocationRecord(location).set_name(name);
    core_.position.capture_location(location);
    append_location(file);
    load_marker_list();
    finish();
  });
}

void Marks::delete_mark(std::string_view selected) {
  core::trapped(core::location::marks, [&] {
    os::Directory& directory = core_.directory;
    std::string name = text::trim(selected);
    for (const std::string& file : directory.list_matching(active_pattern())) {
      std::filesystem::path path = directory.resolve_inside(file);
      records::LocationRecords marks = read_location_records(path);
      std::size_t count = marks.count();
      bool holds = false;
      for (std::size_t i = 0; i < count && !holds; ++i)
        holds = text::trim(marks.at(i).name_raw()) == name;
      if (!holds) continue;
      // The kept records replace the file in one step: at every moment either the old file
      // or the new one is there, complete.
      os::ReplaceFile out(directory.resolve_for_writing(file));
      for (std::size_t i = 0; i < count; ++i)
        if (text::trim(marks.at(i).name_raw()) != name)
          out.write(marks.at(i).data(), location_record_size);
      out.commit();
      load_marker_list();
      return;
    }
  });
}

void Marks::kill_all_marks() {
  core::trapped(core::location::marks, [&] {
    if (core_.directory.any_matching("*.MRK")) core_.directory.remove_matching("*.MRK");
    core_.state.search.mark_list_count = 0;
  });
}

void Marks::go_to_book_mark() {
  core::trapped(core::location::marks, [&] {
    forms::ListBox& list = marker_list.list();
    const int known = core_.state.search.mark_list_count;
    if (list.count() != known || known == 0) load_marker_list();
    std::vector<std::string> files = core_.directory.list_matching(active_pattern());
    if (files.empty() || list.count() == 0) {
      core_.ui.message_box("No Marks Set");
      return;
    }
    if (list.list_index() < 0) list.set_list_index(0);
    if (!marker_list.choose()) return;
    find_mark_and_go(text::trim(list.text()), files.front());
  });
}

void Marks::find_mark_and_go(std::string_view name, std::string_view first_file,
                             std::string_view pattern) {
  core::trapped(core::location::marks, [&] {
    os::Directory& directory = core_.directory;
    core::State& state = core_.state;
    if (pattern.empty()) pattern = active_pattern();
    std::string wanted = text::upper(name);
    std::vector<std::string> files = directory.list_matching(pattern);
    // From the given file on, in directory order.
    auto from = std::find_if(files.begin(), files.end(),
                             [&](const std::string& f) { return text::iequals(f, first_file); });
    if (from == files.end()) from = files.begin();
    for (auto it = from; it != files.end(); ++it) {
      records::LocationRecords scanned = read_location_records(directory.resolve_inside(*it));
      if (scanned.empty_file) {
        directory.remove_file(*it);
        continue;
      }
      for (std::size_t i = 0; i < scanned.count(); ++i) {
        scanned.load_into(state.buffers.location, i);
        records::ConstLocationRecord rec = scanned.at(i);
        if (upper_trimmed(rec.name_raw()) != wanted) continue;
        std::string book(rec.book_file());
        if (book != state.book.current_book_file) {
          int p = core_.position.installed_book_position(book);
          if (p == 0) return;  // a mark of a book that is not installed: silently dropped
          core_.window.select_book(p - 1);
          core_.position.open_book_at_first_page(p);
          core_.window.set_chapter_select_mode(false);
          state.navigation.search_stopped = true;
        }
        core_.position.go_to_location(state.buffers.location);
        state.navigation.suppress_chapter_mode = true;
        return;
      }
    }
  });
}

}  // namespace annotations
