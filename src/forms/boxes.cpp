// Message and input boxes: small modal forms built for one question and unloaded after it.
#include "forms/ui.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "forms/keys.hpp"

namespace forms {

namespace {

// A carriage return ends a line and line feeds are dropped, so "a\r\nb" gives "a" and "b". The
// result has at least one entry: empty text gives one empty line, and a trailing carriage return
// adds an empty last line.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(current);
      current.clear();
    } else if (c != '\n') {
      current.push_back(c);
    }
  }
  lines.push_back(current);
  return lines;
}

}  // namespace

// A message or input box stands apart from the program's forms: the control under it keeps
// the focus as far as the program can tell (no LostFocus when the box opens, no GotFocus when
// it closes), and has it back afterwards. The box's buttons end it with end_modal, which
// closes a box without a focus move.
int Ui::run_box(Form& box) {
  int result = 0;
  try {
    result = run_modal(box, true);
  } catch (...) {
    unload(box);  // also when a handler ends the program from inside the box
    throw;
  }
  // The form is a local variable of message_box() or input_box(), so it is unloaded on both ways
  // out of here, before its destructor runs.
  unload(box);
  return result;
}

// Builds the box on the stack, runs it and returns the result value of the button chosen. A type
// that is neither ok_cancel nor abort_retry_ignore gets a single OK button.
int Ui::message_box(std::string_view text, int type, std::string_view title) {
  std::vector<std::string> lines = split_lines(text);
  struct Choice {
    const char* caption;
    int result;
    char letter;
  };
  std::vector<Choice> choices;
  if (type == box::ok_cancel)
    choices = {{"OK", box::ok, 'O'}, {"Cancel", box::cancel, 'C'}};
  else if (type == box::abort_retry_ignore)
    choices = {
        {"Abort", box::abort, 'A'}, {"Retry", box::retry, 'R'}, {"Ignore", box::ignore, 'I'}};
  else
    choices = {{"OK", box::ok, 'O'}};

  // Each button is its caption plus 4 columns, with 2 columns between buttons; the last gap is
  // taken off again. OK and Cancel give 6 + 2 + 10 = 18.
  int buttons_width = 0;
  for (auto& c : choices)
    buttons_width += static_cast<int>(std::string_view(c.caption).size()) + 4 + 2;
  buttons_width -= 2;
  int inner = buttons_width;
  for (auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  inner = std::max(inner, static_cast<int>(title.size()) + 2);
  inner = std::min(inner, screen_width - 4);
  int width = inner + 4;
  // The 4 extra rows leave a blank row between the text and the buttons at height - 3. With 3
  // lines the height is 7, the text fills rows 0 to 2 and the buttons stand on row 4. Lines beyond
  // the capped height are not shown.
  int height = std::min(static_cast<int>(lines.size()), screen_height - 4) + 4;

  Form form("MessageBox", (screen_width - width) / 2, (screen_height - height) / 2, width, height);
  form.border_style = BorderStyle::single;
  form.shown_over_hidden_forms = true;
  form.caption = std::string(title);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < height - 4; ++i) {
    auto& label = form.add<Label>("Line" + std::to_string(i + 1), 1, static_cast<int>(i), inner, 1);
    label.caption = lines[i];
  }
  std::vector<CommandButton*> buttons;
  int x = 1 + (inner - buttons_width) / 2;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    int w = static_cast<int>(std::string_view(choices[i].caption).size()) + 4;
    auto& b = form.add<CommandButton>(std::string("Button") + choices[i].caption, x, height - 3, w,
                                      1, choices[i].caption);
    b.tab_index = static_cast<int>(i);
    b.is_default = i == 0;
    b.is_cancel = choices[i].result == box::cancel || type == box::ok_only;
    // Copied into the handler by value, because the loop variables are gone by the time the button
    // is clicked.
    int value = choices[i].result;
    b.on_click = [this, &form, value] { end_modal(form, value); };
    buttons.push_back(&b);
    x += w + 2;
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The handler refers to the local vectors `buttons` and `choices`; that holds because
    // run_box() returns before they go out of scope.
    buttons[i]->on_key_down = [this, &buttons, &choices, i](int& code, int) {
      std::size_t n = buttons.size();
      if (code == key::left || code == key::right) {
        // Adding n before subtracting keeps the remainder from going negative: with three buttons,
        // left from button 0 gives (0 + 3 - 1) % 3 = 2.
        std::size_t next = code == key::left ? (i + n - 1) % n : (i + 1) % n;
        set_focus(*buttons[next]);
        code = 0;
        return;
      }
      for (std::size_t k = 0; k < n; ++k) {
        if (code == choices[k].letter) {
          post_click(*buttons[k]);
          code = 0;
          return;
        }
      }
    };
  }
  form.active_control = buttons.front();
  int result = run_box(form);
  // A result of 0 means the box ended without a button's value; the caller then gets the first
  // button's result.
  return result == 0 ? choices.front().result : result;
}

// Returns the text after OK and an empty string otherwise, so a caller cannot tell Cancel from an
// empty entry.
std::string Ui::input_box(std::string_view prompt, std::string_view title,
                          std::string_view default_text) {
  std::vector<std::string> lines = split_lines(prompt);
  int inner = 50;
  for (auto& l : lines) inner = std::max(inner, static_cast<int>(l.size()));
  inner = std::min(inner, screen_width - 4);
  int width = inner + 4;
  int rows = static_cast<int>(lines.size());
  int height = rows + 7;
  Form form("InputBox", (screen_width - width) / 2, (screen_height - height) / 2, width, height);
  form.border_style = BorderStyle::single;
  form.shown_over_hidden_forms = true;
  form.caption = std::string(title);
  for (int i = 0; i < rows; ++i) {
    auto& label = form.add<Label>("Prompt" + std::to_string(i + 1), 1, i, inner, 1);
    label.caption = lines[static_cast<std::size_t>(i)];
  }
  auto& text = form.add<TextBox>("Text1", 1, rows, inner, 3);
  text.framed = true;
  text.set_text(std::string(default_text));
  text.tab_index = 0;
  constexpr int accepted = 1;
  // With inner = 50, OK covers columns 16 to 23 and Cancel 26 to 35, which leaves a gap of 2
  // around the middle.
  auto& ok = form.add<CommandButton>("OK", inner / 2 - 9, rows + 3, 8, 1, "OK");
  ok.is_default = true;
  ok.tab_index = 1;
  ok.on_click = [this, &form] { end_modal(form, accepted); };
  auto& cancel = form.add<CommandButton>("Cancel", inner / 2 + 1, rows + 3, 10, 1, "Cancel");
  cancel.is_cancel = true;
  cancel.tab_index = 2;
  cancel.on_click = [this, &form] { end_modal(form, 0); };
  form.active_control = &text;
  // The text is read after the box has been unloaded; `form` still owns the text box until this
  // function returns.
  return run_box(form) == accepted ? text.text : std::string();
}

}  // namespace forms
