// Location record files made of the fuzzer's bytes: "index.hyp", a mark file and a hyperflag
// file, read by the marker list, the jumps to marks and hyperflags, numbered links and the
// return points they push.
//
// Byte 0 steers the run: bit 0 hyperflag edit mode, bit 1 "index.hyp" present (else named
// links), bit 2 a second book beside the first.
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
  const fs::path& dir = fresh_book_directory("reader-fuzz-location-");
  write_small_book(dir);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned options = size > 0 ? data[0] : 0;
  if (options & 0x02) write_file(dir / "index.hyp", bytes);
  write_file(dir / "ABC.MRK", bytes);
  write_file(dir / "ABC.HRK", bytes);
  if (options & 0x04) fs::copy_file(dir / "DATA.ABC", dir / "DATA.DEF");
  limit_file_size(true);

  forms::script::ScriptBackend script;
  core::Options app_options;
  app_options.book_directory = dir;
  app_options.hyperflag_edit = options & 0x01;
  forms::Ui ui(script);
  app::App reader(ui, app_options);

  // The first and the last mark, a mark deleted, numbered and named jumps, a stored target,
  // and back through the return list.
  script.keys({"G", "Enter", "G", "End", "Enter", "G", "Del", "Esc"});
  script.key("J").type("1").key("Enter").key("Enter");
  script.key("J").type("7").key("Enter").key("Enter");
  script.key("J").type("MARK").key("Enter");
  script.keys({"T", "S", "Enter", "Enter", "M"}).type("2").key("Enter");
  script.keys({"R", "Down", "Enter", "Esc"});
  run_reader(reader);
  return 0;
}
