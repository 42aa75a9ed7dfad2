// The commands of the reader window: every menu entry and every quick key has the command of
// the subsystem it belongs to, and a command slot taken twice stops the program at once.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "support/temp_dir.hpp"

namespace commands_test {

namespace {

struct Built {
  testing_support::TempDir dir;
  forms::script::ScriptBackend script;
  forms::Ui ui{script};
  app::App app{ui, [this] {
                 core::Options o;
                 o.book_directory = dir.path();
                 return o;
               }()};
};

TEST(Commands, EveryMenuEntryHasItsCommand) {
  Built b;
  for (const auto& menu : b.app.window.form().menu_bar().menus()) {
    for (const auto& item : menu->items()) {
      if (item->separator()) continue;
      EXPECT_TRUE(item->attached()) << menu->name() << " / " << item->name() << " " << item->index;
    }
  }
}

TEST(Commands, EveryQuickKeyHasItsCommand) {
  Built b;
  reader::QuickKeys& keys = b.app.window.quick_keys;
  // A second attach of any letter stops the program: each letter has its one owner already.
  for (char letter : reader::QuickKeys::order) {
    SCOPED_TRACE(letter);
    EXPECT_DEATH(keys.attach(letter, [] {}), "attached twice");
  }
}

TEST(Commands, ASlotTakenTwiceStopsTheProgram) {
  Built b;
  EXPECT_DEATH(b.app.window.menus().set_book_mark.attach([] {}), "setmark: a command is attached twice");
  reader::QuickKeys keys;
  keys.attach('S', [] {});
  EXPECT_DEATH(keys.attach('S', [] {}), "quick key S: a command is attached twice");
  EXPECT_DEATH(keys.attach('Z', [] {}), "quick key Z: not a quick key");
}

// The table decides: a letter is a command only while its condition holds, and only letters of
// the table are commands at all.
TEST(Commands, QuickKeyConditions) {
  reader::QuickKeys keys;
  int ran = 0;
  bool allowed = false;
  keys.attach('F', [&] { ++ran; }, [&] { return allowed; });
  keys.attach('S', [&] { ran += 10; });
  EXPECT_FALSE(keys.run('F'));
  allowed = true;
  EXPECT_TRUE(keys.run('F'));
  EXPECT_TRUE(keys.run('S'));
  EXPECT_FALSE(keys.run('G'));  // in the table, nothing attached
  EXPECT_FALSE(keys.run('K'));  // not a quick key
  EXPECT_FALSE(keys.run(forms::key::down));
  EXPECT_EQ(ran, 11);
}

}  // namespace

}  // namespace commands_test
