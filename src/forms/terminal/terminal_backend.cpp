#include "forms/terminal/terminal_backend.hpp"

#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/screen.hpp"
#include "forms/terminal/colour_map.hpp"
#include "forms/terminal/glyphs.hpp"
#include "forms/terminal/key_decoder.hpp"
#include "forms/terminal/setup_stack.hpp"
#include "forms/terminal/terminal_description.hpp"
#include "text/cp850.hpp"

// Functions rather than macros: curses' macros (clear, scroll, erase ...) collide with ours.
#define NCURSES_NOMACROS
#include <curses.h>

namespace forms::terminal {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// Signals. Every signal whose default action ends the program is taken over while the terminal
// is ours, so that none leaves the terminal in full-screen mode:
// - requests to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT and the rest) are only noted; the input
//   calls notice them and throw Interrupted, so the program unwinds, saves and restores the
//   terminal like on any other way out, and main ends it as the signal would have;
// - faults of the program itself cannot wait for that: the crash handler restores the terminal
//   with async-signal-safe calls and lets the default action go on;
// - SIGPIPE and SIGXFSZ are ignored, so writing into a closed pipe or past the file size limit
//   fails with EPIPE or EFBIG (a "Disk full" failure) instead of killing the program.
// A signal the shell had ignored (nohup) stays ignored, and another handler already there (a
// profiler's, a debugger's) stays too.

extern "C" void on_stop_signal(int sig) { os::note_stop_signal(sig); }

// The requests to end: the signals whose default action ends the program (some with a core
// file) that come from outside it rather than from a fault of its own.
std::vector<int> stop_signals() {
  std::vector<int> sigs = {
      SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
      SIGPOLL,
#elif defined(SIGIO)
      SIGIO,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  // The real-time signals end the program by default too (C library's own ones excluded).
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
  return sigs;
}

// The faults: the program cannot go on after them, not even to unwind.
constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
                                              SIGILL,  SIGTRAP, SIGSYS};
// Failed writes, better told as failures of the write.
constexpr std::array<int, 2> kIgnoredSignals = {SIGPIPE, SIGXFSZ};

// Signals taken over from their default action, with what they had, to give back.
class TakenSignals {
 public:
  // Sets `action` on each of `sigs` that has its default action now.
  void take(std::span<const int> sigs, const struct sigaction& action) {
    for (int sig : sigs) {
      struct sigaction old {};
      if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      if (sigaction(sig, &action, nullptr) == 0) taken_.push_back({sig, old, action});
    }
  }
  void give_back() const {
    for (const Taken& t : taken_) sigaction(t.sig, &t.old, nullptr);
  }
  void take_again() const {
    for (const Taken& t : taken_) sigaction(t.sig, &t.mine, nullptr);
  }

 private:
  struct Taken {
    int sig;
    struct sigaction old;
    struct sigaction mine;
  };
  std::vector<Taken> taken_;
};

// What a crash handler needs, ready before it can be needed: it may only call
// async-signal-safe functions, so no curses.
struct CrashRestore {
  int fd = -1;
  bool have_termios = false;
  struct termios termios {};
  char sequence[512] = {};
  std::size_t length = 0;
};
CrashRestore g_crash;

extern "C" void on_fatal_signal(int sig) {
  // SA_RESETHAND has put the default action back; SA_NODEFER lets raise() deliver it at once.
  if (g_crash.fd >= 0) {
    if (g_crash.length > 0) {
      ssize_t ignored = write(g_crash.fd, g_crash.sequence, g_crash.length);
      (void)ignored;
    }
    if (g_crash.have_termios) tcsetattr(g_crash.fd, TCSANOW, &g_crash.termios);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A terminal capability string without its padding marks ("$<5>"), or empty when absent.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The mouse pointer (0..12, the toolkit's styles) as xterm pointer shapes (OSC 22).

constexpr std::array<const char*, 13> kPointerShapes = {
    "left_ptr",             // 0 default
    "left_ptr",             // 1 arrow
    "crosshair",            // 2 cross
    "xterm",                // 3 I-beam
    "icon",                 // 4 icon
    "fleur",                // 5 size, four ways
    "bottom_left_corner",   // 6 size north-east / south-west
    "sb_v_double_arrow",    // 7 size north / south
    "bottom_right_corner",  // 8 size north-west / south-east
    "sb_h_double_arrow",    // 9 size west / east
    "sb_up_arrow",          // 10 up arrow
    "watch",                // 11 hourglass
    "X_cursor",             // 12 no drop
};

// The pointer shape xterm shows over text when nobody asked for another.
constexpr const char* kPointerDefault = "xterm";

std::string pointer_sequence(const char* shape) {
  return std::string("\033]22;") + shape + "\033\\";
}

// ---------------------------------------------------------------------------------------------

// curses always waits for input with a timeout here, that is in poll(), which a signal ends
// at once whatever SA_RESTART says; a stop signal that arrives just before the wait starts is
// seen at the latest after this long.
constexpr auto kInputSlice = 250ms;
// More mouse reports than curses keeps at once.
constexpr std::size_t kMouseEventsAtOnce = 16;
constexpr mmask_t kMouseMask = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED |
                               BUTTON3_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED;

bool g_open = false;

// The terminal's flow control flags (IXON, IXOFF), when it can be asked.
std::optional<tcflag_t> flow_control(int fd) {
  struct termios t {};
  if (tcgetattr(fd, &t) != 0) return std::nullopt;
  return t.c_iflag & (IXON | IXOFF);
}

// Sets the flow control flags to `flags`. curses keeps a copy of the program's modes, which it
// puts back on the first update after a child program and after Ctrl+Z; it is brought up to
// date.
void set_flow_control(int fd, tcflag_t flags) {
  struct termios t {};
  if (tcgetattr(fd, &t) != 0) return;
  const tcflag_t want = (t.c_iflag & ~static_cast<tcflag_t>(IXON | IXOFF)) | flags;
  if (want == t.c_iflag) return;
  t.c_iflag = want;
  if (tcsetattr(fd, TCSANOW, &t) == 0) def_prog_mode();
}

bool is_utf8_locale() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  std::string cs(codeset);
  for (char& c : cs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return cs == "UTF-8" || cs == "UTF8";
}

// Word-wraps the small-terminal notice to `width` columns.
std::vector<std::wstring> wrap(const std::wstring& text, int width) {
  std::vector<std::wstring> lines;
  std::wstring line;
  std::size_t pos = 0;
  const auto w = static_cast<std::size_t>(std::max(width, 1));
  while (pos < text.size()) {
    std::size_t space = text.find(L' ', pos);
    std::wstring word = text.substr(pos, space == std::wstring::npos ? std::wstring::npos
                                                                     : space - pos);
    pos = space == std::wstring::npos ? text.size() : space + 1;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > w) {  // a word longer than the line is cut
      lines.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    if (!line.empty()) line.push_back(L' ');
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct TerminalBackend::State {
  ~State() { stack.unwind(); }  // while every member the undo steps use is still there

  SetupStack stack;
  SCREEN* curses_screen = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  bool utf8 = false;
  ColourMode mode = ColourMode::mono;
  PairTable pairs{0};
  std::array<short, 256> pair_cache{};  // our fore * 16 + back → pair; -1 not asked yet
  bool xterm_like = false;

  KeyDecoder decoder;
  std::deque<InputEvent> queue;

  Screen last;             // what the program presented last
  Screen drawn;            // what is in curses' standard screen
  bool have_last = false;
  bool repaint_all = true;  // the standard screen no longer holds `drawn`
  int applied_cursor = -2;  // curs_set value in force; -2 unknown

  int width = 0;
  int height = 0;
  bool too_small = false;
  bool suspended = false;
  bool pointer_changed = false;

  // The set-up steps of open(), in the order it takes them. Each pushes onto `stack` what
  // undoes it on the way out, and what pauses and resumes it around a child program.
  void take_stop_signals();
  void ignore_failed_write_signals();
  void use_the_locale();
  void start_curses(const char* term);
  void set_keyboard_modes();
  void turn_off_flow_control();
  void turn_on_keypad();
  void learn_key_sequences();
  void set_up_colours();
  void set_up_mouse();
  void hide_cursor();
  void set_up_pointer(std::string_view term);
  void take_crash_handlers();

  Instant elapsed() const {
    return std::chrono::duration_cast<Instant>(std::chrono::steady_clock::now() - start);
  }

  void check_stop() {
    os::check_stop();
  }

  short pair_for(int fore, int back, const Look& look) {
    short& cached = pair_cache[static_cast<std::size_t>((fore & 15) * 16 + (back & 15))];
    if (cached < 0) {
      PairTable::Pair p = pairs.pair_for(look.fore, look.back);
      if (p.fresh)
        init_pair(static_cast<short>(p.number), static_cast<short>(look.fore),
                  static_cast<short>(look.back));
      cached = static_cast<short>(p.number);
    }
    return cached;
  }

  void make_cell(cchar_t& out, const Cell& cell) {
    const Look look = look_for(cell.fore, cell.back, mode);
    wchar_t glyph[2] = {L' ', L'\0'};
    if (!look.blank) {
      glyph[0] = utf8 ? static_cast<wchar_t>(text::cp850_to_unicode(cell.ch))
                      : static_cast<wchar_t>(ascii_glyph(cell.ch));
    }
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.reverse) attrs |= A_REVERSE;
    short pair = mode == ColourMode::mono ? 0 : pair_for(cell.fore, cell.back, look);
    setcchar(&out, glyph, attrs, pair, nullptr);
  }

  void draw_row(const Screen& screen, int row) {
    std::array<cchar_t, screen_width> cells{};
    for (int col = 0; col < screen_width; ++col)
      make_cell(cells[static_cast<std::size_t>(col)], screen.get(col, row));
    mvwadd_wchnstr(stdscr, row, 0, cells.data(), screen_width);
    for (int col = 0; col < screen_width; ++col) drawn.put(col, row, screen.get(col, row));
  }

  void apply_cursor(const Screen& screen) {
    int want = 0;
    switch (screen.cursor_shape()) {
      case CursorShape::hidden: want = 0; break;
      case CursorShape::thin: want = 1; break;
      case CursorShape::tall: want = 2; break;
    }
    if (!Screen::inside(screen.cursor_col(), screen.cursor_row())) want = 0;
    if (want != applied_cursor) {
      // A terminal without the tall cursor shows the thin one.
      if (curs_set(want) == ERR && want == 2) curs_set(1);
      applied_cursor = want;
    }
    if (want != 0) wmove(stdscr, screen.cursor_row(), screen.cursor_col());
  }

  void draw_screen() {
    if (repaint_all) {
      werase(stdscr);  // the margin of a larger terminal stays blank
    }
    for (int row = 0; row < screen_height; ++row) {
      bool same = !repaint_all;
      for (int col = 0; same && col < screen_width; ++col)
        same = last.get(col, row) == drawn.get(col, row);
      if (!same) draw_row(last, row);
    }
    repaint_all = false;
    apply_cursor(last);
    wnoutrefresh(stdscr);
    doupdate();
  }

  void draw_notice() {
    werase(stdscr);
    if (curs_set(0) != ERR) applied_cursor = 0;
    // The sizes are kept whole on a line (no-break spaces, shown as blanks).
    const std::wstring times = utf8 ? L"\u00A0\u00D7\u00A0" : L"\u00A0x\u00A0";
    const std::wstring text = L"This reader needs a terminal of 80" + times + L"25; this one is " +
                              std::to_wstring(width) + times + std::to_wstring(height) + L".";
    std::vector<std::wstring> lines = wrap(text, width);
    for (std::wstring& line : wrap(L"Make it larger, or press Esc then Enter to quit.", width))
      lines.push_back(std::move(line));
    for (std::wstring& line : lines) std::replace(line.begin(), line.end(), L'\u00A0', L' ');
    const int top = std::max(0, (height - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < height; ++i) {
      const int len = static_cast<int>(lines[i].size());
      mvwaddnwstr(stdscr, top + static_cast<int>(i), std::max(0, (width - len) / 2),
                  lines[i].c_str(), len);
    }
    wnoutrefresh(stdscr);
    doupdate();
    repaint_all = true;
  }

  // Re-reads the size; a terminal too small shows the notice, one big enough gets the screen
  // back whole. Gives whether the program should hear of it.
  bool take_size() {
    height = getmaxy(stdscr);
    width = getmaxx(stdscr);
    too_small = width < screen_width || height < screen_height;
    if (too_small) {
      draw_notice();
      return false;
    }
    repaint_all = true;
    clearok(curscr, TRUE);
    if (have_last) draw_screen();
    return true;
  }

  void push_keys(const std::vector<KeyEvent>& keys) {
    for (const KeyEvent& k : keys) {
      if (!too_small) {
        queue.emplace_back(k);
        continue;
      }
      // Meanwhile only resizes, stop signals and the keys of the exit question reach the
      // program (the notice says how to quit).
      for (const KeyEvent& passed : keys_for_small_terminal(k)) queue.emplace_back(passed);
    }
  }

  void push_held_esc() {
    if (auto esc = decoder.flush()) queue.emplace_back(*esc);
  }

  // Reads at most one thing from curses, waiting up to `ms` milliseconds.
  void read_one(int ms) {
    wtimeout(stdscr, ms);
    wint_t wch = 0;
    const int rc = wget_wch(stdscr, &wch);
    const Instant at = elapsed();
    if (rc == ERR) return;
    if (rc == KEY_CODE_YES && wch == KEY_RESIZE) {
      push_held_esc();
      if (take_size()) queue.emplace_back(ResizeEvent{width, height});
      return;
    }
    if (rc == KEY_CODE_YES && wch == KEY_MOUSE) {
      push_held_esc();
      // Reports that arrive together (a quick click: press and release in one read) are kept
      // by curses in a queue of its own, which getmouse empties newest first, and only one
      // KEY_MOUSE may stand for them: all of them are taken now, and passed on oldest first.
      std::vector<MEVENT> events;
      for (MEVENT ev{}; events.size() < kMouseEventsAtOnce && getmouse(&ev) == OK;)
        events.push_back(ev);
      if (too_small) return;
      for (auto it = events.rbegin(); it != events.rend(); ++it)
        for (const MouseEvent& m : decode_mouse(it->bstate, it->x, it->y)) queue.emplace_back(m);
      return;
    }
    const RawInput raw{rc == KEY_CODE_YES ? RawInput::Kind::key : RawInput::Kind::character,
                       static_cast<int>(wch)};
    push_keys(decoder.feed(raw, at));
  }

  std::optional<InputEvent> pop() {
    if (queue.empty()) return std::nullopt;
    InputEvent e = queue.front();
    queue.pop_front();
    return e;
  }

  std::optional<InputEvent> expired_esc(Instant at) {
    if (auto esc = decoder.expire(at)) return InputEvent{*esc};  // Esc passes a small terminal
    return std::nullopt;
  }

  void write_raw(const std::string& seq) {
    // Through curses' own output, so it is not mixed into the middle of a screen update.
    putp(seq.c_str());
    if (!suspended) doupdate();
  }
};

// ---------------------------------------------------------------------------------------------
// Setting up the terminal: the checks that it can be used, and the steps of open(), each with
// its undo on the set-up stack.

namespace {

// The program runs on a terminal of a known type; gives that type (TERM).
const char* usable_terminal_type() {
  if (!isatty(STDIN_FILENO)) throw TerminalUnavailable("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) throw TerminalUnavailable("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw TerminalUnavailable("TERM is not set, so the terminal type is unknown");
  return term;
}

// The terminal's modes as the shell had them, for the crash handler.
void keep_shell_modes_for_crash() {
  g_crash = CrashRestore{};
  g_crash.fd = STDOUT_FILENO;
  g_crash.have_termios = tcgetattr(STDOUT_FILENO, &g_crash.termios) == 0;
}

// The terminal's description is there and can do what the reader needs.
void check_terminal_description(const char* term) {
  switch (check_description(term, STDOUT_FILENO)) {
    case Description::usable: break;
    case Description::unknown:
      throw TerminalUnavailable(std::string("the terminal type \"") + term + "\" is unknown");
    case Description::no_database:
      throw TerminalUnavailable("the terminal descriptions (terminfo) cannot be found");
    case Description::no_cursor_addressing:
      throw TerminalUnavailable(std::string("the terminal \"") + term +
                                "\" cannot position the cursor");
  }
}

}  // namespace

// Requests to end are noted, not obeyed at once (see the signals above).
void TerminalBackend::State::take_stop_signals() {
  auto taken = std::make_shared<TakenSignals>();
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART spares the rest of the program (file and pipe reads, waiting for a child)
  // from EINTR; the input wait is a poll(), which the signal ends anyway.
  sa.sa_flags = SA_RESTART;
  taken->take(stop_signals(), sa);
  stack.push({"stop signals", [taken] { taken->give_back(); }, {}, {}});
}

// Writes that fail rather than kill. Stepping aside for a child program gives the child the
// actions the shell gave us (an ignored action would outlive its exec).
void TerminalBackend::State::ignore_failed_write_signals() {
  auto taken = std::make_shared<TakenSignals>();
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  taken->take(kIgnoredSignals, sa);
  stack.push({"ignored signals", [taken] { taken->give_back(); }, [taken] { taken->give_back(); },
              [taken] { taken->take_again(); }});
}

// The user's locale, which says whether the terminal shows UTF-8.
void TerminalBackend::State::use_the_locale() {
  std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "");
  stack.push({"locale", [previous] { std::setlocale(LC_ALL, previous.c_str()); }, {}, {}});
  utf8 = is_utf8_locale();
}

// curses on standard input and output. Around a child program it hands the terminal back in
// the shell's modes and takes it again in ours.
void TerminalBackend::State::start_curses(const char* term) {
  curses_screen = newterm(nullptr, stdout, stdin);
  if (curses_screen == nullptr)
    throw TerminalUnavailable(std::string("the terminal type \"") + term + "\" is unknown");
  stack.push({"curses",
              [this] {
                if (!isendwin()) endwin();
                delscreen(curses_screen);
                curses_screen = nullptr;
              },
              [] {
                def_prog_mode();
                endwin();
              },
              [] { reset_prog_mode(); }});
}

// The keyboard: keys one by one without echo, Ctrl+C and Ctrl+Z still signals (curses stops
// and restores the screen on Ctrl+Z itself). endwin puts back the modes the shell had.
void TerminalBackend::State::set_keyboard_modes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  stack.push({"keyboard modes", {}, {}, {}});
}

// No flow control: Ctrl+S would stop the screen until Ctrl+Q; now both are keys. The shell's
// setting comes back on the way out and for a child program.
void TerminalBackend::State::turn_off_flow_control() {
  auto shell_flags = std::make_shared<std::optional<tcflag_t>>(flow_control(STDIN_FILENO));
  set_flow_control(STDIN_FILENO, 0);
  auto give_back = [shell_flags] {
    if (*shell_flags) set_flow_control(STDIN_FILENO, **shell_flags);
  };
  stack.push({"flow control", give_back, give_back, [] { set_flow_control(STDIN_FILENO, 0); }});
}

// Function and cursor keys come as key codes.
void TerminalBackend::State::turn_on_keypad() {
  keypad(stdscr, TRUE);
  stack.push({"keypad", [] { keypad(stdscr, FALSE); }, {}, {}});
}

// The key sequences curses does not know from the description alone, and the Esc delay.
void TerminalBackend::State::learn_key_sequences() {
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  // Home and End as tmux, screen and VT220-style emulators send them ("\e[1~", "\e[4~") and
  // as xterm sends them outside keypad mode ("\e[H", "\e[F"), where the description names
  // other sequences for them (xterm's says "\eOH" and "\eOF", yet it is often used in tmux).
  for (const auto& [seq, code] : {std::pair{"\033[1~", KEY_HOME}, std::pair{"\033[4~", KEY_END},
                                  std::pair{"\033[H", KEY_HOME}, std::pair{"\033[F", KEY_END}})
    if (key_defined(seq) == 0) define_key(seq, code);

  // Modified keys the terminal's description lists get their codes now.
  std::vector<ExtraKey> extra;
  for (const ModifiedKeyBase& base : modified_key_bases) {
    for (const ModifierDigit& mod : modifier_digits) {
      std::string cap = std::string(base.cap) + mod.digit;
      const char* seq = tigetstr(cap.c_str());
      if (seq == nullptr || seq == reinterpret_cast<const char*>(-1)) continue;
      const int code = key_defined(seq);
      if (code > 0) extra.push_back({code, KeyEvent{base.code, mod.shift, 0}});
    }
  }
  decoder = KeyDecoder(std::move(extra));
}

// Colours: ours mapped onto the terminal's, pairs made as they are used; the terminal's
// palette is never changed. endwin gives the terminal its own colours back.
void TerminalBackend::State::set_up_colours() {
  const char* no_colour = std::getenv("NO_COLOR");
  const bool want_mono = no_colour != nullptr && *no_colour != '\0';
  if (!want_mono && has_colors()) start_color();
  mode = choose_colour_mode(has_colors(), COLORS, COLOR_PAIRS, want_mono);
  pairs = PairTable(mode == ColourMode::mono ? 0 : std::min(COLOR_PAIRS - 1, 256));
  pair_cache.fill(-1);
  stack.push({"colours", {}, {}, {}});
}

// The mouse: press and release of the left and right buttons and the wheel (curses' buttons 4
// and 5), no click building. curses picks the SGR reports where the description offers them
// (xterm's XM), the classic ones elsewhere (tmux, screen).
void TerminalBackend::State::set_up_mouse() {
  mouseinterval(0);
  mousemask(kMouseMask, nullptr);
  stack.push({"mouse", [] { mousemask(0, nullptr); }, [] { mousemask(0, nullptr); },
              [] { mousemask(kMouseMask, nullptr); }});
}

// The cursor shows only where the program puts one.
void TerminalBackend::State::hide_cursor() {
  applied_cursor = curs_set(0) == ERR ? -2 : 0;
  stack.push({"cursor", [] { curs_set(1); }, [] { curs_set(1); },
              [this] { applied_cursor = -2; }});
}

// The pointer shape goes back to the terminal's usual one if we changed it.
void TerminalBackend::State::set_up_pointer(std::string_view term) {
  xterm_like = term.starts_with("xterm");
  stack.push({"pointer",
              [this] {
                if (pointer_changed) write_raw(pointer_sequence(kPointerDefault));
              },
              {}, {}});
}

// The crash handler's way back: mouse off, normal attributes, cursor on, keypad off, the
// shell's screen.
void TerminalBackend::State::take_crash_handlers() {
  std::string seq = "\033[?1006l\033[?1000l";
  seq += capability("sgr0");
  seq += capability("cnorm");
  seq += capability("rmkx");
  seq += capability("rmcup");
  if (seq.size() < sizeof g_crash.sequence) {
    std::memcpy(g_crash.sequence, seq.data(), seq.size());
    g_crash.length = seq.size();
  }
  auto taken = std::make_shared<TakenSignals>();  // a debugger's or sanitizer's stays
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  taken->take(kFatalSignals, sa);
  stack.push({"crash handlers",
              [taken] {
                taken->give_back();
                g_crash.fd = -1;
              },
              {}, {}});
}

// ---------------------------------------------------------------------------------------------

TerminalBackend::TerminalBackend() : s_(std::make_unique<State>()) {}

TerminalBackend::~TerminalBackend() {
  s_.reset();  // unwinds the set-up stack
  g_open = false;
}

std::unique_ptr<TerminalBackend> TerminalBackend::open() {
  if (g_open) throw std::logic_error("the terminal is already open");
  const char* term = usable_terminal_type();

  std::unique_ptr<TerminalBackend> self(new TerminalBackend());
  g_open = true;
  State& s = *self->s_;
  os::clear_stop_signal();

  // Our stop handlers go in before newterm: curses installs its own (which end the program at
  // once) only where it finds the default action.
  s.take_stop_signals();
  s.ignore_failed_write_signals();
  keep_shell_modes_for_crash();
  s.use_the_locale();
  check_terminal_description(term);
  s.start_curses(term);
  s.set_keyboard_modes();
  s.turn_off_flow_control();
  s.turn_on_keypad();
  s.learn_key_sequences();
  s.set_up_colours();
  s.set_up_mouse();
  s.hide_cursor();
  s.set_up_pointer(term);
  s.take_crash_handlers();

  s.start = std::chrono::steady_clock::now();
  s.take_size();
  return self;
}

void TerminalBackend::present(const Screen& screen) {
  State& s = *s_;
  s.last = screen;
  s.have_last = true;
  if (s.suspended || s.too_small) return;
  s.draw_screen();
}

std::optional<InputEvent> TerminalBackend::wait_input(std::optional<Instant> deadline) {
  State& s = *s_;
  for (;;) {
    s.check_stop();
    if (auto e = s.pop()) return e;
    const Instant t = s.elapsed();
    if (auto esc = s.expired_esc(t)) return esc;
    if (deadline && t >= *deadline) return std::nullopt;
    Instant until = t + std::chrono::duration_cast<Instant>(kInputSlice);
    if (deadline) until = std::min(until, *deadline);
    if (auto d = s.decoder.deadline()) until = std::min(until, *d);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - t).count();
    s.read_one(static_cast<int>(std::max<long long>(ms, 0)));
  }
}

std::optional<InputEvent> TerminalBackend::poll_input() {
  State& s = *s_;
  s.check_stop();
  if (auto e = s.pop()) return e;
  if (auto esc = s.expired_esc(s.elapsed())) return esc;
  s.read_one(0);
  s.check_stop();
  return s.pop();
}

// What has reached curses already counts; an Esc the decoder holds for the rest of a key
// sequence does not, so the screen is shown while the Esc delay runs, as before any key.
bool TerminalBackend::input_pending() {
  State& s = *s_;
  if (s.queue.empty() && !s.suspended) s.read_one(0);
  return !s.queue.empty();
}

Instant TerminalBackend::now() { return s_->elapsed(); }

void TerminalBackend::suspend() {
  State& s = *s_;
  if (s.suspended) return;
  s.stack.pause();
  fflush(stdout);
  s.suspended = true;
}

void TerminalBackend::resume() {
  State& s = *s_;
  if (!s.suspended) return;
  s.suspended = false;
  // Ctrl+C or Ctrl+\ typed in the child program was meant for it (it reached us too, as one
  // process group); a request to end the whole session stays.
  if (const int sig = os::stop_signal(); sig == SIGINT || sig == SIGQUIT) os::clear_stop_signal();
  s.stack.resume();
  s.drawn = Screen();
  s.take_size();
}

void TerminalBackend::show_plain(const std::string& text) {
  if (!s_->suspended) return;
  // The plain screen is cleared for the program that runs next, and the text written on it.
  std::fputs("\x1b[H\x1b[2J", stdout);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void TerminalBackend::set_mouse_pointer(int style) {
  State& s = *s_;
  if (!s.xterm_like || style < 0 || style >= static_cast<int>(kPointerShapes.size())) return;
  s.write_raw(pointer_sequence(kPointerShapes[static_cast<std::size_t>(style)]));
  s.pointer_changed = true;
}

void reraise(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace forms::terminal
