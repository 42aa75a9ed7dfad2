/*
 * Shows a text file in a modal window and can write the window's place and size back into that
 * file. show_figure reads the optional header, sizes the form, fills the picture and then waits in
 * show_modal; key_down or a click ends that wait, and the answer they pass decides whether
 * rewrite_header runs. The form's top, left, width and height are the shared state: directives set
 * them, the arrow keys change them and rewrite_header reads them back, so the rewrite has to
 * happen before another figure resets them.
 */
#include "search/figure_viewer.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "bookstore/book_store.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/state.hpp"
#include "forms/keys.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/posix_file.hpp"
#include "os/replace_file.hpp"
#include "reader/reader_window.hpp"
#include "records/figure_file.hpp"
#include "text/number_text.hpp"

namespace search {

using records::figure_line_width;
using records::figure_max_lines;
using records::FigureDirective;
using records::is_figure_header;
using records::is_rewritten_header_line;
using records::LineReader;
using records::parse_directive;

namespace {

// Stands between the letter and the value in each directive line that rewrite_header writes, and
// ends the "ZEB" line.
constexpr char kMarker = static_cast<char>(16);
// Outer sizes, with two cells for the frame; show_line only grows the window from here.
constexpr int kFirstWidth = 10, kFirstHeight = 3;

}  // namespace

Form5::Form5() : forms::Form("Form5", 0, 0, 30, 10) {
  Picture1 = &add<forms::PictureBox>("Picture1", 0, 0, 30, 10, true);
  active_control = Picture1;
}

FigureViewer::FigureViewer(core::Core& core) : core_(core) {
  form5.Picture1->on_key_down = [this](int& code, int) { key_down(code); };
  form5.Picture1->on_click = [this] { core_.ui.end_modal(form5, closed); };
  // INDEX.UXT is "&Index" in the information menu; choosing it shows INDEX.UXT.
  const reader::ReaderMenus& menus = core_.window.menus();
  for (std::size_t i = 0; i < menus.information_files.size(); ++i)
    menus.information_files[i]->attach([this, i] {
      // The list is read when the entry is chosen, not when it is attached, so an entry beyond the
      // present list does nothing.
      const std::vector<std::string>& files = core_.books.info_files();
      if (i >= files.size()) return;
      core_.state.search.result_code.set(core::ResultCode::information_file);
      core_.state.page.line_marker = 0;
      show_figure(files[i] + ".UXT");
    });
}

// Form and picture change together, as the picture has to fill the window.
void FigureViewer::set_width(int w) {
  form5.width = w;
  form5.Picture1->width = w;
}

void FigureViewer::set_height(int h) {
  form5.height = h;
  form5.Picture1->height = h;
}

void FigureViewer::show_figure(const std::string& file_name) {
  core::trapped(core::location::figures, [&] {
    forms::PictureBox& picture = *form5.Picture1;
    picture.cls();
    // The plain-name test comes before the name is used on the directory. When either test fails,
    // no window opens.
    if (!os::is_plain_name(file_name) || !core_.directory.file_exists(file_name)) return;
    set_height(kFirstHeight);
    set_width(kFirstWidth);
    form5.top = 0;
    form5.left = 0;
    picture.cls();
    bool width_fixed = false, height_fixed = false;
    int count = 0;

    LineReader in(core_.directory.resolve_inside(file_name));
    // Shows one text line, growing the window to it unless a directive fixed the size.
    auto show_line = [&](const std::string& line) {
      // Two cells go to the frame: with a height of 3 the second line finds 2 > 1 and sets the
      // height to 4. In the same way a line of 20 characters asks for a width of 22.
      if (!height_fixed && count > form5.height - 2) set_height(count + 2);
      if (!width_fixed && static_cast<int>(line.size()) > form5.width - 2)
        set_width(static_cast<int>(line.size()) + 2);
      picture.print_line(line);
    };
    bool pending = false;
    std::string line;
    if (!in.at_end()) {
      std::string first = in.next_line(figure_line_width);
      if (is_figure_header(first)) {
        // At most four directives are taken. After a full set the text starts with the next line
        // read; with fewer, the first line that is no directive is already text and is kept in
        // `line` for show_line.
        for (int directives = 0; directives < 4 && !in.at_end(); ++directives) {
          line = in.next_line(figure_line_width);
          std::optional<FigureDirective> d = parse_directive(line);
          if (!d) {
            picture.cls();
            count = 1;
            pending = true;
            break;
          }
          switch (d->letter) {
            // The header stores the inner size: a W of 20 makes the form 22 wide, and
            // rewrite_header takes the 2 off again.
            case 'W': width_fixed = true; set_width(d->value + 2); break;
            case 'H': height_fixed = true; set_height(d->value + 2); break;
            case 'T': form5.top = d->value; break;
            case 'L': form5.left = d->value; break;
            default: break;
          }
        }
      } else {
        // Every line is text: the first one is shown first.
        picture.cls();
        count = 1;
        line = first;
        pending = true;
      }
    }
    if (pending) show_line(line);
    while (!in.at_end()) {
      line = in.next_line(figure_line_width);
      // Counted before it is shown, because show_line compares the height with the number of the
      // current line. Lines past the limit are left out.
      if (++count > figure_max_lines) break;
      show_line(line);
    }
    int answer = core_.ui.show_modal(form5);
    core_.window.word_pick_picture().visible = false;
    // Runs after the modal wait, when the arrow keys can no longer change the place.
    if (answer == place_stored) rewrite_header(file_name);
  });
}

// Outside hyperflag edit mode a key other than Ctrl closes the window. In edit mode the arrows
// move it, Escape closes it without storing, Enter closes it with place_stored, and the code is
// zeroed in each case.
void FigureViewer::key_down(int& code) {
  if (!core_.state.discovery.hyperflag_edit) {
    if (code != forms::key::ctrl) core_.ui.end_modal(form5, closed);
    return;
  }
  // The window stays on the screen while it is moved.
  switch (code) {
    case forms::key::left: form5.left = std::max(0, form5.left - 1); break;
    case forms::key::right: form5.left = std::min(forms::screen_width - 1, form5.left + 1); break;
    case forms::key::up: form5.top = std::max(0, form5.top - 1); break;
    case forms::key::down: form5.top = std::min(forms::screen_height - 1, form5.top + 1); break;
    case forms::key::escape: core_.ui.end_modal(form5, closed); break;
    case forms::key::enter: core_.ui.end_modal(form5, place_stored); break;
    default: break;
  }
  code = 0;
}

// Finds the byte where the figure's body starts, then writes a new header followed by an exact
// copy of the bytes from there on.
void FigureViewer::rewrite_header(const std::string& file_name) {
  std::filesystem::path path = core_.directory.resolve_inside(file_name);
  // Where the figure's own lines begin: after the leading header and directive lines.
  std::uint64_t rest = 0;
  {
    LineReader in(path);
    rest = 0;
    bool found = false;
    while (!in.at_end()) {
      std::string line = in.next_line(figure_line_width);
      if (!is_rewritten_header_line(line)) {
        // The offset of the line just read, so that this line is the first one copied.
        rest = in.line_start();
        found = true;
        break;
      }
    }
    // A separate value is needed because 0 is a real offset: that of a file with no header, whose
    // whole content is body.
    if (!found) rest = std::numeric_limits<std::uint64_t>::max();  // nothing but the header
  }
  auto number = [](int v) { return text::number_plain(v); };
  // A form at top 2, left 5, 22 wide and 7 high gives T 2, L 5, H 5 and W 20. These are four
  // directives, as many as show_figure accepts.
  std::string header = std::string("ZEB") + kMarker + "\r\n" + "T" + kMarker + number(form5.top) +
                       "\r\n" + "L" + kMarker + number(form5.left) + "\r\n" + "H" + kMarker +
                       number(form5.height - 2) + "\r\n" + "W" + kMarker + number(form5.width - 2) +
                       "\r\n";
  // The new file takes the old one's place in one step: the figure is never lost.
  os::ReplaceFile out(core_.directory.resolve_for_writing(file_name));
  out.write(header);
  // Copied as raw blocks and not through LineReader, so that line ends and lines longer than
  // figure_line_width stay as they are.
  if (rest != std::numeric_limits<std::uint64_t>::max()) {
    os::FileDescriptor fd = os::open_file(path, os::OpenMode::read);
    std::vector<unsigned char> block(256 * 1024);
    for (std::uint64_t at = rest;;) {
      std::size_t got = os::read_at(fd.get(), static_cast<off_t>(at), block.data(), block.size());
      if (got == 0) break;
      out.write(block.data(), got);
      at += got;
    }
  }
  // Has to follow the copy, which still reads the old file under the same name.
  out.commit();
}

}  // namespace search
