#include "screens/colours.hpp"

#include "app/app.hpp"
#include "os/text_file.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"

namespace screens {
namespace {

constexpr const char* kSettingsFile = "def.dta";

// A value above 15 becomes 0, and the variable with it.
int clamp_colour(int& value) {
  if (value > 15 || value < 0) value = 0;
  return value;
}

}  // namespace

Colours::Colours(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.defsave->attach([this] { save_colours(); });
  // Choosing a scheme replaces the saved settings at once.
  f.menoriginal->attach([this] {
    set_original_colours();
    save_colours();
  });
  f.mono->attach([this] {
    set_mono_colours();
    save_colours();
  });
}

std::vector<forms::Control*> Colours::frame_controls() const {
  reader::Form2& f = app_.form2();
  std::vector<forms::Control*> out;
  for (int k = 1; k <= 18; ++k) out.push_back(f.line[static_cast<std::size_t>(k)]);
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{f.Frame2, f.Label19, f.Label20, f.Label21, f.Label22,
                                              f.Label23, f.Label24, f.Label25, f.Label26, f.Label28,
                                              f.Label32, f.Label33, f.Frame1, f.List1, f.List3})
    out.push_back(c);
  return out;
}

std::vector<forms::Control*> Colours::text_controls() const {
  reader::Form2& f = app_.form2();
  std::vector<forms::Control*> out;
  for (int k = 1; k <= 18; ++k) out.push_back(f.line[static_cast<std::size_t>(k)]);
  out.push_back(f.Frame2);
  return out;
}

void Colours::start_up() {
  if (app_.directory.file_exists(kSettingsFile))
    load_colours();
  else
    set_original_colours();
  if (app_.options.mono) set_mono_colours();
}

void Colours::apply_frame_colours() {
  auto& s = app_.ui.display_settings;
  bool colour = app_.colour_display;
  s[forms::display::access_key_fore] = 15;
  s[forms::display::menu_back] = 7;
  s[forms::display::menu_fore] = 0;
  s[forms::display::selected_back] = colour ? 4 : 0;
  s[forms::display::selected_fore] = colour ? 14 : 7;
  s[forms::display::three_d] = colour ? -1 : 0;
  int back = clamp_colour(app_.frame_back_colour);
  int fore = clamp_colour(app_.frame_fore_colour);
  for (forms::Control* c : frame_controls()) {
    c->back_colour = back;
    c->fore_colour = fore;
  }
}

void Colours::apply_text_back_colour() {
  int back = clamp_colour(app_.text_back_colour);
  for (forms::Control* c : text_controls()) c->back_colour = back;
}

void Colours::apply_text_fore_colour() {
  int fore = clamp_colour(app_.text_fore_colour);
  for (forms::Control* c : text_controls()) c->fore_colour = fore;
}

struct Scheme {
  bool colour_display;
  int frame_back, frame_fore, text_fore, text_back;
};

namespace {
constexpr Scheme kOriginal{true, 3, 0, 0, 7};
constexpr Scheme kMono{false, 7, 0, 7, 0};
}  // namespace

void Colours::apply_scheme(const Scheme& scheme) {
  app_.colour_display = scheme.colour_display;
  app_.frame_back_colour = scheme.frame_back;
  app_.frame_fore_colour = scheme.frame_fore;
  apply_frame_colours();
  app_.text_fore_colour = scheme.text_fore;
  app_.text_back_colour = scheme.text_back;
  apply_text_fore_colour();
  apply_text_back_colour();
  app_.line_marker = 0;
}

void Colours::set_original_colours() { apply_scheme(kOriginal); }

void Colours::set_mono_colours() { apply_scheme(kMono); }

void Colours::load_colours() {
  // Values the file lacks keep those of the Original Color scheme; text that is not a number
  // reads as 0.
  double values[5] = {0, 3, 0, 7, -1};
  try {
    os::TextInput in(app_.directory.resolve_inside(kSettingsFile));
    for (double& v : values) {
      if (in.eof()) break;
      v = in.read_number();
    }
  } catch (const os::Failure& f) {
    if (f.number() != 62 && f.number() != 23) throw;
  }
  auto whole = [](double v) { return text::saturating_int(v); };
  app_.frame_fore_colour = whole(values[0]);
  app_.frame_back_colour = whole(values[1]);
  app_.text_fore_colour = whole(values[2]);
  app_.text_back_colour = whole(values[3]);
  app_.colour_display = values[4] != 0;
  apply_frame_colours();
  apply_text_back_colour();
  apply_text_fore_colour();
}

void Colours::save_colours() {
  auto shortest = [](int v) { return text::number_plain(v); };
  std::string line = shortest(app_.frame_fore_colour) + "," + shortest(app_.frame_back_colour) +
                     "," + shortest(app_.text_fore_colour) + "," +
                     shortest(app_.text_back_colour) + "," +
                     shortest(app_.colour_display ? -1 : 0);
  // The new settings replace the old file whole; a save that fails leaves it as it was and
  // says why.
  try {
    os::TextOutput out(app_.directory.resolve_for_writing(kSettingsFile),
                       os::TextOutput::Mode::replace);
    out.write_line(line);
    out.close();
  } catch (const os::Failure& failure) {
    app_.ui.message_box(std::string(kSettingsFile) + "  NOT Saved\r\r" + failure.message());
  }
}

void Colours::step_text_fore_colour() {
  ++app_.text_fore_colour;
  apply_text_fore_colour();
}

void Colours::step_text_back_colour() {
  ++app_.text_back_colour;
  apply_text_back_colour();
}

}  // namespace screens
