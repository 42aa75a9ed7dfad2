/*
 * Builds the closing report of a run and ends the run by throwing ExitProgram with a status of 0
 * or 1 and the report text. A report uses one set of memory figures, which the head prints as code
 * lines and the error lines, where the failure calls for them, print again in words. The head also
 * reads the shared state, including the data version of whatever page record the page buffer
 * holds. Failure lines go to the log before the throw, and an os::Failure while writing them
 * changes neither the report nor the status.
 */
#include "core/exit_report.hpp"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/core.hpp"
#include "core/state.hpp"
#include "forms/ui.hpp"
#include "os/directory.hpp"
#include "os/text_file.hpp"
#include "records/book_records.hpp"
#include "text/number_text.hpp"
#include "text/print_line.hpp"

namespace core {
namespace {

// Two code page 850 bytes, like the rest of the report, and not UTF-8.
const std::string kArrow = std::string{static_cast<char>(196), static_cast<char>(16)};
constexpr const char* kErrorLog = "READER.ERR";

// The key must include the colon, since it is compared with the whole first word of a line. For
// "MemFree: 2048 kB" the result is 2048 * 1024 = 2097152. An unreadable file or a key that is not
// met gives 0.
double meminfo_bytes(const char* key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  double kib = 0;
  std::string unit;
  while (in >> name >> kib >> unit)
    if (name == key) return kib * 1024;
  return 0;
}

// Measures against the soft limit. A result of 0 also stands for a limit that is unlimited or
// cannot be read, so it does not prove that the stack is full.
double stack_left() {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  // The start of the stack from /proc/self/stat (field 28), the current depth from a local.
  std::ifstream in("/proc/self/stat");
  std::string field;
  std::uintptr_t start = 0;
  for (int i = 1; in >> field; ++i) {
    if (i == 28) {
      start = static_cast<std::uintptr_t>(std::stoull(field));
      break;
    }
  }
  int here = 0;
  auto now = reinterpret_cast<std::uintptr_t>(&here);
  // The stack grows downwards, so its depth is the start less the address of the local. If the
  // start was not read it is still 0, the use counts as 0 and the whole limit is returned.
  double used = start > now ? static_cast<double>(start - now) : 0;
  return static_cast<double>(limit.rlim_cur) - used;
}

MemoryFigures memory_figures() {
  struct mallinfo2 info = mallinfo2();
  // The values fill MemoryFigures by position, so their order must stay that of its fields.
  return {meminfo_bytes("MemAvailable:"), meminfo_bytes("MemFree:"), stack_left(),
          static_cast<double>(info.fordblks)};
}

}  // namespace

ExitReport::ExitReport(Core& core) : core_(core) {}

void ExitReport::confirm_exit() {
  if (core_.ui.message_box("     Exit Program", forms::box::ok_cancel) == forms::box::ok)
    exit_report();
}

std::string ExitReport::report_text(const os::Failure* failure) const {
  const MemoryFigures mem = memory_figures();
  // Null is tested first because the other tests go through the pointer. Failure 75 gets its error
  // lines here too, although it is kept out of the log.
  if (failure == nullptr || failure->number() <= 0 || failure->number() == 70)
    return report_head(failure, mem);
  return report_head(failure, mem) + "\n" + error_log_lines(*failure, mem);
}

std::string ExitReport::report_head(const os::Failure* failure, const MemoryFigures& mem) const {
  const Discovery& discovery = core_.state.discovery;
  float version = records::ConstPageRecord(core_.state.buffers.page).data_version();
  std::ostringstream out;
  out << "Version " << kArrow << " " << discovery.program_version << "\n";
  out << "\n";
  out << "Code V " << kArrow << text::number_text(discovery.expected_data_version) << " "
      << text::number_text(version) << "\n";
  out << "Code L " << kArrow << text::number_text(discovery.max_books) << "\n";
  out << "\n";
  out << "Code 0T " << kArrow << text::number_text_double(mem.strings) << "\n";
  out << "Code 1F " << kArrow << text::number_text_double(mem.far_memory) << "\n";
  out << "Code 2S " << kArrow << text::number_text_double(mem.stack) << "\n";
  out << "Code 4D " << kArrow << text::number_text_double(mem.data_area) << "\n";
  // For 70 this warning stands in place of the error lines, which the callers leave out.
  if (failure != nullptr && failure->number() == 70)
    out << "\nWARNING - PROGRAM MUST HAVE DISK ACCESS\n\n";
  return out.str();
}

std::string ExitReport::error_log_lines(const os::Failure& f) const {
  return error_log_lines(f, memory_figures());
}

std::string ExitReport::error_log_lines(const os::Failure& f, const MemoryFigures& mem) const {
  std::ostringstream out;
  out << "Error ->" << text::number_item(f.number()) << "\n";
  out << "Error$ -> " << f.message() << "\n";
  out << "ErLine ->" << text::number_item(f.location()) << "\n";
  out << "ErDiv  ->" << text::number_item(f.device_code()) << "\n";
  out << "Erdev$ -> " << f.device_name() << "\n";
  // The figures as the screen shows them (whole bytes, never in exponent form), without the
  // leading blank.
  auto memory_line = [&](double figure, const char* what) {
    std::string digits = text::number_text_double(figure);
    if (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
    out << text::PrintLine().item(digits).zone().item(what).str() << "\n";
  };
  memory_line(mem.strings, "Remaining space for temporary strings (in bytes)");
  memory_line(mem.far_memory, "Remaining space in far memory for data and code");
  memory_line(mem.stack, "Remaining stack space (in bytes)");
  memory_line(mem.data_area, "Remaining space within the data segment of the current form");
  return out.str();
}

// ExitProgram is not an os::Failure, so the traps made with trapped() let it pass.
void ExitReport::exit_report() { throw ExitProgram{0, report_text(nullptr)}; }

void ExitReport::exit_report(const os::Failure& failure) {
  int n = failure.number();
  // One measurement for the screen and the log alike.
  const MemoryFigures mem = memory_figures();
  // A number of 0 or below ends like a normal exit with status 0, while 70 gives status 1; neither
  // reaches the log.
  if (n <= 0 || n == 70) throw ExitProgram{n == 70 ? 1 : 0, report_head(&failure, mem)};
  std::string lines = error_log_lines(failure, mem);
  std::string report = report_head(&failure, mem) + "\n" + lines;
  if (n != 75) {
    // The log only grows; a failure while writing it is not handled further, but a log this
    // run created and could not write is not left behind empty.
    bool existed = core_.directory.find(kErrorLog).has_value();
    // Declared outside the try so that the handler can see it. It stays empty when resolving the
    // name fails, and then there is nothing to remove.
    std::filesystem::path path;
    try {
      path = core_.directory.resolve_for_writing(kErrorLog);
      os::TextOutput log(path, os::TextOutput::Mode::append);
      std::istringstream in(lines);
      for (std::string line; std::getline(in, line);) log.write_line(line);
      log.close();
    } catch (const os::Failure&) {
      // This form of remove reports through ec instead of throwing, so the ExitProgram below is
      // still reached.
      std::error_code ec;
      if (!existed && !path.empty()) std::filesystem::remove(path, ec);
    }
  }
  throw ExitProgram{1, std::move(report)};
}

}  // namespace core
