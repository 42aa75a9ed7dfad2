// bookc: the book compiler. Turns book sources into book files, checks book files, and converts
// the text files that go beside the books.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "book_to_source.hpp"
#include "checker.hpp"
#include "compiler.hpp"
#include "import/dictd_import.hpp"
#include "import/text_import.hpp"
#include "os/failure.hpp"
#include "source_output.hpp"
#include "stub_output.hpp"
#include "text_files.hpp"

namespace {

// Goes to the standard output for --help and to the standard error after a usage error. An option
// added to the loop in main has to be described here as well.
constexpr const char* usage_text =
    "usage: bookc [options] SOURCE... [-o DIR]\n"
    "       bookc --check FILE|DIR...\n"
    "       bookc --text FILE... [-o DIR]\n"
    "       bookc --source BOOK [-o FILE]\n"
    "       bookc --import dictd NAME | NAME.index NAME.dict[.dz] [-o DIR]\n"
    "             [--book DATA.XYZ] [--title TITLE]\n"
    "       bookc --import text FILE... --book DATA.XYZ --title TITLE [-o DIR]\n"
    "\n"
    "Compiles book sources (UTF-8 text, see SOURCE-FORMAT.md) into book files with their\n"
    "companion files, written into DIR (default: the current directory).\n"
    "\n"
    "options:\n"
    "  -o DIR        write the output into DIR (made, with its parents, when missing)\n"
    "  --replace     put \"?\" for characters outside code page 850 instead of failing\n"
    "  --footnotes   also write an empty footnote file (BASE.FOT)\n"
    "  --comments    write the comment file (BASE.CMT) even without comments\n"
    "  -q, --quiet   print nothing but errors\n"
    "  --check       test book files as the reader does and describe each book;\n"
    "                exit status 0 when all are books\n"
    "  --text        convert UTF-8 text files (figures, information files) to code page 850\n"
    "                with CR LF line ends, keeping their names\n"
    "  --source      write the book source of a book file (to FILE, or to the standard\n"
    "                output); compiling it gives the book and its companions again\n"
    "  --import KIND make a book of other files: KIND dictd for a dictd dictionary\n"
    "                (NAME.index with NAME.dict.dz or NAME.dict: a chapter for each initial\n"
    "                letter, every headword a named target, each cross-reference {word} a\n"
    "                named link), text for UTF-8 text files (a chapter for each file, or for\n"
    "                each part between form feeds)\n"
    "  --book NAME   with --import: the book file to write (DATA.xxx or READxxxx.EXE)\n"
    "  --title TEXT  with --import: the book's title (at most 46 characters)\n"
    "  --help        show this text\n"
    "  --version     show the version\n";

// Status 2 marks a wrong command line, apart from the 1 given when the work itself fails. Callers
// return its value directly.
int usage_error(const std::string& message) {
  std::cerr << "bookc: " << message << "\n" << usage_text;
  return 2;
}

// bookc --source: the source goes to `output` (replaced as a whole) or to the standard output,
// only once it is complete and gives the book back.
int write_source(const std::string& book, const std::string* output, bool quiet) {
  // Without `output` the source goes to the standard output and no stub is made; book_to_source
  // then gets a null pointer in its place.
  bookc::SourceOutput out(output ? std::optional<std::string>(*output) : std::nullopt);
  std::optional<bookc::StubOutput> stub;
  if (output != nullptr) stub.emplace(*output);
  bookc::BookToSource made = bookc::book_to_source(
      book, [&out](std::string_view piece) { out.write(piece); }, stub ? &*stub : nullptr);
  if (!made.ok) {
    for (const std::string& line : made.errors) std::cerr << line << "\n";
    std::cerr << book << ": no source written\n";
    return 1;
  }
  // What the source leaves out is told even with -q: it is data the source does not carry.
  for (const std::string& line : made.notes) std::cerr << line << "\n";
  // The stub is committed before the source, so when it fails the source is not committed either.
  // The two report failure differently: the stub throws os::Failure, while out.commit() returns
  // false and keeps the message in failure().
  try {
    if (stub) stub->commit();
  } catch (const os::Failure& failure) {
    std::cerr << stub->path().string() << ": cannot write: " << failure.message() << "\n";
    return 1;
  }
  if (!out.commit()) {
    std::cerr << out.failure() << "\n";
    return 1;
  }
  // Without a file the source itself is on the standard output, and this summary would be mixed
  // into it.
  if (output != nullptr && !quiet)
    std::cout << book << ": " << *output << ", " << made.pages
              << (made.pages == 1 ? " page, " : " pages, ") << made.verbatim_pages
              << " of them verbatim\n";
  return 0;
}

// -o DIR for books and text files: the directory is made, with its missing parents, when it is
// not there yet. False (after saying why) when it cannot be made or is something else.
bool make_output_directory(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code form does not throw for a missing path: its status is neither a directory nor
  // existing, so control falls through to create_directories. Links are followed, so a link to a
  // directory will do.
  std::filesystem::file_status status = std::filesystem::status(dir, ec);
  if (std::filesystem::is_directory(status)) return true;
  if (std::filesystem::exists(status)) {
    std::cerr << "bookc: " << dir.string() << ": not a directory\n";
    return false;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "bookc: " << dir.string() << ": cannot make the directory: " << ec.message()
              << "\n";
    return false;
  }
  return true;
}

// What a compile made: the book, its chapters and pages, the companion files.
void report(const std::string& input, const bookc::CompileResult& result) {
  std::cout << input << ": " << result.book_file << ", " << result.chapter_count
            << (result.chapter_count == 1 ? " chapter, " : " chapters, ") << result.total_pages
            << (result.total_pages == 1 ? " page" : " pages");
  // The last name in `written` is left out: of three files, the first two follow "also". The book
  // has been named from book_file by then.
  if (result.written.size() > 1) {
    std::cout << "; also";
    for (std::size_t k = 0; k + 1 < result.written.size(); ++k)
      std::cout << " " << result.written[k];
  }
  std::cout << "\n";
}

// Filled while the options are read, in whatever order they come. `kind` is checked there, so
// import_book can take anything but "dictd" as text. For dictd, book and title stay empty when not
// given.
struct ImportRequest {
  std::string kind;  // dictd or text
  std::string book;
  std::string title;
};

// bookc --import: one book of the files named.
int import_book(const ImportRequest& request, const std::vector<std::string>& inputs,
                const bookc::CompileOptions& options, bool quiet) {
  bookc::CompileResult result;
  std::string label;
  if (request.kind == "dictd") {
    bookc::DictdImport import;
    std::string problem;
    // Input names that do not fit together count as a wrong command line, so this gives status 2
    // with the usage text, not the 1 of a failed import.
    if (!bookc::find_dictd_files(inputs, import, problem)) return usage_error(problem);
    import.book = request.book;
    import.title = request.title;
    label = import.index.string();
    result = bookc::import_dictd(import, options);
  } else {
    bookc::TextImport import;
    for (const std::string& input : inputs) import.files.emplace_back(input);
    import.book = request.book;
    import.title = request.title;
    // One book comes of all the files, so the first stands for them in the messages.
    label = inputs.front();
    result = bookc::import_text(import, options);
  }
  if (!result.ok) {
    for (const std::string& line : result.errors) std::cerr << line << "\n";
    std::cerr << label << ": no book written\n";
    return 1;
  }
  if (!quiet) report(label, result);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A later mode option replaces an earlier one: "--check --text" converts text files.
  enum class Mode { compile, check, text, source, import } mode = Mode::compile;
  ImportRequest import;
  bool book_given = false;
  bool title_given = false;
  std::string output_file;
  bool output_given = false;
  std::vector<std::string> inputs;
  bookc::CompileOptions options;
  bool quiet = false;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Acts as soon as it is met, so what follows it on the command line is not looked at.
    if (arg == "--help" || arg == "-h") {
      std::cout << usage_text;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "bookc " << READER_VERSION << "\n";
      return 0;
    }
    if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return usage_error(arg + " needs a directory");
      // Kept as typed as well as in options.output_dir, because --source takes it as a file name
      // and the other modes as a directory. The mode may not be known yet, as -o can come before
      // it. The next argument is taken even if it begins with "-".
      output_file = argv[++i];
      options.output_dir = output_file;
      output_given = true;
    } else if (arg == "--check") {
      mode = Mode::check;
    } else if (arg == "--text") {
      mode = Mode::text;
    } else if (arg == "--source") {
      mode = Mode::source;
    } else if (arg == "--import") {
      if (i + 1 >= argc) return usage_error("--import needs dictd or text");
      import.kind = argv[++i];
      if (import.kind != "dictd" && import.kind != "text")
        return usage_error("--import " + import.kind + ": dictd or text");
      mode = Mode::import;
    } else if (arg == "--book") {
      if (i + 1 >= argc) return usage_error("--book needs a book file name");
      import.book = argv[++i];
      // A flag, not a test for an empty name, so that --book "" counts as given and its value is
      // left for the importer to judge.
      book_given = true;
    } else if (arg == "--title") {
      if (i + 1 >= argc) return usage_error("--title needs a title");
      import.title = argv[++i];
      title_given = true;
    } else if (arg == "--replace") {
      options.replace_unknown = true;
    } else if (arg == "--footnotes") {
      options.footnotes = true;
    } else if (arg == "--comments") {
      options.comments = true;
    } else if (arg == "-q" || arg == "--quiet") {
      quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this test and becomes an input name. There is no "--" to end
      // the options, so a file whose name begins with "-" has to be given as "./-name".
      return usage_error("unknown option " + arg);
    } else {
      inputs.push_back(arg);
    }
  }
  // From here on inputs.front() exists, which write_source's call and both kinds of import rely
  // on.
  if (inputs.empty()) return usage_error("no input file");
  // When both were given, the message names --book.
  if ((book_given || title_given) && mode != Mode::import)
    return usage_error(std::string(book_given ? "--book" : "--title") + " belongs to --import");
  if (mode == Mode::import && import.kind == "text" && (!book_given || !title_given))
    return usage_error("--import text needs --book and --title");

  // These two modes return before the output directory is made. With --source, -o names a file,
  // and making a directory of that name would stand in its way.
  if (mode == Mode::check) return bookc::check_books(inputs, std::cout);
  if (mode == Mode::source) {
    if (inputs.size() != 1) return usage_error("--source takes one book file");
    return write_source(inputs.front(), output_given ? &output_file : nullptr, quiet);
  }

  // The default directory is neither tested nor made; just one named with -o is.
  if (output_given && !make_output_directory(options.output_dir)) return 1;

  if (mode == Mode::import) return import_book(import, inputs, options, quiet);

  // One failed input does not stop the others; the status stays 1 once any has failed.
  int status = 0;
  if (mode == Mode::text) {
    for (const std::string& input : inputs) {
      // New for each file, so that the errors of one are not printed again with the next.
      bookc::Diagnostics diagnostics;
      if (!bookc::convert_text_file(input, options.output_dir, options.replace_unknown,
                                    diagnostics)) {
        for (const std::string& line : diagnostics.lines()) std::cerr << line << "\n";
        status = 1;
      }
    }
    return status;
  }

  for (const std::string& input : inputs) {
    // The same options serve each source in turn; just the source path changes between books.
    options.source = input;
    bookc::CompileResult result = bookc::compile_book(options);
    if (!result.ok) {
      for (const std::string& line : result.errors) std::cerr << line << "\n";
      std::cerr << input << ": no book written\n";
      status = 1;
      continue;
    }
    if (!quiet) report(input, result);
  }
  return status;
}
