// Figure files made of the fuzzer's bytes: the header and its directives, the text shown in the
// window, and, in hyperflag edit mode, the window moved and the header written again.
//
// Byte 0 steers the run: bit 0 hyperflag edit mode, bit 1 the mono display, bits 2-3 how many
// arrow keys move the window before Enter (edit mode) or the key that closes it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "fuzz_support.hpp"

using namespace fuzz_support;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  limit_file_size(false);
  const fs::path& dir = fresh_book_directory("reader-fuzz-figure-");
  write_small_book(dir);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned options = size > 0 ? data[0] : 0;
  write_file(dir / "FPIC", bytes);
  write_file(dir / "INFO.UXT", bytes);
  limit_file_size(true);

  forms::script::ScriptBackend script;
  core::Options app_options;
  app_options.book_directory = dir;
  app_options.hyperflag_edit = options & 0x01;
  app_options.mono = options & 0x02;
  forms::Ui ui(script);
  app::App reader(ui, app_options);

  // The I key's figure, then the information file from the menu.
  script.key("I").type("pic").key("Enter");
  for (unsigned i = 0; i < ((options >> 2) & 0x03); ++i) script.keys({"Left", "Down"});
  script.key("Enter").key("Esc");
  script.keys({"Alt+I", "Enter", "Enter", "Esc"});
  run_reader(reader);
  return 0;
}
