#include "compiler.hpp"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "chapter_lines.hpp"
#include "chart_output.hpp"
#include "companion_records.hpp"
#include "os/directory.hpp"
#include "os/failure.hpp"
#include "records/book_writer.hpp"
#include "records/chart_file.hpp"
#include "records/location_record.hpp"
#include "text/strings.hpp"

namespace bookc {

namespace {

struct Placed {
  std::vector<std::int32_t> first_page_before;  // per chapter
};

records::LocationBuffer location_of(const SourceTarget& target, const BookSource& source,
                                    const Placed& placed) {
  auto chapter = static_cast<std::size_t>(target.chapter);
  return target_location(target, source.file_name,
                         static_cast<std::int32_t>(source.chapters.size()),
                         placed.first_page_before[chapter] + target.page + 1);
}

std::string cannot_write(const std::filesystem::path& file, const std::string& why) {
  return file.string() + ": cannot write: " + why;
}

// The book file, written while its source is parsed. The writer is made at the first chapter,
// when the header directives (the file name, the program part) are all known, and takes each
// page as the parser hands it on; the chapter count it plans with is the one counted before
// parsing. Once the source has an error or a write has failed, nothing more is written and the
// temporary file is gone.
class BookOutput : public PageSink {
 public:
  BookOutput(std::filesystem::path dir, std::optional<std::int32_t> planned_chapters,
             const Diagnostics& diagnostics)
      : dir_(std::move(dir)), planned_chapters_(planned_chapters), diagnostics_(diagnostics) {}

  void begin_chapter(const BookSource& book, const SourceChapter& chapter) override {
    if (!started_) start(book);
    write([&] { writer_->begin_chapter(chapter_record(chapter.title, chapter.fields)); });
  }

  void add_page(const records::PageBuffer& page) override {
    write([&] { writer_->add_page(page); });
  }

  // The writer with every page in it; none when the book cannot be written.
  records::BookWriter* writer() { return writer_.get(); }
  // Why the book could not be written ("DIR/NAME: cannot write: ..."); empty when it could.
  const std::string& failure() const { return failure_; }

 private:
  void start(const BookSource& book) {
    started_ = true;
    if (diagnostics_.has_errors() || book.file_name.empty()) return;
    name_ = book.file_name;
    // The identity is given when the book is finished: only then are the chapter codes known.
    guarded([&] {
      writer_ = std::make_unique<records::BookWriter>(
          dir_ / name_, records::BookIdentity{}, planned_chapters_.value_or(0),
          book.leading_bytes, records::BookWriter::ChapterCount::planned);
    });
  }

  // A step of writing, unless the source has an error (the book is dropped then) or a write
  // has failed.
  template <typename Step>
  void write(Step step) {
    if (diagnostics_.has_errors()) writer_.reset();
    if (writer_) guarded(step);
  }

  template <typename Step>
  void guarded(Step step) {
    try {
      step();
    } catch (const os::Failure& failure) {
      fail(failure.message());
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }

  void fail(const std::string& why) {
    writer_.reset();
    if (failure_.empty()) failure_ = cannot_write(dir_ / name_, why);
  }

  std::filesystem::path dir_;
  std::optional<std::int32_t> planned_chapters_;
  const Diagnostics& diagnostics_;
  std::unique_ptr<records::BookWriter> writer_;
  std::string name_;
  std::string failure_;
  bool started_ = false;
};

// The companions of a parsed source, then the book: its pages are in the writer already.
CompileResult finish_compiled(const BookSource& source, const CompileOptions& options,
                              records::BookWriter& writer) {
  CompileResult result;
  result.book_file = source.file_name;
  result.chapter_count = static_cast<std::int32_t>(source.chapters.size());
  result.total_pages = source.total_pages();

  records::BookLayout layout =
      records::plan_layout(result.chapter_count, source.leading_bytes.size());
  result.page_base = layout.page_base;
  Placed placed;
  std::int32_t next = layout.page_base;
  for (const SourceChapter& chapter : source.chapters) {
    placed.first_page_before.push_back(next);
    next += chapter.page_count;
  }

  const std::filesystem::path& dir = options.output_dir;
  std::string label = source.file_name;
  try {
    // Everything that can still fail for a reason of the source is settled before the first
    // file is put in place: the numbered targets must not take records of other books.
    std::vector<records::LocationBuffer> index;
    bool has_numbered = false;
    for (const SourceTarget& target : source.targets) has_numbered |= target.number > 0;
    if (has_numbered) {
      index = records::read_location_file(dir / "index.hyp");
      for (auto& record : index) {
        if (text::iequals(records::ConstLocationRecord(record).book_file(), source.file_name))
          record = records::blank_location();
      }
      for (const SourceTarget& target : source.targets) {
        if (target.number == 0) continue;
        auto n = static_cast<std::size_t>(target.number);
        if (index.size() < n) index.resize(n, records::blank_location());
        records::ConstLocationRecord existing(index[n - 1]);
        if (existing.line_marker() != 0) {
          result.errors.push_back(options.source.string() + ":" +
                                  std::to_string(target.source_line) + ": index.hyp record " +
                                  std::to_string(n) + " belongs to " +
                                  std::string(existing.book_file()));
          continue;
        }
        index[n - 1] = location_of(target, source, placed);
      }
      if (!result.errors.empty()) return result;
    }
    // The charts of other books in master.crt stay; one of them under a name of the source is
    // in the way.
    label = records::chart_file_name;
    ChartFileUpdate charts(dir, source, options.source.string(), result.errors);
    if (!result.errors.empty()) return result;

    std::vector<records::LocationBuffer> flags;
    for (const SourceTarget& target : source.targets)
      if (target.number == 0) flags.push_back(location_of(target, source, placed));

    std::vector<records::CommentPage> comments;
    for (const SourceComment& comment : source.comments) {
      auto chapter = static_cast<std::size_t>(comment.chapter);
      comments.push_back(
          {placed.first_page_before[chapter] + comment.page + 1, comment.number, comment.lines});
    }

    // Companions first, the book last: a failure on the way leaves no new book behind.
    if (!flags.empty()) {
      std::string name = records::companion_name(source.file_name, "HRK");
      label = name;
      records::write_location_file(dir / name, flags);
      result.written.push_back(name);
    }
    if (has_numbered) {
      label = "index.hyp";
      records::write_location_file(os::Directory(dir).resolve_inside("index.hyp"), index);
      result.written.push_back("index.hyp");
    }
    std::vector<records::FootnotePage> footnotes;
    for (const SourceFootnote& note : source.page_footnotes) {
      auto chapter = static_cast<std::size_t>(note.chapter);
      footnotes.push_back({placed.first_page_before[chapter] - layout.page_base + note.page + 1,
                           footnote_record(note)});
    }

    if (!comments.empty() || options.comments || source.comment_file) {
      std::string name = records::companion_name(source.file_name, "CMT");
      label = name;
      records::write_comment_file(dir / name, layout.page_base + result.total_pages, comments);
      result.written.push_back(name);
    }
    if (source.footnotes || options.footnotes || !footnotes.empty()) {
      std::string name = records::companion_name(source.file_name, "FOT");
      label = name;
      records::write_footnote_file(dir / name, result.total_pages, footnotes);
      result.written.push_back(name);
    }
    for (const SourceFigure& figure : source.figures) {
      label = figure.name;
      write_figure_file(dir, figure);
      result.written.push_back(figure.name);
    }
    if (charts.needed()) {
      label = charts.file_name();
      charts.write();
      result.written.push_back(label);
    }

    label = source.file_name;
    records::BookIdentity identity;
    identity.file_name = source.file_name;
    identity.title_line = source.title_line;
    identity.book_title = source.title;
    identity.chapter_codes = source.chapter_codes();
    identity.reserved_text = source.reserved_text;
    writer.finish(identity);
    result.written.push_back(source.file_name);
  } catch (const os::Failure& failure) {
    result.errors.push_back(cannot_write(dir / label, failure.message()));
    return result;
  } catch (const std::exception& e) {
    result.errors.push_back(cannot_write(dir / label, e.what()));
    return result;
  }
  result.ok = true;
  return result;
}

CompileResult failed(std::vector<std::string> errors, std::string book_file) {
  CompileResult result;
  result.errors = std::move(errors);
  result.book_file = std::move(book_file);
  return result;
}

// The steps every book goes through: the parse (its pages go into the book file as they are
// made), then the companions and the book itself when the parse found no error.
CompileResult compile_parsed(
    const CompileOptions& options, std::optional<std::int32_t> planned_chapters,
    const std::function<BookSource(const ParseOptions&, Diagnostics&, PageSink&)>& parse) {
  Diagnostics diagnostics;
  ParseOptions parse_options;
  parse_options.replace_unknown = options.replace_unknown;
  std::error_code ec;
  // Without the output directory the source is still read, for its errors come first.
  const bool have_dir = std::filesystem::is_directory(options.output_dir, ec);
  BookOutput book(options.output_dir, planned_chapters, diagnostics);
  DiscardPages nowhere;
  BookSource source;
  try {
    source = parse(parse_options, diagnostics, have_dir ? static_cast<PageSink&>(book) : nowhere);
  } catch (const std::exception& e) {
    // Reading runs out of memory or the stream gives up: an error of this source, not an end of
    // bookc with the other sources left undone.
    diagnostics.error(options.source.string(), 0, std::string("cannot read: ") + e.what());
  }
  if (diagnostics.has_errors()) return failed(diagnostics.lines(), source.file_name);
  if (!have_dir) return failed({options.output_dir.string() + ": no such directory"}, {});
  if (!book.failure().empty()) return failed({book.failure()}, source.file_name);
  if (book.writer() == nullptr)
    return failed({cannot_write(options.output_dir / source.file_name, "no pages were made")},
                  source.file_name);
  return finish_compiled(source, options, *book.writer());
}

}  // namespace

CompileResult compile_book(const CompileOptions& options) {
  return compile_parsed(
      options, count_chapter_lines(options.source),
      [&](const ParseOptions& parse_options, Diagnostics& diagnostics, PageSink& pages) {
        return parse_source_file(options.source, parse_options, diagnostics, pages);
      });
}

CompileResult compile_produced_source(const CompileOptions& options,
                                      std::optional<std::int32_t> planned_chapters,
                                      const SourceProducer& produce) {
  return compile_parsed(
      options, planned_chapters,
      [&](const ParseOptions& parse_options, Diagnostics& diagnostics, PageSink& pages) {
        SourceParser parser(options.source.string(), ".", parse_options, diagnostics, pages);
        produce(parser, diagnostics);
        return parser.finish();
      });
}

}  // namespace bookc
