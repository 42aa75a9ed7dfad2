#pragma once
// The prompt line Form6: a one-line modal input at the foot of the screen, a three-character tag
// and a text box in yellow on light red. Setting a book mark asks "Set", a hyperflag "Het", and
// the link, figure, picture, chart and index prompts use their own tags. Enter (or the left
// button on the tag) accepts; Esc (or the right button on the tag) answers the single character
// 27, which means the user cancelled.
#include <string>
#include <string_view>

#include "forms/form.hpp"

namespace forms {
class Ui;
}

namespace reader {

struct Form6 : forms::Form {
  Form6();
  forms::Label* Label1;   // the tag
  forms::TextBox* Text1;  // the answer
};

class PromptLine {
 public:
  explicit PromptLine(forms::Ui& ui);

  // Shows the prompt with `tag` and `text` modally and gives the text of Text1 when it closes.
  std::string ask(std::string_view tag, std::string_view text = {});

  // The answer the prompt gives when the user cancelled.
  static constexpr std::string_view cancelled_answer = "\x1b";
  static bool cancelled(std::string_view answer) { return answer == cancelled_answer; }

  Form6 form6;

 private:
  void accept();
  void cancel();
  forms::Ui& ui_;
};

}  // namespace reader
