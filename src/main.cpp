// The reader: parses the command line, chooses the screen (the real terminal, or a script for
// automation), builds the App and runs it until the exit report ends it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "batch/batch_command.hpp"
#include "batch/batch_run.hpp"
#include "core/options.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/script/script_language.hpp"
#include "forms/terminal/terminal_backend.hpp"
#include "forms/ui.hpp"
#include "text/cp850.hpp"

namespace {

// The report's lines are code page 850; the terminal shows UTF-8.
void print_report(const std::string& report) {
  std::cout << text::cp850_lines_to_utf8(report) << std::flush;
}

// Runs the App to its end; gives the exit status.
int run_app(forms::Backend& backend, const core::Options& options) {
  forms::Ui ui(backend);
  app::App reader(ui, options);
  reader.start();
  reader.run();
}

int run_script(const core::Options& options) {
  // A write past the file size limit is the "Disk full" failure, as on the terminal.
  std::signal(SIGXFSZ, SIG_IGN);
  forms::script::ScriptBackend script;
  // A scripted run stands for a real one: each poll of a long operation's event pass moves the
  // script's clock by about what scanning a page takes, so a scan of a large book redraws as
  // seldom as on the terminal (tests keep the back end's coarser step of their own).
  script.poll_step = std::chrono::microseconds(1);
  std::ifstream in(*options.script);
  if (!in) {
    std::cerr << "reader: cannot read the script " << options.script->string() << "\n";
    return 2;
  }
  try {
    forms::script::load_script(script, in, std::cout);
  } catch (const forms::script::ScriptError& e) {
    std::cerr << "reader: " << options.script->string() << ": " << e.what() << "\n";
    return 2;
  }
  try {
    run_app(script, options);
  } catch (const forms::script::ScriptBackend::Ended&) {
    std::cout << script.screen().dump_utf8();
    return 0;
  } catch (const core::ExitProgram& end) {
    std::cout << script.screen().dump_utf8();
    print_report(end.report);
    return end.status;
  }
  return 0;
}

int run_terminal(const core::Options& options) {
  std::unique_ptr<forms::terminal::TerminalBackend> terminal;
  try {
    terminal = forms::terminal::TerminalBackend::open();
  } catch (const forms::terminal::TerminalUnavailable& e) {
    std::cerr << "reader: " << e.what() << "\n";
    return 1;
  }
  int signal_number = 0;
  core::ExitProgram end;
  try {
    run_app(*terminal, options);
  } catch (const core::ExitProgram& e) {
    end = e;
  } catch (const os::Interrupted& i) {
    signal_number = i.signal_number;
  }
  terminal.reset();  // the terminal is itself again before anything is printed
  if (signal_number != 0) forms::terminal::reraise(signal_number);
  print_report(end.report);
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The batch commands come out first; the rest is the reader's own command line.
  batch::Request request = batch::take_batch_options(args);
  core::CommandLine cl = core::parse_command_line(request.rest);
  if (!request.error.empty()) {
    cl.action = core::CommandLineAction::error;
    cl.message = request.error;
  } else if (request.command && cl.options.script && cl.action == core::CommandLineAction::run) {
    cl.action = core::CommandLineAction::error;
    cl.message = "--script runs the screens; it goes with no batch command";
  }
  switch (cl.action) {
    case core::CommandLineAction::help: std::cout << core::usage_text(); return 0;
    case core::CommandLineAction::version: std::cout << core::version_text(); return 0;
    case core::CommandLineAction::error:
      std::cerr << "reader: " << cl.message << "\nTry 'reader --help' for more information.\n";
      return 2;
    case core::CommandLineAction::run: break;
  }
  // Batch mode only reads the books: no terminal, no environment settings, nothing written.
  if (request.command) return batch::run(*request.command, cl.options.book_directory, std::cerr);
  core::read_environment(cl.options, [](const char* name) -> const char* { return std::getenv(name); });
  std::error_code ec;
  if (!std::filesystem::is_directory(cl.options.book_directory, ec)) {
    std::cerr << "reader: " << cl.options.book_directory.string() << " is not a directory\n";
    return 1;
  }
  if (cl.options.script) return run_script(cl.options);
  return run_terminal(cl.options);
}
