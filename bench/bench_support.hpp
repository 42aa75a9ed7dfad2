#pragma once
// What the benchmarks share: a temporary directory removed afterwards, and the whole reader
// on the scripted back end over a book directory.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"

namespace bench_support {

class TempDir {
 public:
  explicit TempDir(const char* prefix = "reader-bench") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The reader started on a directory: the first page of its first book on the screen.
struct Reader {
  forms::script::ScriptBackend script;
  forms::Ui ui{script};
  std::unique_ptr<app::App> app;
  explicit Reader(const std::filesystem::path& dir) {
    core::Options options;
    options.book_directory = dir;
    app = std::make_unique<app::App>(ui, options);
    app->start();
  }
  // Runs the loop until the queued script is used up.
  void run() {
    try {
      app->run();
    } catch (const forms::script::ScriptBackend::Ended&) {
    }
  }
};

}  // namespace bench_support
