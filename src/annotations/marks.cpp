#include "annotations/marks.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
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
#include "text/numbers.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace annotations {
namespace {

using records::location_record_size;

std::string upper_trimmed(std::string_view s) { return text::upper(text::trim(s)); }

// A listed location file opened for a scan; none when it went meanwhile (another reader of the
// directory deleted it).
std::optional<records::LocationReader> open_listed(const std::filesystem::path& path) {
  try {
    return std::optional<records::LocationReader>(std::in_place, path);
  } catch (const os::Failure& failure) {
    if (failure.number() != 53) throw;
    return std::nullopt;
  }
}

// A number that gives a record number (from 1 up) once rounded, as the chapter number and
// the page record of every position the reader stores do; not NaN, an infinity, 0 or less.
bool record_number(float v) {
  std::optional<std::int32_t> n = text::checked_int(v);
  return n && *n >= 1;
}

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
    const auto bound = static_cast<std::size_t>(MarkerList::max_names);
    for (const std::string& file : directory.list_matching(active_pattern())) {
      any_file = true;
      std::optional<records::LocationReader> scan = open_listed(directory.resolve_inside(file));
      if (!scan) continue;
      if (scan->empty_file()) {
        records::remove_if_empty(directory, file);
        continue;
      }
      // Past the list's bound the files are only looked at for being empty.
      while (names.size() < bound && scan->next()) {
        std::string_view name = scan->record().name_raw();
        names.emplace_back(name);
        longest = std::max(longest, text::trim(name).size());
        // The buffer ends holding the last record read, as after reading them one by one.
        scan->load_into(core_.state.buffers.location);
      }
    }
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
  // Under the lock of the file, so that the record goes after the last whole one it holds now,
  // whichever reader of the directory wrote that (a damaged part record at the end is written
  // over).
  os::RecordFile out =
      os::RecordFile::locked(core_.directory.resolve_for_writing(file), location_record_size,
                             os::RecordFile::Access::read_write);
  out.write(out.record_count() + 1, core_.state.buffers.location);
  out.sync();
  out.close();
}

bool Marks::store_location(const std::string& file) {
  try {
    append_location(file);
    return true;
  } catch (const os::Failure& failure) {
    core_.ui.message_box(not_saved_message(file, failure));
    return false;
  }
}

bool Marks::usable(const records::ConstLocationRecord& mark, std::string_view file) {
  if (record_number(mark.chapter_number()) && record_number(mark.page_record())) return true;
  core_.ui.message_box("File\r\r" + std::string(file) + "  Damaged\r\r" + os::failure_message(63));
  return false;
}

std::string not_saved_message(std::string_view file, const os::Failure& failure) {
  return "File\r\r" + std::string(file) + "  NOT Saved\r\r" + failure.message();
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
    if (!store_location(file)) {
      // Told once: the search goes on showing its hits instead of marking each of them.
      state.search.auto_mark = false;
      return finish();
    }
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
      if (std::optional<records::LocationReader> flags =
              open_listed(core_.directory.resolve_inside(file))) {
        while (flags->next()) {
          flags->load_into(location);
          if (text::rtrim(flags->record().name_raw()) == name) {
            core_.ui.message_box(name + " USED");
            return finish();
          }
        }
      }
    }
    if (reader::PromptLine::cancelled(name)) return finish();
    records::LocationRecord(location).set_name(name);
    core_.position.capture_location(location);
    if (!store_location(file)) return finish();
    load_marker_list();
    finish();
  });
}

void Marks::delete_mark(std::string_view selected) {
  core::trapped(core::location::marks, [&] {
    os::Directory& directory = core_.directory;
    std::string name = text::trim(selected);
    auto named = [&](const records::LocationReader& scan) {
      return text::trim(scan.record().name_raw()) == name;
    };
    for (const std::string& file : directory.list_matching(active_pattern())) {
      // Read and rewritten under the file's lock: a record another reader adds meanwhile waits
      // for the new file and goes into it.
      std::optional<os::RecordFile> locked;
      try {
        locked.emplace(os::RecordFile::locked(directory.resolve_inside(file), location_record_size,
                                              os::RecordFile::Access::read));
      } catch (const os::Failure& failure) {
        if (failure.number() != 53) throw;
        continue;  // deleted meanwhile by another reader
      }
      os::RecordFile& held = *locked;
      bool holds = false;
      for (records::LocationReader scan(held); !holds && scan.next();) holds = named(scan);
      if (!holds) continue;
      // The kept records replace the file in one step: at every moment either the old file
      // or the new one is there, complete.
      os::ReplaceFile out(directory.resolve_for_writing(file));
      for (records::LocationReader scan(held); scan.next();)
        if (!named(scan)) out.write(scan.record().data(), location_record_size);
      out.commit();
      held.close();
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
      std::optional<records::LocationReader> scan = open_listed(directory.resolve_inside(*it));
      if (!scan) continue;
      if (scan->empty_file()) {
        records::remove_if_empty(directory, *it);
        continue;
      }
      while (scan->next()) {
        scan->load_into(state.buffers.location);
        records::ConstLocationRecord rec = scan->record();
        if (upper_trimmed(rec.name_raw()) != wanted) continue;
        std::string book(rec.book_file());
        int p = 0;
        if (book != state.book.current_book_file) {
          p = core_.position.installed_book_position(book);
          if (p == 0) return;  // a mark of a book that is not installed: silently dropped
        }
        if (!usable(rec, *it)) return;
        if (p != 0) {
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
