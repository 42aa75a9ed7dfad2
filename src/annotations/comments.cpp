#include "annotations/comments.hpp"

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/failure_trap.hpp"
#include "os/record_file.hpp"
#include "text/number_text.hpp"
#include "text/strings.hpp"

namespace annotations {
namespace {

// The comment file's name up to and including its ".".
std::string comment_base(const std::string& comment_file) {
  return comment_file.substr(0, comment_file.find('.') + 1);
}

bool is_main_comment_file(const std::string& name) {
  return text::iequals(name.substr(name.size() >= 3 ? name.size() - 3 : 0), "CMT");
}

}  // namespace

Comments::Comments(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.mencomments->attach([this] { toggle_comment(); });
  for (std::size_t i = 0; i < f.mentarray.size(); ++i)
    f.mentarray[i]->attach([this, i] { select_comment_file(static_cast<int>(i)); });
  app_.reader.quick_keys.attach('C', [this] { toggle_comment(); },
                                [this] { return app_.form2().mencomments->visible; });
}

void Comments::build_comment_menu() {
  reader::Form2& f = app_.form2();
  std::vector<std::string> alternates;
  for (auto& m : app_.directory.list_matching(comment_base(app_.comment_file) + "CM*"))
    if (!is_main_comment_file(m)) alternates.push_back(m);
  if (alternates.empty()) {
    f.mencoment->visible = false;
    return;
  }
  f.mencoment->visible = true;
  for (std::size_t i = 0; i < f.mentarray.size(); ++i) f.mentarray[i]->visible = i == 0;
  for (auto& m : alternates) {
    char last = m.back();
    if (last >= '1' && last <= '9') f.mentarray[static_cast<std::size_t>(last - '0')]->visible = true;
  }
}

std::int64_t Comments::selected_record() const {
  return static_cast<std::int64_t>(app_.reader.first_page_before()) +
         app_.form2().List1->list_index() + 1;
}

void Comments::read_comment_record(std::int64_t r) {
  app_.page_buffer.fill(0);
  records::PageRecord(app_.page_buffer).clear_lines();
  if (r < 1 || !app_.directory.file_exists(app_.comment_file)) return;
  os::RecordFile file(app_.directory.resolve_inside(app_.comment_file), records::page_record_size,
                      os::RecordFile::Access::read);
  // Beyond the last whole record the file would give zeros; the comment is empty there.
  if (r <= file.record_count()) file.read(r, app_.page_buffer);
}

void Comments::show_comment() {
  app::trapped(app::location::comments, [&] {
    reader::Form2& f = app_.form2();
    f.Label32->caption = text::number_text(records::ConstPageRecord(app_.page_buffer).number_field());
    app_.line_marker = 0;
    app_.reader.reset_line_colours();
    read_comment_record(selected_record());
    f.Label30->caption = is_main_comment_file(app_.comment_file) ? std::string() : app_.comment_file;
    for (forms::Label* l : {f.Label30, f.Label31, f.Label32, f.Label33}) l->visible = true;
    f.Label33->caption = text::number_text(records::ConstPageRecord(app_.page_buffer).number_field());
    app_.reader.draw_page_lines();
  });
}

void Comments::toggle_comment() {
  // A chapter without pages has no page to comment on.
  if (app_.form2().List1->count() == 0) return;
  if (!app_.comment_shown) {
    footnote_pane_saved_ = app_.footnote_pane_open;
    app_.footnote_pane_open = false;
    show_comment();
    app_.comment_shown = true;
    return;
  }
  if (footnote_pane_saved_) app_.footnote_pane_open = true;
  app_.navigation.show_selected_page();
  app_.comment_shown = false;
}

void Comments::select_comment_file(int i) {
  if (app_.form2().List1->count() == 0) return;
  app_.comment_file = comment_base(app_.comment_file) + (i == 0 ? std::string("CMT") : "CM" + std::to_string(i));
  if (app_.directory.file_exists(app_.comment_file)) show_comment();
  app_.comment_shown = true;
}

}  // namespace annotations
