// List boxes whose entries are made on demand, for lists of millions of entries (the page list
// of a damaged book can claim 9 million pages).
#include <gtest/gtest.h>

#include <stdexcept>

#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "toolkit_scene.hpp"

namespace list_box_test {

using namespace forms;
using namespace toolkit_test;

using OnDemandList = Fixture;

namespace {
constexpr int kMillions = 9'000'000;
}

// Entries, the selected text, drawing and key movement work as for stored entries, making only
// the labels that are asked for or drawn.
TEST_F(OnDemandList, BehavesLikeAStoredListAndMakesOnlyWhatIsShown) {
  long made = 0;
  list->set_items(kMillions, [&](int i) {
    ++made;
    return std::to_string(i + 1);
  });
  EXPECT_TRUE(list->on_demand());
  EXPECT_EQ(list->count(), kMillions);
  EXPECT_EQ(list->item(0), "1");
  EXPECT_EQ(list->item(kMillions - 1), "9000000");
  EXPECT_EQ(list->item(kMillions), "");
  EXPECT_EQ(list->item(-1), "");
  EXPECT_EQ(list->text(), "");
  struct Step {
    const char* key;
    int index;
    const char* first_row;  // the list's top row as drawn, list at column 2, row 2
  };
  const Step steps[] = {{"Down", 0, " 1"},          {"End", kMillions - 1, " 8999996"},
                        {"PgUp", kMillions - 5, " 8999996"}, {"Home", 0, " 1"},
                        {"PgDn", 4, " 1"},          {"9", 8, " 5"}};
  for (const Step& st : steps) {
    script.key(st.key);
    script.check([&, st](const Screen& s) {
      EXPECT_EQ(list->list_index(), st.index) << st.key;
      EXPECT_EQ(list->text(), std::to_string(st.index + 1)) << st.key;
      EXPECT_EQ(s.row_utf8(2).substr(2, 10), fit_text(st.first_row, 10)) << st.key;
      EXPECT_LT(made, 100) << st.key << ": labels made for one key and one drawing";
      made = 0;
    });
  }
  run_script(ui);
}

// A digit selects the next entry that begins with it. Numbered entries find it by arithmetic;
// other lists search a bounded stretch, or ask the helper the caller gave.
TEST_F(OnDemandList, DigitsSelectWithoutVisitingMillionsOfEntries) {
  list->set_numbered_items(kMillions, 1, 3);  // "001", "002", ... "9000000"
  EXPECT_EQ(list->item(0), "001");
  EXPECT_EQ(list->item(999), "1000");
  struct Case {
    int from;
    char digit;
    int selects;
  };
  const Case cases[] = {{-1, '0', 0},           {0, '0', 1},     {98, '0', 0},     {0, '1', 99},
                        {99, '1', 100},         {199, '1', 999}, {1999998, '1', 99}, {0, '9', 899},
                        {kMillions - 1, '9', 899}, {5, 'x', 5}};
  for (const Case& c : cases) {
    list->set_list_index(c.from);
    list->default_key_press(ui, c.digit);
    EXPECT_EQ(list->list_index(), c.selects) << c.from << " " << c.digit;
  }

  long made = 0;
  auto label = [&](int i) {
    ++made;
    return std::to_string(i + 1);
  };
  list->set_items(kMillions, label);
  list->set_list_index(1999998);  // "1999999": the next "1…" is "1", all the way round
  list->default_key_press(ui, '1');
  EXPECT_LE(made, ListBox::on_demand_search_limit);
  made = 0;
  list->set_list_index(0);
  list->default_key_press(ui, '5');
  EXPECT_EQ(list->list_index(), 4);

  int asked = 0;
  list->set_items(kMillions, label, [&](int from, int ch) {
    ++asked;
    return ch == '1' && from <= 9 ? 9 : -1;
  });
  list->set_list_index(1999998);
  list->default_key_press(ui, '1');
  EXPECT_EQ(list->list_index(), 9);
  EXPECT_EQ(asked, 2) << "after the selection, then from the start";
}

// An on-demand list holds no entries of its own: adding or removing one is refused; clear()
// makes it an empty stored list again.
TEST_F(OnDemandList, AddAndRemoveAreRefusedAndClearMakesItStoredAgain) {
  list->set_numbered_items(kMillions, 1, 1);
  list->set_list_index(7);
  EXPECT_THROW(list->add_item("x"), std::logic_error);
  EXPECT_THROW(list->remove_item(0), std::logic_error);
  EXPECT_EQ(list->count(), kMillions);
  EXPECT_EQ(list->text(), "8");
  list->clear();
  EXPECT_FALSE(list->on_demand());
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->list_index(), -1);
  list->add_item("b");
  list->add_item("a");
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1), "a");
}

}  // namespace list_box_test
