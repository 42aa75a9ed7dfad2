// Bursts of keys on a real terminal (tmux), through the loop probe: keys that reach the program
// together are each handled in full, and the screen is shown once after them, the same screen
// as the keys sent one at a time give.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/text_helpers.hpp"
#include "support/tmux_session.hpp"

namespace input_burst_test {

namespace {

using testing_support::joined;
using testing_support::repeated;
using testing_support::TmuxSession;

const std::string kLoopProbe = READER_BUILD_DIR "/loop_probe";

TmuxSession::Options loop_probe() {
  TmuxSession::Options o;
  o.argv = {kLoopProbe};
  o.env = {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
  return o;
}

std::vector<std::string> lines(const std::string& screen) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The screen without its last row, where the probe counts its updates.
std::string above_the_count(const std::string& screen) {
  std::vector<std::string> l = lines(screen);
  if (l.size() > 24) l.resize(24);
  std::string out;
  for (const std::string& line : l) out += line + "\n";
  return out;
}

bool shows_updates(TmuxSession& t, int n) {
  const std::string want = "updates " + std::to_string(n);
  return t.wait_until([&](const std::string& s) {
    std::vector<std::string> l = lines(s);
    return l.size() >= 25 && l[24].rfind(want, 0) == 0 && l[24].size() == want.size();
  });
}

class InputBurstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  }
};

// Each burst starts with "w", a key whose handler takes 300 ms, so that all the keys after it
// are waiting by the time it returns however the terminal splits them.
TEST_F(InputBurstTest, ABurstIsShownOnceAndEndsAsKeyByKey) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> expected_rows;  // rows 20 and 21
  };
  const Case cases[] = {
      {"100 Down", joined({{"w"}, repeated("Down", 100)}), {"  selected entry 101", ""}},
      {"PgDn", joined({{"w"}, repeated("NPage", 3), {"Down"}}), {"  selected entry 29", ""}},
      {"a modal form inside",
       joined({{"w"}, repeated("Down", 50), {"m"}, repeated("Down", 5), {"Enter"},
               repeated("Down", 50)}),
       {"  selected entry 101", "  picked choice 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession burst(loop_probe());
    TmuxSession one_by_one(loop_probe());
    ASSERT_TRUE(shows_updates(burst, 1)) << burst.last_screen();
    ASSERT_TRUE(shows_updates(one_by_one, 1)) << one_by_one.last_screen();

    burst.send_keys(c.keys);
    int shown = 1;
    for (const std::string& key : c.keys) {
      one_by_one.send_keys({key});
      ASSERT_TRUE(shows_updates(one_by_one, ++shown)) << key << "\n" << one_by_one.last_screen();
    }
    ASSERT_TRUE(burst.wait_until([&](const std::string& s) {
      return above_the_count(s) == above_the_count(one_by_one.last_screen());
    })) << burst.last_screen() << "\nkey by key:\n" << one_by_one.last_screen();
    std::vector<std::string> l = lines(one_by_one.last_screen());
    ASSERT_GE(l.size(), 22U);
    EXPECT_EQ(std::vector<std::string>({l[20], l[21]}), c.expected_rows);
    // The first screen, and one after the burst.
    EXPECT_TRUE(shows_updates(burst, 2)) << burst.last_screen();
  }
}

}  // namespace

}  // namespace input_burst_test
