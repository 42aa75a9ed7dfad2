/*
 * Converts one text file line by line in memory and writes the target only after the whole input
 * has been read and converted without an error.
 */
#include "text_files.hpp"

#include <exception>
#include <fstream>

#include "input_file.hpp"
#include "os/failure.hpp"
#include "os/replace_file.hpp"

namespace bookc {

bool convert_text_file(const std::filesystem::path& source, const std::filesystem::path& output_dir,
                       bool replace_unknown, Diagnostics& diagnostics) {
  std::string label = source.string();
  if (InputProblem problem = check_input_file(source);
      problem.kind == InputProblem::Kind::directory) {
    diagnostics.error(label, 0, problem.text());
    return false;
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    diagnostics.error(label, 0, "cannot open the file");
    return false;
  }
  std::string content;
  std::string line;
  std::string converted;
  int number = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++number;
    std::string_view view = line;
    // The file is opened in binary mode, so a CR LF line still carries its CR here; without this
    // it would be converted as text.
    if (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    // A UTF-8 byte order mark can stand only at the start of the file.
    if (number == 1 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    if (!convert_text_line(view, label, number, replace_unknown, converted, diagnostics)) {
      // Reading goes on after a bad line so that one run reports the problems of later lines too.
      ok = false;
      continue;
    }
    content += converted;
    // A last line without a line end gets one as well.
    content += "\r\n";
  }
  // getline stops the loop at the end of the file and on a read error alike; bad() tells them
  // apart, so a partly read file is not written.
  if (in.bad()) {
    diagnostics.error(label, 0, "read error");
    return false;
  }
  if (!ok) return false;
  std::filesystem::path target = output_dir / source.filename();
  try {
    os::ReplaceFile file(target);
    file.write(content);
    file.commit();
  } catch (const os::Failure& failure) {
    diagnostics.error(target.string(), 0, "cannot write: " + failure.message());
    return false;
  } catch (const std::exception& e) {
    diagnostics.error(target.string(), 0, std::string("cannot write: ") + e.what());
    return false;
  }
  return true;
}

}  // namespace bookc
