#pragma once
// The single-letter commands of the page list. The table is the reader window's and fixes the
// order in which the letters are tested; each letter's command belongs to a subsystem, which
// attaches it, with the condition under which the letter is a command, when it is constructed.
#include <array>
#include <functional>

namespace reader {

class QuickKeys {
 public:
  // The letters in the order they are tested.
  static constexpr std::array<char, 16> order = {'V', 'E', 'H', 'C', 'W', 'F', 'D', 'O',
                                                 'R', 'M', 'S', 'G', 'L', 'J', 'I', 'P'};

  // Attaches the command of `letter`, which is a command only while `when` holds (always,
  // without one). A letter outside the table, or one attached twice, is a programming error
  // and stops the program.
  void attach(char letter, std::function<void()> command, std::function<bool()> when = {});

  // Runs the command of the key code (a capital letter) when the code is a letter of the table
  // with a command attached whose condition holds; gives whether it ran one.
  bool run(int code) const;

 private:
  struct Entry {
    std::function<bool()> when;
    std::function<void()> command;
  };
  static std::size_t slot(char letter);
  std::array<Entry, order.size()> entries_{};
};

}  // namespace reader
