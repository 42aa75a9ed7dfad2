#include "install/install.hpp"

#include "app/app.hpp"

namespace install {

Install::Install(app::App& app) : app_(app) {
  reader::Form2& f = app_.form2();
  f.install->attach([this] { open_install_dialog(); });
  f.Timer1->on_timer = [this] { start_without_books(); };
}

void Install::open_install_dialog() {}

void Install::start_without_books() {
  app_.form2().Timer1->enabled = false;
  open_install_dialog();
  app_.exit.exit_report();
}

}  // namespace install
