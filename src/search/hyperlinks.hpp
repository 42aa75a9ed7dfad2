#pragma once
// Hyperlinks and word search: line selection, word pick, numbered and named links, contents
// jumps, object links, and the prompts of the J, I and P keys. The commands are attached here;
// their work comes with the hyperlinks.
namespace app {
class App;
}

namespace search {

class Hyperlinks {
 public:
  explicit Hyperlinks(app::App& app);

  // The J, I and P keys: a link typed at the prompt line.
  void jump_to_hyperlink();
  void figure_link();
  void picture_link();
  // M in hyperflag edit mode when "index.hyp" was there at start-up.
  void store_numbered_target();

 private:
  app::App& app_;
};

}  // namespace search
