/*
 * Asks for one line of text in a modal form and returns what its text box holds at the end. ask
 * fills the form and shows it; the key and mouse handlers end it through accept or cancel.
 */
#include "reader/prompt_line.hpp"

#include "forms/keys.hpp"
#include "forms/ui.hpp"

namespace reader {
namespace {

constexpr int kYellow = 14;
constexpr int kLightRed = 12;

}  // namespace

Form6::Form6() : forms::Form("Form6", 1, 23, 65, 1) {
  back_colour = kLightRed;
  fore_colour = kYellow;
  Label1 = &add<forms::Label>("Label1", 0, 0, 3, 1);
  Text1 = &add<forms::TextBox>("Text1", 3, 0, 62, 1);
  for (forms::Control* c : {static_cast<forms::Control*>(Label1), static_cast<forms::Control*>(Text1)}) {
    c->fore_colour = kYellow;
    c->back_colour = kLightRed;
  }
  active_control = Text1;
}

PromptLine::PromptLine(forms::Ui& ui) : ui_(ui) {
  // The handlers keep `this`, so the object must stay at its address while the form is in use.
  form6.Text1->on_key_press = [this](int& ch) {
    if (ch == forms::key::enter) {
      ch = 0;
      accept();
    } else if (ch == forms::key::escape) {
      ch = 0;
      cancel();
    }
  };
  form6.Label1->on_mouse_down = [this](int button, int, int, int) {
    if (button == 1) accept();
    if (button == 2) cancel();
  };
}

void PromptLine::accept() { ui_.end_modal(form6, 1); }

void PromptLine::cancel() {
  // ask returns the box's text on both ways out, so the cancelled answer has to replace whatever
  // was typed.
  form6.Text1->set_text(std::string(cancelled_answer));
  ui_.end_modal(form6, 0);
}

std::string PromptLine::ask(std::string_view tag, std::string_view text) {
  form6.Label1->caption = std::string(tag);
  form6.Text1->set_text(std::string(text));
  form6.active_control = form6.Text1;
  ui_.show_modal(form6);
  return form6.Text1->text;
}

}  // namespace reader
