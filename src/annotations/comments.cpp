#include "annotations/comments.hpp"

#include <string>
#include <vector>

#include "app/app.hpp"
#include "text/strings.hpp"

namespace annotations {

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
  std::string base = app_.comment_file.substr(0, app_.comment_file.find('.') + 1);
  std::vector<std::string> alternates;
  for (auto& m : app_.directory.list_matching(base + "CM*"))
    if (!text::iequals(m.substr(m.size() >= 3 ? m.size() - 3 : 0), "CMT")) alternates.push_back(m);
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

void Comments::toggle_comment() {}
void Comments::select_comment_file(int) {}

}  // namespace annotations
