// The terminal back end on a real terminal (tmux), through the probe program: glyphs, keys,
// the mouse and its wheel, the cursor, resizing and the small-terminal notice, child programs,
// every way out and every signal (the terminal restored), flow control, and refusing terminals
// it cannot drive; and the reader itself quitting from a terminal too small for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/book_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace terminal_test {

namespace {

using testing_support::terminal_restored;
using testing_support::TmuxSession;
using Protocol = TmuxSession::MouseProtocol;

const std::string kProbe = READER_BUILD_DIR "/toolkit_probe";
constexpr const char* kGlyphs = "☺ ♥ ♦ § ► ─ █ ▓ ◘";

TmuxSession::Options probe(const std::string& term,
                           std::vector<std::pair<std::string, std::string>> env = {}) {
  TmuxSession::Options o;
  o.argv = {kProbe};
  o.env = {{"TERM", term}, {"LC_ALL", "C.UTF-8"}};
  for (auto& [name, value] : env) {
    auto same = [&key = name](const auto& e) { return e.first == key; };
    std::erase_if(o.env, same);
    o.env.emplace_back(name, value);
  }
  return o;
}

std::vector<std::string> lines(const std::string& screen) {
  std::vector<std::string> out;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string row(const std::string& screen, std::size_t r) {
  std::vector<std::string> l = lines(screen);
  return r < l.size() ? l[r] : std::string();
}

// The probe counts events on row 5 and shows the newest on row 6.
bool reported(TmuxSession& t, int count, const std::string& event) {
  return t.wait_until([&](const std::string& s) {
    return row(s, 5) == "events " + std::to_string(count) && row(s, 6) == event;
  });
}

// The terminal modes the program sets, as tmux sees them.
constexpr const char* kModes =
    "screen #{alternate_on} mouse #{mouse_any_flag} sgr #{mouse_sgr_flag} "
    "keypad #{keypad_cursor_flag} cursor #{cursor_flag}";

constexpr const char* kQuitHint = "Make it larger, or press Esc then Enter to quit.";

// Terminals whose descriptions ask for each of the mouse report forms.
struct MouseTerminal {
  std::string term;
  Protocol protocol;
};
const MouseTerminal kMouseTerminals[] = {{"xterm-256color", Protocol::sgr},
                                         {"tmux-256color", Protocol::x10},
                                         {"screen-256color", Protocol::x10}};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed; it runs these tests";
  }
};

TEST_F(TerminalTest, GlyphsInUnicodeOrAscii) {
  struct Case {
    const char* locale;
    const char* glyphs;
  };
  for (const Case& c : {Case{"C.UTF-8", kGlyphs}, Case{"C", "@ * + $ > - # % @"}}) {
    SCOPED_TRACE(c.locale);
    TmuxSession t(probe("tmux-256color", {{"LC_ALL", c.locale}}));
    EXPECT_TRUE(t.wait_until([&](const std::string& s) { return row(s, 2) == c.glyphs; }))
        << t.last_screen();
  }
}

TEST_F(TerminalTest, DecodesKeys) {
  TmuxSession t(probe("tmux-256color"));
  ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();

  struct Case {
    std::string input;
    bool typed;  // literal text rather than a key name
    std::string expected;
  };
  const Case cases[] = {
      {"F5", false, "key code=116 shift=0 ch=0"},
      {"M-x", false, "key code=88 shift=4 ch=0"},
      {"M-5", false, "key code=116 shift=0 ch=0"},  // Esc then a digit stands for the F-key
      {"Escape", false, "key code=27 shift=0 ch=27"},
      {"C-Left", false, "key code=37 shift=2 ch=0"},
      {"BTab", false, "key code=9 shift=1 ch=9"},
      {"C-a", false, "key code=65 shift=2 ch=1"},
      {"Enter", false, "key code=13 shift=0 ch=13"},
      {"\xc3\xa9", true, "key code=130 shift=0 ch=130"},  // é
      {"A", true, "key code=65 shift=1 ch=65"},
  };
  int count = 0;
  for (const Case& c : cases) {
    if (c.typed) t.send_text(c.input);
    else t.send_keys({c.input});
    EXPECT_TRUE(reported(t, ++count, c.expected)) << c.input << "\n" << t.last_screen();
  }
  EXPECT_EQ(t.pane_format("#{cursor_flag}"), "0");
  t.send_keys({"c"});
  EXPECT_TRUE(reported(t, ++count, "key code=67 shift=0 ch=99")) << t.last_screen();
  EXPECT_EQ(t.pane_format("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 12,20");
}

TEST_F(TerminalTest, MouseButtonsMapToCells) {
  for (const MouseTerminal& c : kMouseTerminals) {
    SCOPED_TRACE(c.term);
    TmuxSession t(probe(c.term));
    ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
    t.mouse_press(10, 5, 1, c.protocol);
    EXPECT_TRUE(reported(t, 1, "mouse press 1 at 10,5 shift=0")) << t.last_screen();
    t.mouse_release(10, 5, 1, c.protocol);
    EXPECT_TRUE(reported(t, 2, "mouse release 1 at 10,5 shift=0")) << t.last_screen();
    t.mouse_press(79, 24, 3, c.protocol);
    EXPECT_TRUE(reported(t, 3, "mouse press 2 at 79,24 shift=0")) << t.last_screen();
    t.mouse_release(79, 24, 3, c.protocol);
    EXPECT_TRUE(reported(t, 4, "mouse release 2 at 79,24 shift=0")) << t.last_screen();
  }
}

// Reports that reach the program together (two quick clicks) all arrive, in their order.
TEST_F(TerminalTest, QuickClicksKeepEveryReportInOrder) {
  for (const MouseTerminal& c : kMouseTerminals) {
    SCOPED_TRACE(c.term);
    TmuxSession t(probe(c.term));
    ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
    t.mouse_clicks({{10, 5}, {12, 6}}, 1, c.protocol);
    EXPECT_TRUE(reported(t, 4, "mouse release 1 at 12,6 shift=0")) << t.last_screen();
  }
}

TEST_F(TerminalTest, SmallTerminalShowsNoticeUntilItGrows) {
  TmuxSession t(probe("tmux-256color"));
  ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();

  t.resize(60, 20);
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("needs a terminal of 80 × 25") != std::string::npos &&
           s.find("60 × 20.") != std::string::npos;
  })) << t.last_screen();
  EXPECT_EQ(t.last_screen().find(kGlyphs), std::string::npos);
  t.send_keys({"x"});  // not delivered while the notice shows

  t.resize(80, 25);
  EXPECT_TRUE(reported(t, 1, "resize 80x25")) << t.last_screen();
  EXPECT_EQ(row(t.last_screen(), 2), kGlyphs);
  EXPECT_EQ(t.last_screen().find("needs a terminal"), std::string::npos);
  EXPECT_EQ(row(t.last_screen(), 24).substr(0, 12), "bottom right");
}

TEST_F(TerminalTest, SmallTerminalPassesTheKeysThatQuit) {
  TmuxSession t(probe("tmux-256color"));
  ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
  t.resize(60, 20);
  ASSERT_TRUE(t.wait_for_text(kQuitHint)) << t.last_screen();

  // Only Esc, Q, Enter, Left, Right and Tab pass. Esc and Enter come as close together as
  // Alt+Enter would, and are still the two keys.
  t.send_keys({"x", "C-q", "F5", "Up", "Escape", "Enter", "Left", "Right", "Tab"});
  t.resize(80, 25);
  EXPECT_TRUE(reported(t, 6, "resize 80x25")) << t.last_screen();
  EXPECT_EQ(row(t.last_screen(), 7), "key code=9 shift=0 ch=9");
  EXPECT_EQ(row(t.last_screen(), 8), "key code=39 shift=0 ch=0");
  EXPECT_EQ(row(t.last_screen(), 9), "key code=37 shift=0 ch=0");

  // Q ends the probe while the notice shows.
  t.resize(60, 20);
  ASSERT_TRUE(t.wait_for_text(kQuitHint)) << t.last_screen();
  t.send_keys({"q"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_EQ(t.pane_format(kModes), "screen 0 mouse 0 sgr 0 keypad 0 cursor 1");
}

TEST_F(TerminalTest, ReaderQuitsFromASmallTerminal) {
  testing_support::TempDir books;
  testing_support::write_book(books.path(),
                              testing_support::BookSpec::simple("DATA.ABC", "Small Book", {2}));
  TmuxSession::Options o = TmuxSession::reader_on(books.path());
  o.width = 60;
  o.height = 20;
  TmuxSession t(o);
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("needs a terminal of 80 × 25") != std::string::npos &&
           s.find("60 × 20.") != std::string::npos && s.find(kQuitHint) != std::string::npos;
  })) << t.last_screen();

  // Esc asks whether to quit, out of sight; Enter answers OK.
  t.send_keys({"Escape"});
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_EQ(t.exit_status(), 0);
  EXPECT_TRUE(terminal_restored(t.stty_after())) << t.stty_after();
  EXPECT_EQ(t.pane_format(kModes), "screen 0 mouse 0 sgr 0 keypad 0 cursor 1");
  EXPECT_TRUE(t.wait_for_text("Version ─► Read V-8.3")) << t.last_screen();
  EXPECT_EQ(t.last_screen().find("needs a terminal"), std::string::npos) << t.last_screen();
}

TEST_F(TerminalTest, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* name;
    int signal;           // sent to the program, or 0
    const char* key;      // typed, when no signal
    int status;
  };
  const Case cases[] = {
      {"quit key", 0, "q", 0},
      {"SIGTERM", SIGTERM, nullptr, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, nullptr, 128 + SIGHUP},
      {"Ctrl+C", 0, "C-c", 128 + SIGINT},
      {"SIGQUIT", SIGQUIT, nullptr, 128 + SIGQUIT},
      {"SIGUSR1", SIGUSR1, nullptr, 128 + SIGUSR1},
      {"SIGALRM", SIGALRM, nullptr, 128 + SIGALRM},
      {"crash", 0, "a", 128 + SIGABRT},
      {"SIGTRAP", SIGTRAP, nullptr, 128 + SIGTRAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession t(probe("xterm-256color"));
    ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
    EXPECT_EQ(t.pane_format(kModes), "screen 1 mouse 1 sgr 1 keypad 1 cursor 0");
    if (c.signal) t.signal(c.signal);
    else t.send_keys({c.key});
    ASSERT_TRUE(t.wait_exit()) << t.last_screen();
    EXPECT_EQ(t.exit_status(), c.status);
    EXPECT_TRUE(terminal_restored(t.stty_after())) << t.stty_after();
    // Back on the shell's screen, mouse reports off, the cursor shown.
    EXPECT_EQ(t.pane_format(kModes), "screen 0 mouse 0 sgr 0 keypad 0 cursor 1");
    EXPECT_EQ(t.capture().find("probe"), std::string::npos) << t.last_screen();
  }
}

TEST_F(TerminalTest, StepsAsideForAChildProgram) {
  TmuxSession t(probe("xterm-256color", {{"PROBE_CHILD", "stty -a > child-stty; echo child output"}}));
  ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
  t.send_keys({"s"});
  ASSERT_TRUE(reported(t, 1, "key code=83 shift=0 ch=115")) << t.last_screen();
  // The child had the terminal as the shell leaves it.
  EXPECT_TRUE(terminal_restored(t.dir().read_file("child-stty")));
  // Afterwards the whole screen is back, with the keypad and the mouse.
  EXPECT_EQ(row(t.last_screen(), 2), kGlyphs);
  EXPECT_EQ(t.last_screen().find("child output"), std::string::npos);
  EXPECT_EQ(t.pane_format(kModes), "screen 1 mouse 1 sgr 1 keypad 1 cursor 0");
  t.send_keys({"F2"});
  EXPECT_TRUE(reported(t, 2, "key code=113 shift=0 ch=0")) << t.last_screen();
  t.mouse_press(3, 4, 1, Protocol::sgr);
  EXPECT_TRUE(reported(t, 3, "mouse press 1 at 3,4 shift=0")) << t.last_screen();
  t.send_keys({"C-s"});  // flow control is off again
  EXPECT_TRUE(reported(t, 4, "key code=83 shift=2 ch=19")) << t.last_screen();
}

TEST_F(TerminalTest, SignalsThatDoNotEndIt) {
  struct Case {
    const char* name;
    int signal;
    bool ignored_by_shell;  // started as under nohup
  };
  const Case cases[] = {
      {"SIGXFSZ", SIGXFSZ, false},  // an oversized write fails instead
      {"SIGPIPE", SIGPIPE, false},  // so does writing into a closed pipe
      {"SIGUSR1 ignored by the shell", SIGUSR1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession::Options o = probe("xterm-256color");
    if (c.ignored_by_shell) o.argv = {"sh", "-c", "trap '' USR1; exec \"$0\"", kProbe};
    TmuxSession t(o);
    ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
    t.signal(c.signal);
    t.send_keys({"x"});
    EXPECT_TRUE(reported(t, 1, "key code=88 shift=0 ch=120")) << t.last_screen();
    EXPECT_EQ(t.pane_format(kModes), "screen 1 mouse 1 sgr 1 keypad 1 cursor 0");
    t.send_keys({"q"});
    ASSERT_TRUE(t.wait_exit()) << t.last_screen();
    EXPECT_EQ(t.exit_status(), 0);
    EXPECT_TRUE(terminal_restored(t.stty_after())) << t.stty_after();
  }
}

TEST_F(TerminalTest, CtrlSAndCtrlQAreKeysNotFlowControl) {
  TmuxSession t(probe("xterm-256color"));
  ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
  t.send_keys({"C-s"});
  EXPECT_TRUE(reported(t, 1, "key code=83 shift=2 ch=19")) << t.last_screen();
  t.send_keys({"x"});  // the screen is not stopped
  EXPECT_TRUE(reported(t, 2, "key code=88 shift=0 ch=120")) << t.last_screen();
  t.send_keys({"C-q"});
  EXPECT_TRUE(reported(t, 3, "key code=81 shift=2 ch=17")) << t.last_screen();
  t.send_keys({"q"});
  ASSERT_TRUE(t.wait_exit()) << t.last_screen();
  EXPECT_TRUE(terminal_restored(t.stty_after())) << t.stty_after();
}

TEST_F(TerminalTest, MouseWheelNotchesMapToCells) {
  for (const MouseTerminal& c : kMouseTerminals) {
    SCOPED_TRACE(c.term);
    TmuxSession t(probe(c.term));
    ASSERT_TRUE(t.wait_for_text(kGlyphs)) << t.last_screen();
    t.mouse_wheel(10, 5, -1, c.protocol);
    EXPECT_TRUE(reported(t, 1, "mouse wheel -1 at 10,5 shift=0")) << t.last_screen();
    t.mouse_wheel(79, 24, +1, c.protocol);
    EXPECT_TRUE(reported(t, 2, "mouse wheel 1 at 79,24 shift=0")) << t.last_screen();
    // A left press after the notches is still a press.
    t.mouse_press(3, 4, 1, c.protocol);
    EXPECT_TRUE(reported(t, 3, "mouse press 1 at 3,4 shift=0")) << t.last_screen();
  }
}

TEST_F(TerminalTest, RefusesTerminalsItCannotDrive) {
  struct Case {
    const char* term;
    bool stdout_to_file;
    const char* message;
  };
  const Case cases[] = {
      {"dumb", false, "toolkit_probe: the terminal \"dumb\" cannot position the cursor"},
      {"no-such-terminal", false, "toolkit_probe: the terminal type \"no-such-terminal\" is unknown"},
      {"xterm-256color", true, "toolkit_probe: standard output is not a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxSession::Options o = probe(c.term);
    if (c.stdout_to_file) o.stdout_to = std::filesystem::path("out.txt");
    TmuxSession t(o);
    ASSERT_TRUE(t.wait_exit()) << t.capture();
    EXPECT_EQ(t.exit_status(), 1);
    EXPECT_TRUE(terminal_restored(t.stty_after())) << t.stty_after();
    // The message and nothing else: no escape sequences, no cleared or garbled screen.
    std::vector<std::string> shown;
    for (const std::string& l : lines(t.capture()))
      if (!l.empty()) shown.push_back(l);
    ASSERT_EQ(shown.size(), 1u) << t.last_screen();
    EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
    if (c.stdout_to_file) {
      EXPECT_EQ(t.dir().read_file("out.txt"), "");
    }
  }
}

}  // namespace

}  // namespace terminal_test
