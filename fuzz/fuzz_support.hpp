#pragma once
// What the fuzz targets share: a book directory of the process's own, emptied for every input,
// files written as they are, a small sound book, and the file size limit the reader meets as a
// full disk.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "records/book_writer.hpp"

namespace fuzz_support {

namespace fs = std::filesystem;

// The book directory of this process, emptied for every input. libFuzzer can end the process
// in the middle of an input, so the first input also removes what ended processes left.
inline const fs::path& book_directory(const std::string& prefix) {
  static const fs::path dir = [&] {
    fs::path tmp = fs::temp_directory_path();
    std::vector<fs::path> stale;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp, ec)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      char* end = nullptr;
      long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
      if (*end == '\0' && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        stale.push_back(entry.path());
    }
    for (const fs::path& p : stale) fs::remove_all(p, ec);
    return tmp / (prefix + std::to_string(::getpid()));
  }();
  return dir;
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The directory emptied and made again for the next input.
inline const fs::path& fresh_book_directory(const std::string& prefix) {
  const fs::path& dir = book_directory(prefix);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directory(dir);
  return dir;
}

// DATA.ABC: two chapters of three pages of plain lines.
inline void write_small_book(const fs::path& dir) {
  records::BookIdentity identity;
  identity.file_name = "DATA.ABC";
  identity.title_line = "ZEB(c) Fuzz 1226";
  identity.book_title = "Fuzz Book";
  records::BookWriter writer(dir / identity.file_name, identity, 2);
  for (int c = 1; c <= 2; ++c) {
    writer.begin_chapter("Chapter " + std::to_string(c));
    for (int p = 1; p <= 3; ++p)
      writer.add_page(records::make_page(std::vector<std::string>{
          "Chapter " + std::to_string(c) + " page " + std::to_string(p) + " text"}));
  }
  writer.finish();
}

// How large a file the reader may make during a run: the footnote file of a book of half a
// million pages fits. A sparse book that claims more pages makes the reader meet this limit as
// it would meet a full disk.
inline constexpr rlim_t kReaderFileLimit = rlim_t{64} << 20;

// The limit of file sizes: none while the book directory is laid out (the sparse book is
// made by the harness), kReaderFileLimit while the reader runs. Meanwhile SIGXFSZ is ignored,
// as the reader itself ignores it, so a write beyond the limit fails with EFBIG (the reader's
// "Disk full") and the reader's handling of it is fuzzed too.
inline void limit_file_size(bool limited) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  limit.rlim_cur = limited ? std::min(kReaderFileLimit, limit.rlim_max) : limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  static struct sigaction fuzzer_action {};
  if (limited) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &fuzzer_action);
  } else if (fuzzer_action.sa_handler != nullptr) {
    ::sigaction(SIGXFSZ, &fuzzer_action, nullptr);
  }
}

// Starts the reader and runs it to its end: the script running out or the exit report, the
// two normal ends of a run.
inline void run_reader(app::App& reader) {
  try {
    reader.start();
    reader.run();
  } catch (const forms::script::ScriptBackend::Ended&) {
  } catch (const core::ExitProgram&) {
  }
}

}  // namespace fuzz_support
