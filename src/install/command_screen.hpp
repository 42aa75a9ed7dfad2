#pragma once
// The install's commands (copies, joins, unpacking, programs) run the way the reader runs its
// external programs: the forms hidden and the terminal handed over, the command line shown on
// the plain terminal, the work done, the forms shown again. Work that takes longer than a
// moment (a large copy) shows under the command line how many bytes it has written so far.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "forms/ui.hpp"

namespace install {

class CommandScreen {
 public:
  static void run(forms::Ui& ui, const std::string& command_line,
                  const std::function<void(CommandScreen&)>& work);

  // The bytes written so far (an os::CopyProgress).
  void progress(std::uint64_t bytes);

 private:
  using Clock = std::chrono::steady_clock;
  CommandScreen(forms::Backend& backend, std::string shown);
  forms::Backend& backend_;
  std::string shown_;  // the command line, UTF-8, with its line end
  Clock::time_point started_;
  Clock::time_point last_shown_{};
};

}  // namespace install
