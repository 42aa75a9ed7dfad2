// Bursts of keys, all waiting at once as a terminal writes them when keys come faster than the
// screen: every key does all it does (pages, the line marker, modal forms, the footnote editor),
// the screen is shown once after the burst, and it is the screen the same keys give one by one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"
#include "support/text_helpers.hpp"

namespace key_burst_test {

using namespace testing_support;

namespace {

struct Outcome {
  forms::Screen screen;
  long presents = 0;
};

// The reader on Alpha (chapters of 150 and 3 pages) and Delta, given `keys` `step` apart on the
// script's clock (0: all at once).
Outcome run_keys(const std::vector<std::string>& keys, std::chrono::milliseconds step) {
  ScriptedReader r;
  write_book(r.dir.path(), BookSpec::simple("DATA.ABC", "Alpha", {150, 3}));
  write_book(r.dir.path(), BookSpec::simple("DATA.DEF", "Delta", {4}));
  r.script.step_delay = step;
  for (const std::string& k : keys) r.script.key(k);
  r.run();
  return {r.script.screen(), r.script.presents()};
}

std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.push_back(c == ' ' ? "Space" : std::string(1, c));
  return out;
}

bool shows(const forms::Screen& s, const std::string& text) {
  return s.dump_utf8().find(text) != std::string::npos;
}

}  // namespace

TEST(KeyBurst, ShownOnceAndTheSameAsKeyByKey) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string shown;  // on the final screen
  };
  const Case cases[] = {
      {"100 Down", repeated("Down", 100), "Chapter 1 page 101 line 1 "},
      {"PgDn and the line marker", joined({repeated("PgDn", 2), repeated("Space", 21), {"Down"}}),
       "Chapter 1 page 37 line 1 "},
      {"a book mark's prompt and the book list inside the burst",
       joined({repeated("Down", 3), {"S"}, typed("mk"), {"Enter"}, repeated("Down", 2), {"F6"},
               {"Down", "Enter"}, repeated("Down", 2), {"G"}}),
       "│ MK │"},
      // Enter makes the footnote file; the editor reads its keys itself.
      {"typing into the footnote editor",
       joined({{"Down", "E", "Enter"}, typed("a few words"), {"F10", "X"}}),
       "a few words"},
  };
  const long at_start = run_keys({}, milliseconds(50)).presents;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome one_by_one = run_keys(c.keys, milliseconds(50));
    Outcome burst = run_keys(c.keys, milliseconds(0));
    EXPECT_TRUE(shows(one_by_one.screen, c.shown)) << one_by_one.screen.dump_utf8();
    EXPECT_EQ(burst.screen, one_by_one.screen) << "burst:\n"
                                               << burst.screen.dump_utf8() << "key by key:\n"
                                               << one_by_one.screen.dump_utf8();
    EXPECT_GE(one_by_one.presents, at_start + static_cast<long>(c.keys.size()));
    EXPECT_LE(burst.presents, at_start + 1);
  }
}

}  // namespace key_burst_test
