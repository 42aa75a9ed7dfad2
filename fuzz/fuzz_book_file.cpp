// Discovery and the display of every page of a book file made of the fuzzer's bytes.
//
// Each input becomes two files in an empty book directory: DATA.FUZ holds the bytes as they are
// (mostly rejected by the validity test, which is worth exercising too), and DATA.FIX holds
// them with the few fields discovery insists on put right (the marker, the file name in the
// trailer and the data version of the first page), so the rest of the trailer and the chapter
// records drive the lists and the pages. The reader starts on the scripted back end, every
// page of every chapter is shown, and a bounded run of keys moves about. The exit report and
// the end of the script are the normal ends of a run.
//
// The first bytes of the input steer the run. They lie in directory record 1, which a sound
// book leaves unused (a damaged trailer may still point there, as any byte may be read):
//
//   byte 0     switches and companion files (below)
//   byte 1     page records of zeros put before the trailer of DATA.FIX, 4 per unit
//   bytes 2-4  the length DATA.FIX claims, in units of 256 bytes (0: as made, at most 4 GB):
//              the file is extended sparsely and the trailer written again as its last
//              200 bytes, so that counts which only a long file allows are read from holes
//   byte 5     bits 0-4: the length of FIX.CFT (when byte 0 asks for one) taken from byte 6
//              on, 0 for "-1"; bit 7: the footnote typed in the editor is saved (F10) rather
//              than left (Esc)
//
// E on the open book asks whether to make the footnote file when there is none, and OK makes
// it and opens the footnote editor. Whatever the reader writes meets a file size limit of
// 64 MB, as a full disk: a write beyond it fails, and the reader must say so and go on with
// nothing half-made left.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "fuzz_support.hpp"
#include "records/book_records.hpp"
#include "forms/script/script_backend.hpp"
#include "forms/ui.hpp"

namespace {

namespace fs = std::filesystem;
using namespace fuzz_support;

// The bytes with the trailer's marker and name and the first page's data version set, so the
// file passes discovery's test (unless those fields overlap in the input's layout). `padding`
// page records of zeros go in before the trailer, so that counts above 99 and 999 fit in the
// file while every other byte keeps its place.
std::string made_valid(std::string bytes, std::size_t padding) {
  const std::size_t dir_size = records::directory_record_size;
  if (bytes.size() < dir_size) bytes.resize(dir_size, '\0');
  std::size_t trailer_at = (bytes.size() / dir_size - 1) * dir_size;
  std::string trailer = bytes.substr(trailer_at, dir_size);
  bytes.resize(trailer_at + padding * records::page_record_size, '\0');
  bytes += trailer;
  trailer_at = bytes.size() - dir_size;

  auto* trailer_bytes = reinterpret_cast<unsigned char*>(bytes.data() + trailer_at);
  std::int32_t page_base =
      records::get_long(trailer_bytes + records::TrailerRecord::page_base_offset);
  std::int64_t first_page_at = static_cast<std::int64_t>(page_base) * 1200;
  if (page_base >= 0 && first_page_at + 4 <= static_cast<std::int64_t>(bytes.size()))
    records::put_single(reinterpret_cast<unsigned char*>(bytes.data() + first_page_at), 2.0f);
  records::put_text(trailer_bytes + records::TrailerRecord::file_name_offset,
                      records::TrailerRecord::file_name_size, "DATA.FIX");
  std::memcpy(trailer_bytes + records::TrailerRecord::title_line_offset,
              records::TrailerRecord::marker.data(), records::TrailerRecord::marker.size());
  return bytes;
}

// Extends the valid book to `claimed` bytes without writing its holes: the trailer goes again
// into the last directory record and the first page's data version is set when the page base
// reaches into the new length. Lengths are whole directory records, and never shorter than
// the book as made.
void claim_length(const fs::path& path, const std::string& made, std::uint64_t claimed) {
  const std::size_t dir_size = records::directory_record_size;
  claimed -= claimed % dir_size;
  if (claimed <= made.size()) return;
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  const char* trailer = made.data() + made.size() - dir_size;
  // A write that fails leaves a shorter or rejected book, which is an input like any other.
  bool extended = ::ftruncate(fd, static_cast<off_t>(claimed)) == 0 &&
                  ::pwrite(fd, trailer, dir_size, static_cast<off_t>(claimed - dir_size)) ==
                      static_cast<ssize_t>(dir_size);
  std::int32_t page_base = records::get_long(reinterpret_cast<const unsigned char*>(trailer) +
                                             records::TrailerRecord::page_base_offset);
  auto first_page_at = static_cast<std::uint64_t>(page_base) * records::page_record_size;
  if (extended && page_base >= 0 && first_page_at >= made.size() && first_page_at + 4 <= claimed) {
    unsigned char version[4];
    records::put_single(version, 2.0f);
    [[maybe_unused]] ssize_t n =
        ::pwrite(fd, version, sizeof version, static_cast<off_t>(first_page_at));
  }
  ::close(fd);
}

// Shows the pages of the open book as the page list would: every page of every chapter, up to
// a budget that keeps a run short whatever the counts (the first and the last chapters then).
void show_every_page(app::App& app) {
  reader::ReaderWindow& window = app.window;
  reader::Position& position = app.position;
  int chapters = window.chapter_count();
  int pages_left = 120;
  for (int c = 1; c <= chapters && pages_left > 0; ++c) {
    if (c == 21 && chapters > 40) c = chapters - 19;
    window.select_chapter(c - 1);
    position.open_chapter(c);
    for (int i = 0; i < window.page_count() && pages_left > 0; ++i, --pages_left) {
      window.select_page(i);
      position.show_page(static_cast<std::int64_t>(position.first_page_before()) + i + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  limit_file_size(false);
  const fs::path& dir = book_directory("reader-fuzz-");
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directory(dir);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0; };
  unsigned options = byte(0);
  std::size_t padding = std::size_t{byte(1)} * 4;
  std::uint64_t claimed = ((std::uint64_t{byte(2)} << 16) | (byte(3) << 8) | byte(4)) << 8;
  std::size_t cft_length = byte(5) & 0x1F;
  bool save_footnote = (byte(5) & 0x80) != 0;

  write_file(dir / "DATA.FUZ", bytes);
  std::string valid = made_valid(std::string(bytes), padding);
  write_file(dir / "DATA.FIX", valid);
  claim_length(dir / "DATA.FIX", valid, claimed);
  // The same bytes read as footnote and comment records of the valid book, and the footnote
  // switch file as any text ("1e300", "nan", "-1", junk).
  if (options & 0x10) write_file(dir / "FIX.FOT", bytes);
  if (options & 0x20)
    write_file(dir / "FIX.CFT", cft_length == 0 ? std::string_view("-1\r\n")
                                                : bytes.substr(std::min<std::size_t>(6, size),
                                                               cft_length));
  if (options & 0x40) write_file(dir / "FIX.CMT", bytes);
  if (options & 0x80) write_file(dir / "def.dta", bytes.substr(0, 40));
  limit_file_size(true);

  forms::script::ScriptBackend script;
  core::Options app_options;
  app_options.book_directory = dir;
  app_options.mono = options & 0x01;
  app_options.footnote_switch = options & 0x02;
  app_options.comment_switch = options & 0x04;
  app_options.hyperflag_edit = options & 0x08;
  forms::Ui ui(script);
  app::App reader(ui, app_options);

  script.check([&](const forms::Screen&) { show_every_page(reader); });
  // The footnote of the page: E, OK to make the footnote file when there is none, then a
  // letter typed in the editor and left or saved.
  script.keys({"E", "Enter", "x"});
  script.key(save_footnote ? "F10" : "Esc");
  // Paging with wraps into the next and the previous chapter, the chapter list, the footnote
  // pane, the line marker, the book list (F6) and the other book. Every key redraws the
  // screen, so the run of keys stays short.
  script.keys({"End", "Down", "Down", "Up", "Up", "Left", "Down", "Enter", "X", "Down", "X",
               "Space", "U", "F6", "Down", "Enter"});
  script.check([&](const forms::Screen&) { show_every_page(reader); });
  run_reader(reader);
  return 0;
}
