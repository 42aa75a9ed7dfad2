#include "output/output.hpp"

#include "app/app.hpp"

namespace output {

Output::Output(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.prinscreen->attach([this] { print_screen(); });
  f.screedisk->attach([this] { save_screen(); });
  f.menprint->attach([this] { print_command(); });
  f.menbookdump->attach([this] { book_dump_command(); });
  f.mentrans->attach([this] { translate_command(); });
  reader::QuickKeys& keys = app_.reader.quick_keys;
  keys.attach('D', [this] { save_screen(); });
  keys.attach('L', [this] { print_screen(); });
}

void Output::print_screen() {}
void Output::save_screen() {}
void Output::print_command() {}
void Output::book_dump_command() {}
void Output::translate_command() {}

}  // namespace output
