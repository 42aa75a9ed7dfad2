#pragma once
// What the output tests share: a scripted reader whose printer is a file of the book directory
// and whose clock stands still, and the texts the output is made of.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/book_builder.hpp"
#include "support/scripted_reader.hpp"

namespace output_test {

inline constexpr const char* kPrinterFile = "LPT.TXT";
inline constexpr const char* kFixedTime = "2026-06-26 09:05:07";
inline constexpr const char* kPrintedTime = "06-26-2026 09:05:07";

// The reader prints into LPT.TXT of its book directory, as READER_PRINTER names it.
inline void print_to_file(testing_support::ScriptedReader& r) {
  r.options.printer_target = (r.dir / kPrinterFile).string();
  r.options.fixed_time = kFixedTime;
}

// The lines of a text whose every line ends with CR LF; a last line without one is kept with
// a "<no line end>" mark, so it cannot pass unseen.
inline std::vector<std::string> crlf_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(std::string(text) + "<no line end>");
      break;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

inline std::string padded(std::string s, std::size_t width = 60) {
  s.resize(width, ' ');
  return s;
}

// The 18 stored lines of a generated page, each after `offset` blanks.
inline std::vector<std::string> page_lines(int chapter, int page, int offset = 0) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 18; ++k)
    lines.push_back(std::string(static_cast<std::size_t>(offset), ' ') +
                    padded(testing_support::generated_line(chapter, page, k)));
  return lines;
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

inline bool on_screen(const testing_support::ScriptedReader& r, std::string_view text) {
  return r.screen_text().find(text) != std::string::npos;
}

// Temporary files the atomic replace leaves behind when something goes wrong.
inline std::vector<std::string> leftovers(const testing_support::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().front() == '~')
      names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace output_test
