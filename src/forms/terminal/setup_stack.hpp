#pragma once
// The terminal is set up as a stack of steps, each with its undo. Leaving the program (normally,
// by an exception, or on a stop signal) undoes every step from the top; stepping aside for a
// child program pauses the steps that have a pause and resumes them in order afterwards.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace forms::terminal {

class SetupStack {
 public:
  struct Step {
    std::string name;
    std::function<void()> undo;    // on the way out
    std::function<void()> pause;   // around a child program; empty: the step stays
    std::function<void()> resume;  // after the child program
  };

  SetupStack() = default;
  SetupStack(const SetupStack&) = delete;
  SetupStack& operator=(const SetupStack&) = delete;
  ~SetupStack() { unwind(); }

  void push(Step step) { steps_.push_back(std::move(step)); }

  // Undoes every step, newest first. An undo that fails does not stop the others.
  void unwind() noexcept {
    while (!steps_.empty()) {
      Step step = std::move(steps_.back());
      steps_.pop_back();
      if (step.undo) {
        try {
          step.undo();
        } catch (...) {
        }
      }
    }
  }

  void pause() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
      if (it->pause) it->pause();
  }

  void resume() {
    for (Step& step : steps_)
      if (step.resume) step.resume();
  }

 private:
  std::vector<Step> steps_;
};

}  // namespace forms::terminal
