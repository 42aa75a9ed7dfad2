// Chart files ("master.crt") made of the fuzzer's bytes: the chart looked up by name in the
// index at the file's end, its pages read, and the viewer drawn at every cell of the grid,
// with a click into the navigator and its borders.
//
// Byte 0 steers the run: bit 0 opens the chart from the page's chart link instead of the V
// key's prompt, bit 1 looks up "vabc" instead of "abc" at the prompt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"
#include "fuzz_support.hpp"
#include "screens/chart_viewer.hpp"

using namespace fuzz_support;

namespace {

// DATA.ABC: one chapter of two pages, the first one beginning with the chart link ♦Vabc].
void write_link_book(const fs::path& dir) {
  records::BookIdentity identity;
  identity.file_name = "DATA.ABC";
  identity.title_line = "ZEB(c) Fuzz 1226";
  identity.book_title = "Fuzz Book";
  records::BookWriter writer(dir / identity.file_name, identity, 1);
  writer.begin_chapter("Chapter 1");
  writer.add_page(records::make_page(std::vector<std::string>{"\x04Vabc] a chart"}));
  writer.add_page(records::make_page(std::vector<std::string>{"page two"}));
  writer.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  limit_file_size(false);
  const fs::path& dir = fresh_book_directory("reader-fuzz-chart-");
  write_link_book(dir);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  unsigned options = size > 0 ? data[0] : 0;
  write_file(dir / "master.crt", bytes);
  limit_file_size(true);

  forms::script::ScriptBackend script;
  core::Options app_options;
  app_options.book_directory = dir;
  forms::Ui ui(script);
  app::App reader(ui, app_options);

  // The viewer opened with the mouse or a key, moved about, clicked in the navigator's
  // corners and inside, and closed.
  if (options & 0x01)
    script.click(18, 4).press(18, 4).release(18, 4);  // word pick on the link
  else
    script.key("V").type(options & 0x02 ? "vabc" : "abc").key("Enter");
  script.keys({"Right", "Down", "Left", "Up", "End"});
  script.click(3, 7).click(14, 18).click(8, 12);
  script.keys({"Esc", "Down"});
  try {
    reader.start();
    // The chart loaded and drawn at every cell of its grid.
    reader.charts().load_chart(options & 0x02 ? "vabc" : "abc");
    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 10; ++column) {
        reader.charts().set_cursor(column, row);
        reader.charts().draw_chart();
      }
    }
    reader.state.output.stop_requested = false;
    reader.run();
  } catch (const forms::script::ScriptBackend::Ended&) {
  } catch (const core::ExitProgram&) {
  }
  return 0;
}
