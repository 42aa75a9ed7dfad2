/*
 * Runs the whole reader against queued script input, then turns the last screen and the reader
 * window's lists into UTF-8 strings for tests to compare. The constructor points the options at
 * the temporary directory, so a test adds its books and script steps before run().
 */
#include "support/scripted_reader.hpp"

#include "text/cp850.hpp"

namespace testing_support {

ScriptedReader::ScriptedReader() { options.book_directory = dir.path(); }
ScriptedReader::~ScriptedReader() = default;

RunResult ScriptedReader::run() {
  RunResult result;
  // Kept as members, so app() and ui() still work after run() returns; before it they point at
  // nothing.
  ui_ = std::make_unique<forms::Ui>(script);
  app_ = std::make_unique<app::App>(*ui_, options);
  try {
    app_->start();
    app_->run();
  } catch (const forms::script::ScriptBackend::Ended&) {
  } catch (const core::ExitProgram& end) {
    result.exited = true;
    result.status = end.status;
    result.report = text::cp850_lines_to_utf8(end.report);
  }
  // A script that ran out leaves the defaults: exited false, status 0.
  return result;
}

std::string cells(const forms::Screen& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) text::append_utf8(out, text::cp850_to_unicode(screen.get(c, row).ch));
  return out;
}

std::vector<std::string> chapter_labels(const reader::ReaderWindow& window) {
  std::vector<std::string> out;
  for (int i = 0; i < window.chapter_count(); ++i) out.push_back(window.chapter_label(i));
  return out;
}

std::vector<std::string> page_labels(const reader::ReaderWindow& window) {
  std::vector<std::string> out;
  for (int i = 0; i < window.page_count(); ++i) out.push_back(window.page_label(i));
  return out;
}

std::string ScriptedReader::text_line(int k) const { return cells(script.screen(), 3 + k, 17, 76); }

}  // namespace testing_support
