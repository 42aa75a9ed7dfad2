#pragma once
// Cutting the clicked word out of a page line for word pick. The blanks around the word are
// kept as the line has them (one before, one after), so the search then finds the word only
// where the same neighbours stand: a word between blanks is searched as " word ".
#include <string>
#include <string_view>

namespace search {

struct PickedWord {
  enum class Kind {
    word,     // `text` holds the word with its blanks
    blank,    // the click was on a blank
    no_word,  // the click was on a punctuation mark that starts or ends no word
  };
  Kind kind = Kind::no_word;
  std::string text;
};

// The word at column `x` (from 0) of `row`; a column past the row's end is a blank.
PickedWord extract_word(std::string_view row, int x);

}  // namespace search
