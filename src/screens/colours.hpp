#pragma once
// The colour schemes of the reader window: a pair for the frames, labels and lists and a pair
// for the 18 text lines, the Original Color and Mono Color schemes, and the settings file
// "def.dta". The reader window puts the colours on its controls.
namespace core {
struct Core;
}

namespace screens {

struct Scheme;

class Colours {
 public:
  explicit Colours(core::Core& core);

  // Start-up: "def.dta" when it exists, else the Original Color scheme; then "/M".
  void start_up();

  void set_original_colours();
  void set_mono_colours();
  void load_colours();
  void save_colours();

 private:
  // Sets the variables of a scheme (Original Color or Mono Color) and applies them.
  void apply_scheme(const Scheme& scheme);
  core::Core& core_;
};

}  // namespace screens
