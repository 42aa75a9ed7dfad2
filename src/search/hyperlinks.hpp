#pragma once
// Hyperlinks and word search on the page text: a click selects a line (and opens the object
// link it holds), a press starts word-pick mode in which a clicked word is followed as a link
// or searched for, contents lines jump to their chapter, numbered links go to the records of
// "index.hyp" and named links to the hyperflags; the J, I and P keys take a link at the
// prompt line; in hyperflag edit mode M stores a link target or a hyperflag.
#include <array>
#include <string>
#include <string_view>

namespace annotations {
class Comments;
class Marks;
}  // namespace annotations
namespace core {
struct Core;
}
namespace screens {
class ChartViewer;
}

namespace search {

class FigureViewer;
class Search;

class Hyperlinks {
 public:
  Hyperlinks(core::Core& core, annotations::Marks& marks, annotations::Comments& comments,
             Search& search, FigureViewer& figures, screens::ChartViewer& charts);

  // A click on text line k (1..18).
  void line_click(int k);
  // The object link of the marked line, as selecting the line opens it (the line_selected
  // notice; `line` is the stored 60-character line).
  void open_line_link(std::string_view line);

  void enter_word_pick();
  void leave_word_pick();
  // A press in word-pick mode at column x, row y of the text area (from 0).
  void pick_word(int button, int x, int y);

  void follow_numbered_link(double n);
  void follow_named_link(const std::string& name);
  // M in hyperflag edit mode when "index.hyp" was there at start-up.
  void store_numbered_target();

  // The J, I and P keys: a link typed at the prompt line.
  void jump_to_hyperlink();
  void figure_link();
  void picture_link();

 private:
  // A line of a contents chapter: opens the chapter it names; false when it names none.
  bool open_contents_line(const std::string& row);
  void dispatch(const std::string& word, const std::string& row, int remembered);
  // The program file a link names with one of the extensions, if one is there.
  std::string program_file(const std::string& base, std::initializer_list<const char*> extensions);
  void references_uninstalled_data();
  bool mono() const;

  core::Core& core_;
  annotations::Marks& marks_;
  annotations::Comments& comments_;
  Search& search_;
  FigureViewer& figures_;
  screens::ChartViewer& charts_;
  std::array<std::string, 19> saved_captions_{};  // lines 1..18 when word pick began
  std::string saved_status_text_;
  std::string picked_word_;
  bool word_pick_ = false;
};

}  // namespace search
