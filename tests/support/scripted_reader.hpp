#pragma once
// The whole reader on the scripted back end in a temporary book directory: a test writes its
// books, queues keys and checks, runs, and reads the screen and the files afterwards.
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

struct RunResult {
  bool exited = false;  // ended through the exit report (else the script ran out)
  int status = 0;
  std::string report;   // the exit report as UTF-8
};

class ScriptedReader {
 public:
  ScriptedReader();
  ~ScriptedReader();

  TempDir dir;
  forms::script::ScriptBackend script;
  core::Options options;

  // Builds the App on the directory, runs start-up and the loop until the script ends or the
  // program exits. Checks queued on `script` run while it waits for input.
  RunResult run();

  app::App& app() { return *app_; }
  forms::Ui& ui() { return *ui_; }
  // A row of the last screen shown, as UTF-8.
  std::string row(int r) const { return script.screen().row_utf8(r); }
  // Text line k (1..18) of the reader window as shown (columns 17..76 of row 3 + k), UTF-8.
  std::string text_line(int k) const;
  std::string screen_text() const { return script.screen().dump_utf8(); }

 private:
  std::unique_ptr<forms::Ui> ui_;
  std::unique_ptr<app::App> app_;
};

// The cells of a row between two columns (inclusive) of a screen, as UTF-8.
std::string cells(const forms::Screen& screen, int row, int from, int to);

// The entries of the reader window's chapter list and page list.
std::vector<std::string> chapter_labels(const reader::ReaderWindow& window);
std::vector<std::string> page_labels(const reader::ReaderWindow& window);

}  // namespace testing_support
