#pragma once
// Output: the page on display to the printer (Print Screen) or to "NOTE.TXT" (Disk Screen
// Save), a whole book to the printer or to a text file, and the translation of a book program
// into a book file. The commands are attached here; their work comes with the output.
namespace app {
class App;
}

namespace output {

class Output {
 public:
  explicit Output(app::App& app);

  void print_screen();
  void save_screen();
  // The whole open book to the printer (the Print command) or to a text file (Book Dump).
  void print_command();
  void book_dump_command();
  void translate_command();

 private:
  app::App& app_;
};

}  // namespace output
