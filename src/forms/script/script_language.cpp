/*
 * Translates a text script, line by line, into calls on the back end's builder methods. Nothing is
 * played here: the steps are only queued, and the output of a dump appears when the run reaches
 * it. The first word of a line picks the branch, and errors leave as ScriptError with the line
 * number. Steps queued before a bad line stay in the back end.
 */
#include "forms/script/script_language.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace forms::script {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

int number(const std::string& w, int line_no) {
  try {
    std::size_t used = 0;
    int v = std::stoi(w, &used);
    // The whole word must be used: for "12x" stoi stops after 2 of 3 characters, so it is refused
    // like a word with no digits or a value too large for int.
    if (used == w.size()) return v;
  } catch (const std::exception&) {
  }
  throw ScriptError("line " + std::to_string(line_no) + ": not a number: " + w);
}

}  // namespace

void load_script(ScriptBackend& backend, std::istream& in, std::ostream& out) {
  std::string line;
  for (int line_no = 1; std::getline(in, line); ++line_no) {
    // getline leaves the carriage return of a CRLF file, which a type step would otherwise send as
    // a key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto w = words(line);
    // Skipped lines still count, so reported numbers match the file. The first character can be
    // read because a split word is never empty.
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& verb = w[0];
    auto fail = [&](const std::string& why) {
      throw ScriptError("line " + std::to_string(line_no) + ": " + why);
    };
    // COL ROW [left|right], the words from `at` to the end of the line.
    struct Place {
      int col;
      int row;
      int button;
    };
    auto mouse_place = [&](std::size_t at) {
      // The column is word 1 for a plain step and word 2 after "busy", so `at` also tells which
      // name the message needs.
      std::string what = at == 2 ? "busy " + w[1] : w[0];
      if (w.size() < at + 2 || w.size() > at + 3) fail(what + " needs a column and a row");
      Place p{number(w[at], line_no), number(w[at + 1], line_no), 1};
      if (w.size() == at + 3) {
        if (w[at + 2] == "right") p.button = 2;
        else if (w[at + 2] != "left") fail("the button is left or right");
      }
      return p;
    };
    try {
      if (verb == "key") {
        if (w.size() < 2) fail("key needs a key name");
        for (std::size_t i = 1; i < w.size(); ++i) backend.key(w[i]);
      } else if (verb == "busy") {
        if (w.size() < 2) fail("busy needs key, press, release or click");
        if (w[1] == "key") {
          if (w.size() < 3) fail("busy key needs a key name");
          for (std::size_t i = 2; i < w.size(); ++i) backend.busy_key(w[i]);
        } else if (w[1] == "press" || w[1] == "release" || w[1] == "click") {
          auto [col, row, button] = mouse_place(2);
          if (w[1] == "press") backend.busy_press(col, row, button);
          else if (w[1] == "release") backend.busy_release(col, row, button);
          else backend.busy_click(col, row, button);
        } else {
          fail("busy needs key, press, release or click");
        }
      } else if (verb == "type") {
        // The verb is the first word, so the first match is the verb itself even if the text
        // contains it again. Working on the raw line keeps the spacing that splitting loses: one
        // space after the verb is dropped, and a second one is typed.
        auto at = line.find("type");
        std::string rest = line.substr(at + 4);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        backend.type(rest);
      } else if (verb == "press" || verb == "release" || verb == "click") {
        auto [col, row, button] = mouse_place(1);
        if (verb == "press") backend.press(col, row, button);
        else if (verb == "release") backend.release(col, row, button);
        else backend.click(col, row, button);
      } else if (verb == "wheel") {
        if (w.size() != 4 || (w[3] != "up" && w[3] != "down"))
          fail("wheel needs a column, a row and up or down");
        backend.wheel(number(w[1], line_no), number(w[2], line_no), w[3] == "up" ? -1 : 1);
      } else if (verb == "wait") {
        if (w.size() != 2) fail("wait needs milliseconds");
        backend.wait(std::chrono::milliseconds(number(w[1], line_no)));
      } else if (verb == "dump") {
        // Holds the stream by reference, so `out` must outlive the playing of the script, not just
        // this call.
        backend.check([&out](const Screen& s) { out << s.dump_utf8() << '\n'; });
      } else {
        fail("unknown step: " + verb);
      }
    } catch (const std::invalid_argument& e) {
      fail(e.what());
    }
  }
}

}  // namespace forms::script
