/*
 * Connects the menus, two quick keys and the program list to the output commands, and holds small
 * helpers for them. The constructor makes the connections; later, control arrives through the
 * stored handlers, with menu commands and list keys run inside core::trapped. File names, the
 * print offset and the progress caption come from free functions that touch no Output state.
 */
#include "output/output.hpp"

#include "bookstore/book_list.hpp"
#include "core/core.hpp"
#include "core/failure_trap.hpp"
#include "core/options.hpp"
#include "forms/control.hpp"
#include "forms/keys.hpp"
#include "forms/menu.hpp"
#include "forms/ui.hpp"
#include "reader/reader_window.hpp"
#include "text/number_text.hpp"
#include "text/numbers.hpp"
#include "text/strings.hpp"

namespace output {

std::string dump_file_name(std::string_view book_file) {
  std::string name = text::ascii_upper(book_file);
  // A name shorter than three characters is taken whole, since the subtraction would wrap around.
  std::string_view last3 = std::string_view(name).substr(name.size() < 3 ? 0 : name.size() - 3);
  if (last3 != "EXE") return std::string(last3) + ".TXT";
  // The dot is kept by the + 1; with no dot, find gives npos, the sum wraps to 0 and the result is
  // just "TXT".
  return name.substr(0, name.find('.') + 1) + "TXT";
}

std::string translation_name(std::string_view source_file) {
  std::string name = text::ascii_upper(source_file);
  // The size check keeps substr from throwing on a start past the end; four characters or fewer
  // give "DATA.".
  return "DATA." + (name.size() > 4 ? name.substr(4, 3) : std::string());
}

int left_offset_from_answer(std::string_view answer) {
  constexpr int widest = 60;
  std::int32_t offset = text::saturating_int(text::leading_number(answer));
  // An answer of 70 gives 60, and -5 gives 0.
  return offset < 0 ? 0 : offset > widest ? widest : offset;
}

void set_counter_caption(std::string& caption, std::string_view prefix, std::int64_t n) {
  caption.assign(prefix).push_back(' ');
  text::append_number_text(caption, n);
}

Output::Output(core::Core& core) : core_(core), printer_(core.options.printer_target) {
  const reader::ReaderMenus& menus = core_.window.menus();
  // The handler copies run, because the parameter is gone by the time a menu fires. It also holds
  // this, so the Output must stay in place while handlers can be called.
  auto command = [this](void (Output::*run)()) {
    return [this, run] { core::trapped(core::location::output, [&] { (this->*run)(); }); };
  };
  menus.print_screen.attach(command(&Output::print_screen_command));
  menus.disk_screen_save.attach(command(&Output::save_screen_command));
  menus.print.attach(command(&Output::print_command));
  menus.book_dump.attach(command(&Output::book_dump_command));
  menus.translate.attach(command(&Output::translate_command));
  reader::QuickKeys& keys = core_.window.quick_keys;
  keys.attach('D', [this] { save_screen_command(); });
  keys.attach('L', [this] { print_screen_command(); });
  core_.window.program_list().on_key_down = [this](int& code, int) {
    core::trapped(core::location::output, [&] { file_list_key_down(code); });
  };
}

void Output::tell_not_written(const std::string& name, const os::Failure& failure,
                              bool earlier_kept) {
  std::string text = name + " was not written: " + failure.message();
  if (earlier_kept) text += "\rThe earlier " + name + " is unchanged.";
  core_.ui.message_box(text);
}

void Output::reopen_current_book() { core_.book_list.open_selected_and_close(); }

}  // namespace output
