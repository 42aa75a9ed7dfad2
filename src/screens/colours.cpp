/*
 * Sets the reader window's colours from a built-in scheme or from the settings file, and writes
 * them back to that file. The current colours live in core_.state.colours; both apply_scheme and
 * load_colours fill it and then have the window apply it. save_colours writes whatever stands
 * there, so the menu handlers set a scheme first and save afterwards.
 */
#include "screens/colours.hpp"

#include "core/core.hpp"
#include "core/options.hpp"
#include "core/state.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/failure.hpp"
#include "os/text_file.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace screens {
namespace {

constexpr const char* kSettingsFile = "def.dta";

}  // namespace

Colours::Colours(core::Core& core) : core_(core) {
  const reader::ReaderMenus& menus = core_.window.menus();
  menus.colour_save.attach([this] { save_colours(); });
  // Choosing a scheme replaces the saved settings at once.
  menus.original_colour.attach([this] {
    set_original_colours();
    save_colours();
  });
  menus.mono_colour.attach([this] {
    set_mono_colours();
    save_colours();
  });
}

void Colours::start_up() {
  if (core_.directory.file_exists(kSettingsFile))
    load_colours();
  else
    set_original_colours();
  // Comes last so that mono wins over the loaded colours. Nothing is saved here, so the file keeps
  // its own.
  if (core_.options.mono) set_mono_colours();
}

// Kept outside the unnamed namespace because the header declares screens::Scheme for apply_scheme.
struct Scheme {
  bool colour_display;
  int frame_back, frame_fore, text_fore, text_back;
};

namespace {
// Mind the order: the frame pair is back then fore, the text pair fore then back. Here that is
// frame 0 on 3 and text 0 on 7.
constexpr Scheme kOriginal{true, 3, 0, 0, 7};
constexpr Scheme kMono{false, 7, 0, 7, 0};
}  // namespace

void Colours::apply_scheme(const Scheme& scheme) {
  core::ColourSettings& colours = core_.state.colours;
  reader::ReaderWindow& window = core_.window;
  colours.colour_display = scheme.colour_display;
  colours.frame_back_colour = scheme.frame_back;
  colours.frame_fore_colour = scheme.frame_fore;
  window.apply_frame_colours();
  colours.text_fore_colour = scheme.text_fore;
  colours.text_back_colour = scheme.text_back;
  window.apply_text_fore_colour();
  window.apply_text_back_colour();
  core_.state.page.line_marker = 0;
}

void Colours::set_original_colours() { apply_scheme(kOriginal); }

void Colours::set_mono_colours() { apply_scheme(kMono); }

// The file holds frame fore, frame back, text fore, text back and the display flag, in that order.
// A file with just 7,0 changes the frame pair and leaves text 0 on 7 with the flag set.
void Colours::load_colours() {
  // Values the file lacks keep those of the Original Color scheme; text that is not a number
  // reads as 0.
  double values[5] = {0, 3, 0, 7, -1};
  try {
    os::TextInput in(core_.directory.resolve_inside(kSettingsFile));
    for (double& v : values) {
      if (in.eof()) break;
      v = in.read_number();
    }
  } catch (const os::Failure& f) {
    // These two failures just end the reading, and the values read so far stay in use; other
    // failures go on to the caller.
    if (f.number() != 62 && f.number() != 23) throw;
  }
  auto whole = [](double v) { return text::saturating_int(v); };
  core::ColourSettings& colours = core_.state.colours;
  colours.frame_fore_colour = whole(values[0]);
  colours.frame_back_colour = whole(values[1]);
  colours.text_fore_colour = whole(values[2]);
  colours.text_back_colour = whole(values[3]);
  colours.colour_display = values[4] != 0;
  reader::ReaderWindow& window = core_.window;
  window.apply_frame_colours();
  window.apply_text_back_colour();
  window.apply_text_fore_colour();
}

// Must keep the order load_colours reads. The Original Color scheme is written as 0,3,0,7,-1.
void Colours::save_colours() {
  auto shortest = [](int v) { return text::number_plain(v); };
  const core::ColourSettings& c = core_.state.colours;
  std::string line = shortest(c.frame_fore_colour) + "," + shortest(c.frame_back_colour) + "," +
                     shortest(c.text_fore_colour) + "," + shortest(c.text_back_colour) + "," +
                     shortest(c.colour_display ? -1 : 0);
  // The new settings replace the old file whole; a save that fails leaves it as it was and
  // says why.
  try {
    os::TextOutput out(core_.directory.resolve_for_writing(kSettingsFile),
                       os::TextOutput::Mode::replace);
    out.write_line(line);
    // Closed inside the try, so that a failure raised on closing is also reported as not saved.
    out.close();
  } catch (const os::Failure& failure) {
    core_.ui.message_box(std::string(kSettingsFile) + "  NOT Saved\r\r" + failure.message());
  }
}

}  // namespace screens
