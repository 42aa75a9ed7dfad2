// The colour settings file "def.dta" made of the fuzzer's bytes: read at start-up, the colours
// stepped with the keys, and saved again. What a save writes must be the settings line itself
// (five numbers: four colours 0 to 15 and the scheme flag -1 or 0, CR LF), and a second start
// that reads it and saves again must write the very same line.
//
// Byte 0 steers the run: bit 0 "/M", bits 1-3 how often "=" and then "-" are pressed, bits 4-5
// the menu entry that saves (0 "&Current Color Save", 1 "&Mono Color", 2 "&Original Color", 3
// the first of them after the second).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "fuzz_support.hpp"

using namespace fuzz_support;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts a reader on the directory, runs `keys` and ends.
void run_with_keys(const fs::path& dir, bool mono, const std::vector<std::string>& keys) {
  forms::script::ScriptBackend script;
  core::Options app_options;
  app_options.book_directory = dir;
  app_options.mono = mono;
  forms::Ui ui(script);
  app::App reader(ui, app_options);
  for (const std::string& key : keys) script.key(key);
  run_reader(reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  limit_file_size(false);
  const fs::path& dir = fresh_book_directory("reader-fuzz-colour-");
  write_small_book(dir);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned options = size > 0 ? data[0] : 0;
  write_file(dir / "def.dta", bytes);
  limit_file_size(true);

  std::vector<std::string> keys;
  for (unsigned i = 0; i < ((options >> 1) & 0x07); ++i) keys.push_back("=");
  for (unsigned i = 0; i < ((options >> 1) & 0x07); ++i) keys.push_back("-");
  switch ((options >> 4) & 0x03) {
    case 1:
      keys.insert(keys.end(), {"Alt+M", "M"});
      break;
    case 2:
      keys.insert(keys.end(), {"Alt+M", "O"});
      break;
    case 3:
      keys.insert(keys.end(), {"Alt+M", "M", "=", "Alt+M", "C"});
      break;
    default:
      keys.insert(keys.end(), {"Alt+M", "C"});
  }
  run_with_keys(dir, options & 0x01, keys);

  // The saved line, and the same line again after a second start reads it and saves.
  static const std::regex settings_line(
      "(0|[1-9]|1[0-5]),(0|[1-9]|1[0-5]),(0|[1-9]|1[0-5]),(0|[1-9]|1[0-5]),(-1|0)\r\n");
  const std::string saved = read_file(dir / "def.dta");
  if (!std::regex_match(saved, settings_line)) std::abort();
  run_with_keys(dir, false, {"Alt+M", "C"});
  if (read_file(dir / "def.dta") != saved) std::abort();
  return 0;
}
