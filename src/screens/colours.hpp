#pragma once
// The colour schemes of the reader window: a pair for the frames, labels and lists and a pair
// for the 18 text lines, the Original Color and Mono Color schemes, the "=" and "-" steps of
// the text colours, and the settings file "def.dta".
#include <vector>

namespace app {
class App;
}
namespace forms {
class Control;
}

namespace screens {

struct Scheme;

class Colours {
 public:
  explicit Colours(app::App& app);

  // Start-up: "def.dta" when it exists, else the Original Color scheme; then "/M".
  void start_up();

  void apply_frame_colours();
  void apply_text_back_colour();
  void apply_text_fore_colour();
  void set_original_colours();
  void set_mono_colours();
  void load_colours();
  void save_colours();
  // The "=" and "-" keys.
  void step_text_fore_colour();
  void step_text_back_colour();

 private:
  // Sets the variables of a scheme (Original Color or Mono Color) and applies them.
  void apply_scheme(const Scheme& scheme);
  std::vector<forms::Control*> frame_controls() const;
  std::vector<forms::Control*> text_controls() const;
  app::App& app_;
};

}  // namespace screens
