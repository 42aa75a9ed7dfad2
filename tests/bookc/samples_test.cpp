// The demo library's figure and information files (samples/files, UTF-8): every frame drawn in
// them is closed, so the drawing's edges stand straight when the reader shows it.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace samples_test {

namespace {

// The code points of a UTF-8 line (the files hold only well-formed UTF-8).
std::u32string code_points(const std::string& line) {
  std::u32string out;
  for (std::size_t i = 0; i < line.size();) {
    auto byte = static_cast<unsigned char>(line[i]);
    int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < line.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(line[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

bool left_edge(char32_t c) {
  return std::u32string_view(U"┌│├└╔║╠╚").find(c) != std::u32string_view::npos;
}
bool right_edge(char32_t c) {
  return std::u32string_view(U"┐│┤┘╗║╣╝").find(c) != std::u32string_view::npos;
}

struct Line {
  int number;
  std::u32string text;
};

// What is wrong with a run of lines that begin (after blanks) with a frame's left edge: each
// must start in the same column, be as long as the first and end with a right edge.
std::string frame_faults(const std::vector<Line>& frame) {
  std::ostringstream faults;
  const std::size_t column = frame.front().text.find_first_not_of(U' ');
  const std::size_t width = frame.front().text.size();
  for (const Line& line : frame) {
    if (line.text.find_first_not_of(U' ') != column)
      faults << "line " << line.number << ": the left edge is not in column " << column << "\n";
    if (line.text.size() != width)
      faults << "line " << line.number << ": " << line.text.size()
             << " characters where the frame's first line has " << width << "\n";
    else if (!right_edge(line.text.back()))
      faults << "line " << line.number << ": no right edge at its end\n";
  }
  return faults.str();
}

}  // namespace

TEST(DemoFiles, EveryFrameIsClosed) {
  int files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(READER_SOURCE_DIR "/samples/files")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<Line> frame;
    int number = 0;
    int frames = 0;
    auto close_frame = [&] {
      if (frame.empty()) return;
      ++frames;
      EXPECT_EQ(frame_faults(frame), "");
      frame.clear();
    };
    for (std::string raw; std::getline(in, raw);) {
      ++number;
      std::u32string text = code_points(raw);
      std::size_t first = text.find_first_not_of(U' ');
      if (first != std::u32string::npos && left_edge(text[first]))
        frame.push_back({number, std::move(text)});
      else
        close_frame();
    }
    close_frame();
    EXPECT_GT(frames, 0) << "a demo file without a frame";
  }
  EXPECT_GE(files, 3);
}

}  // namespace samples_test
