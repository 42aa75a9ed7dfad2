#include "annotations/marks.hpp"

#include <algorithm>
#include <vector>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "os/record_file.hpp"
#include "os/replace_file.hpp"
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

Marks::Marks(app::App& app) : marker_list(app), app_(app) {
  reader::Form2& f = app_.form2();
  f.setmark->attach([this] {
    set_book_mark();
    app_.keep_highlights = true;
    app_.reader.set_marker_colours();
    app_.reader.select_line();
  });
  f.gomark->attach([this] {
    app_.keep_highlights = false;
    go_to_book_mark();
    app_.reader.select_line();
    app_.reader.set_marker_colours();
    app_.keep_highlights = true;
  });
  reader::QuickKeys& keys = app_.reader.quick_keys;
  // In hyperflag edit mode M stores a numbered link target when "index.hyp" was there at
  // start-up, a hyperflag otherwise.
  keys.attach(
      'M',
      [this] {
        if (app_.hyperlink_index_present)
          app_.hyperlinks.store_numbered_target();
        else
          set_hyperflag();
        app_.keep_highlights = true;
      },
      [this] { return app_.hyperflag_edit; });
  keys.attach('S', [this] {
    set_book_mark();
    app_.keep_highlights = true;
  });
  keys.attach('G', [this] {
    go_to_book_mark();
    app_.keep_highlights = true;
  });
}

std::string Marks::mark_file_name() const {
  return records::companion_name(app_.current_book_file, app_.hyperflag_edit ? "HRK" : "MRK");
}

std::string_view Marks::active_pattern() const { return app_.hyperflag_edit ? "*.HRK" : "*.MRK"; }

void Marks::load_marker_list() {
  app::trapped(app::location::marks, [&] {
    if (app_.hyperflag_edit) {
      app_.status_line = "EDIT FLAG IN EFFECT EDITING HYPERFLAGS M-To Set";
      app_.form2().Label25->caption = app_.status_line;
    }
    std::vector<std::string> names;
    std::size_t longest = 0;
    bool any_file = false;
    records::LocationRecords last;
    for (const std::string& file : app_.directory.list_matching(active_pattern())) {
      any_file = true;
      records::LocationRecords scanned = read_location_records(app_.directory.resolve_inside(file));
      if (scanned.empty_file) {
        app_.directory.remove_file(file);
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
    if (last.count() > 0) last.load_into(app_.location_buffer, last.count() - 1);
    forms::ListBox& list = marker_list.list();
    list.set_stored_items(std::move(names));
    if (any_file) {
      marker_list.fit_width(static_cast<int>(longest));
      if (list.count() > 0) list.set_list_index(0);
    }
    app_.mark_list_count = list.count();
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
  os::RecordFile out(app_.directory.resolve_for_writing(file), location_record_size,
                     os::RecordFile::Access::read_write);
  // A damaged file's part record at the end is written over: the new record follows the
  // whole ones.
  out.write(out.record_count() + 1, app_.location_buffer);
  out.sync();
  out.close();
}

void Marks::set_book_mark() {
  app::trapped(app::location::marks, [&] {
    forms::ListBox& list = marker_list.list();
    // The position a search left in the buffer is kept before anything reads marks into it.
    records::LocationBuffer kept = app_.location_buffer;
    if (!app_.auto_mark && app_.mark_list_count == 0) load_marker_list();
    if (app_.hyperflag_edit) return;  // S sets no book mark while hyperflags are edited
    std::string file = mark_file_name();
    int known = app_.mark_list_count;
    int remembered = list.list_index();
    std::string name;
    auto finish = [&] {
      if (!app_.auto_mark) list.set_list_index(remembered);
      app_.result_code = 0;
    };
    if (app_.auto_mark) {
      name = default_mark_name(known);
    } else {
      std::string proposal;
      for (;;) {
        std::string answer = app_.prompt_line.ask("Set", proposal);
        remembered = list.list_index();
        name = upper_trimmed(answer);
        int listed = std::min(known, list.count());
        for (int i = 0; i < listed; ++i) {
          if (upper_trimmed(list.item(i)) == name) {
            app_.ui.message_box(name + " USED");
            finish();
            return;
          }
        }
        if (PromptLine::cancelled(name)) {
          finish();
          return;
        }
        if (!name.empty()) break;
        // The user sees the proposal and may edit or accept it.
        proposal = default_mark_name(known);
      }
    }
    records::LocationRecord rec(app_.location_buffer);
    rec.set_name(name);
    ++app_.marks_set_count;
    if (app_.mark_from_search > 0) {
      records::ConstLocationRecord search(kept);
      rec.set_book_file(app_.current_book_file);
      rec.set_page_record(search.page_record());
      rec.set_page_index(search.page_index());
      rec.set_chapter_index(search.chapter_index());
      rec.set_line_marker(search.line_marker());
      rec.set_chapter_number(search.chapter_number());
      rec.set_chapter_scroll_value(search.chapter_scroll_value());
      rec.set_chapter_scroll_max(search.chapter_scroll_max());
      app_.result_code = 0;
      app_.mark_from_search = 0;
    } else {
      app_.navigation.capture_location();
    }
    append_location(file);
    ++app_.mark_list_count;
    if (!app_.auto_mark) load_marker_list();
    finish();
  });
}

void Marks::set_hyperflag() {
  app::trapped(app::location::marks, [&] {
    std::string file = mark_file_name();
    std::string name = upper_trimmed(app_.prompt_line.ask("Het"));
    auto finish = [&] { app_.result_code = 0; };
    if (name.empty()) return finish();
    // Only this book's flags are compared; each record read passes through the buffer.
    if (app_.directory.file_exists(file)) {
      records::LocationRecords flags = read_location_records(app_.directory.resolve_inside(file));
      for (std::size_t i = 0; i < flags.count(); ++i) {
        flags.load_into(app_.location_buffer, i);
        if (text::rtrim(flags.at(i).name_raw()) == name) {
          app_.ui.message_box(name + " USED");
          return finish();
        }
      }
    }
    if (PromptLine::cancelled(name)) return finish();
    records::LocationRecord(app_.location_buffer).set_name(name);
    app_.navigation.capture_location();
    append_location(file);
    load_marker_list();
    finish();
  });
}

void Marks::delete_mark(std::string_view selected) {
  app::trapped(app::location::marks, [&] {
    std::string name = text::trim(selected);
    for (const std::string& file : app_.directory.list_matching(active_pattern())) {
      std::filesystem::path path = app_.directory.resolve_inside(file);
      records::LocationRecords marks = read_location_records(path);
      std::size_t count = marks.count();
      bool holds = false;
      for (std::size_t i = 0; i < count && !holds; ++i)
        holds = text::trim(marks.at(i).name_raw()) == name;
      if (!holds) continue;
      // The kept records replace the file in one step: at every moment either the old file
      // or the new one is there, complete.
      os::ReplaceFile out(app_.directory.resolve_for_writing(file));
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
  app::trapped(app::location::marks, [&] {
    if (app_.directory.any_matching("*.MRK")) app_.directory.remove_matching("*.MRK");
    app_.mark_list_count = 0;
  });
}

void Marks::go_to_book_mark() {
  app::trapped(app::location::marks, [&] {
    forms::ListBox& list = marker_list.list();
    if (list.count() != app_.mark_list_count || app_.mark_list_count == 0) load_marker_list();
    std::vector<std::string> files = app_.directory.list_matching(active_pattern());
    if (files.empty() || list.count() == 0) {
      app_.ui.message_box("No Marks Set");
      return;
    }
    if (list.list_index() < 0) list.set_list_index(0);
    marker_list.fit_height();
    app_.ui.show_modal(marker_list.form7);
    if (app_.result_code == 27) {
      app_.result_code = 0;
      return;
    }
    find_mark_and_go(text::trim(list.text()), files.front());
  });
}

void Marks::find_mark_and_go(std::string_view name, std::string_view first_file,
                             std::string_view pattern) {
  app::trapped(app::location::marks, [&] {
    if (pattern.empty()) pattern = active_pattern();
    std::string wanted = text::upper(name);
    std::vector<std::string> files = app_.directory.list_matching(pattern);
    // From the given file on, in directory order.
    auto from = std::find_if(files.begin(), files.end(),
                             [&](const std::string& f) { return text::iequals(f, first_file); });
    if (from == files.end()) from = files.begin();
    for (auto it = from; it != files.end(); ++it) {
      records::LocationRecords scanned = read_location_records(app_.directory.resolve_inside(*it));
      if (scanned.empty_file) {
        app_.directory.remove_file(*it);
        continue;
      }
      for (std::size_t i = 0; i < scanned.count(); ++i) {
        scanned.load_into(app_.location_buffer, i);
        records::ConstLocationRecord rec = scanned.at(i);
        if (upper_trimmed(rec.name_raw()) != wanted) continue;
        std::string book(rec.book_file());
        if (book != app_.current_book_file) {
          int p = app_.books.installed_book_position(book);
          if (p == 0) return;  // a mark of a book that is not installed: silently dropped
          reader::Form2& f = app_.form2();
          f.List2->set_list_index(p - 1);
          app_.books.open_book(p);
          app_.reader.open_chapter(1);
          app_.reader.show_page(static_cast<std::int64_t>(app_.page_base) + 1);
          app_.reader.set_chapter_select_mode(false);
          app_.search_stopped = app::flag_true;
        }
        app_.navigation.go_to_location();
        app_.suppress_chapter_mode = app::flag_true;
        return;
      }
    }
  });
}

}  // namespace annotations
