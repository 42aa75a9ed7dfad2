#pragma once
// The figure viewer Form5: a figure or information file shown in a framed window sized to its
// text (or to the size its header gives) at the place its header gives, until a key or a click
// closes it. In hyperflag edit mode the author moves the window with the arrow keys and Enter
// stores its place and size in the file's header.
#include <string>

#include "forms/form.hpp"

namespace core {
struct Core;
}

namespace search {

struct Form5 : forms::Form {
  Form5();
  forms::PictureBox* Picture1;  // always the window's size
};

class FigureViewer {
 public:
  // Attaches the information menu's entries: each shows its information file.
  explicit FigureViewer(core::Core& core);

  // Shows the figure or information file of that name from the book directory; returns when
  // the window has closed (and the header is rewritten, after Enter in hyperflag edit mode).
  void show_figure(const std::string& file_name);

  Form5 form5;

 private:
  void set_width(int w);
  void set_height(int h);
  // The viewer's answers: closed, or closed with Enter in hyperflag edit mode, which stores
  // the window's place and size.
  static constexpr int closed = 0;
  static constexpr int place_stored = 13;
  void key_down(int& code);
  // Writes the window's place and size as the file's new header, the rest of it unchanged.
  void rewrite_header(const std::string& file_name);
  core::Core& core_;
};

}  // namespace search
