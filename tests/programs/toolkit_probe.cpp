// A small program on the terminal back end for the end-to-end tests: it shows the PC glyphs and
// the colours, and reports the input events it decodes. "q" ends it, "c" shows the cursor at
// column 12 of row 20, "s" steps aside for the shell command in PROBE_CHILD and comes back,
// "a" crashes it (abort).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "forms/screen.hpp"
#include "forms/terminal/terminal_backend.hpp"

namespace {

// The last branch takes whatever is neither a key nor a mouse event for a resize. std::get throws
// if the variant holds another type, so a new kind of event needs a branch of its own before it.
std::string describe(const forms::InputEvent& event) {
  char buf[96];
  if (const auto* k = std::get_if<forms::KeyEvent>(&event)) {
    std::snprintf(buf, sizeof buf, "key code=%d shift=%d ch=%d", k->code, k->shift, k->ch);
  } else if (const auto* m = std::get_if<forms::MouseEvent>(&event)) {
    using Kind = forms::MouseEvent::Kind;
    std::snprintf(buf, sizeof buf, "mouse %s %d at %d,%d shift=%d",
                  m->kind == Kind::press     ? "press"
                  : m->kind == Kind::release ? "release"
                                             : "wheel",
                  m->button, m->col, m->row, m->shift);
  } else {
    const auto& r = std::get<forms::ResizeEvent>(event);
    std::snprintf(buf, sizeof buf, "resize %dx%d", r.width, r.height);
  }
  return buf;
}

void draw(forms::Screen& screen, const std::string (&history)[4], int count) {
  screen.clear(7, 1);
  screen.write_text(0, 0, "toolkit probe", 15, 1);
  // ☺ ♥ ♦ § ► ─ █ ▓ ◘
  const unsigned char glyphs[] = {1, 3, 4, 21, 16, 196, 219, 178, 8};
  // Every second column is used, so the nine glyphs stand in columns 0 to 16 with a gap between
  // neighbours.
  for (int i = 0; i < 9; ++i) screen.put(2 * i, 2, glyphs[i], 14, 1);
  for (int c = 0; c < 16; ++c) screen.put(2 * c, 3, 219, c, 0);
  screen.write_text(0, 5, "events " + std::to_string(count), 7, 1);
  // Entry 0 is the newest event and goes on row 6, the oldest of the four on row 9.
  for (int i = 0; i < 4; ++i) screen.write_text(0, 6 + i, history[i], 15, 1);
  screen.write_text(0, 24, "bottom right", 0, 7);
  screen.put(79, 24, 219, 4, 7);
}

}  // namespace

int main() {
  int stop_signal = 0;
  try {
    auto term = forms::terminal::TerminalBackend::open();
    forms::Screen screen;
    std::string history[4];
    int count = 0;
    for (;;) {
      draw(screen, history, count);
      term->present(screen);
      // With no deadline this waits for input. An empty result only leads to another redraw and is
      // not counted as an event.
      std::optional<forms::InputEvent> event = term->wait_input(std::nullopt);
      if (!event) continue;
      ++count;
      // Moving from the end copies each entry before it is overwritten: A, B becomes A, A, B, and
      // then slot 0 takes the new event. Going upwards would spread A over all four.
      for (int i = 3; i > 0; --i) history[i] = history[i - 1];
      history[0] = describe(*event);
      const auto* k = std::get_if<forms::KeyEvent>(&*event);
      if (k && k->ch == 'q') break;
      // abort unwinds nothing, so neither the destructor of term nor the handlers below get to
      // run.
      if (k && k->ch == 'a') std::abort();
      if (k && k->ch == 'c') {
        screen.set_cursor(12, 20);
        screen.set_cursor_shape(forms::CursorShape::thin);
      }
      if (k && k->ch == 's') {
        // The suspend and resume calls bracket the child and run even when PROBE_CHILD is unset. A
        // nonzero result from system adds its note to the newest history line, shown by the next
        // draw.
        term->suspend();
        const char* child = std::getenv("PROBE_CHILD");
        if (child && std::system(child) != 0) history[0] += " (child failed)";
        term->resume();
      }
    }
  } catch (const forms::terminal::TerminalUnavailable& e) {
    std::fprintf(stderr, "toolkit_probe: %s\n", e.what());
    return 1;
  } catch (const os::Interrupted& e) {
    stop_signal = e.signal_number;
  }
  // The signal is raised again only out here, after leaving the try block has destroyed term.
  if (stop_signal != 0) forms::terminal::reraise(stop_signal);
  return 0;
}
