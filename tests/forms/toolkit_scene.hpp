#pragma once
// The scene most toolkit tests share: a full-screen form holding two lists, on the scripted
// back end, with a log the handlers write to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"

namespace toolkit_test {

// Runs the loop until the script has run out.
inline void run_script(forms::Ui& ui) {
  try {
    ui.run();
  } catch (const forms::script::ScriptBackend::Ended&) {
  }
}

struct Scene {
  forms::script::ScriptBackend script;
  forms::Ui ui{script};
  forms::Form main{"Main", 0, 0, 80, 25};
  forms::ListBox* list = &main.add<forms::ListBox>("List1", 2, 2, 10, 5);
  forms::ListBox* other = &main.add<forms::ListBox>("List2", 20, 2, 10, 5);
  std::vector<std::string> log;

  Scene() {
    list->tab_index = 1;
    other->tab_index = 2;
    for (int i = 1; i <= 12; ++i) list->add_item((i < 10 ? "0" : "") + std::to_string(i));
    ui.load(main);
    ui.show(main);
  }
};

struct Fixture : ::testing::Test, Scene {};

}  // namespace toolkit_test
