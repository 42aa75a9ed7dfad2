#pragma once
// The text search: Find / HyperSearch with its dialog, result bar and stop window, the return
// points and the Return command, and Word Line Count, which drives the same engine in counting
// mode. The commands are attached here; the engine and its windows come with the search.
namespace app {
class App;
}

namespace search {

class Search {
 public:
  explicit Search(app::App& app);

  void find_command();
  // The Return command: the return list, then back to the chosen return point.
  void return_command();
  void word_line_count();
  // Empties the return list and blanks every return point.
  void clear_return_points();

 private:
  app::App& app_;
};

}  // namespace search
