#include "compiler.hpp"

#include <exception>
#include <map>

#include "records/location_record.hpp"
#include "records/book_writer.hpp"
#include "os/failure.hpp"
#include "os/directory.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace bookc {

namespace {

struct Placed {
  std::vector<std::int32_t> first_page_before;  // per chapter
};

records::LocationBuffer location_of(const SourceTarget& target, const BookSource& source,
                                        const Placed& placed) {
  records::LocationBuffer buffer = records::blank_location();
  records::LocationRecord record(buffer);
  auto chapter = static_cast<std::size_t>(target.chapter);
  if (target.number == 0) record.set_name(text::upper(target.name));
  record.set_book_file(source.file_name);
  record.set_chapter_number(static_cast<float>(target.chapter + 1));
  record.set_chapter_index(static_cast<float>(target.chapter));
  record.set_page_index(static_cast<float>(target.page));
  record.set_page_record(static_cast<float>(placed.first_page_before[chapter] + target.page + 1));
  record.set_line_marker(static_cast<float>(target.line));
  record.set_chapter_scroll_value(static_cast<float>(target.chapter + 1));
  record.set_chapter_scroll_max(static_cast<float>(source.chapters.size()));
  return buffer;
}

}  // namespace

CompileResult write_compiled(const BookSource& source, const CompileOptions& options) {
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
    next += static_cast<std::int32_t>(chapter.pages.size());
  }

  const std::filesystem::path& dir = options.output_dir;
  std::string label = source.file_name;
  try {
    // Everything that can still fail for a reason of the source is settled before the first
    // file is written: the numbered targets must not take records of other books.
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
    if (!comments.empty() || options.comments) {
      std::string name = records::companion_name(source.file_name, "CMT");
      label = name;
      records::write_comment_file(dir / name, layout.page_base + result.total_pages, comments);
      result.written.push_back(name);
    }
    if (source.footnotes || options.footnotes) {
      std::string name = records::companion_name(source.file_name, "FOT");
      label = name;
      records::write_footnote_file(dir / name, result.total_pages);
      result.written.push_back(name);
    }

    label = source.file_name;
    records::BookIdentity identity;
    identity.file_name = source.file_name;
    identity.title_line = source.title_line;
    identity.book_title = source.title;
    identity.chapter_codes = source.chapter_codes();
    records::BookWriter writer(dir / source.file_name, identity, result.chapter_count,
                                 source.leading_bytes);
    for (const SourceChapter& chapter : source.chapters) {
      writer.begin_chapter(chapter.title);
      for (const records::PageBuffer& page : chapter.pages) writer.add_page(page);
    }
    writer.finish();
    result.written.push_back(source.file_name);
  } catch (const os::Failure& failure) {
    result.errors.push_back((dir / label).string() + ": cannot write: " + failure.message());
    return result;
  } catch (const std::exception& e) {
    result.errors.push_back((dir / label).string() + ": cannot write: " + e.what());
    return result;
  }
  result.ok = true;
  return result;
}

CompileResult compile_book(const CompileOptions& options) {
  Diagnostics diagnostics;
  ParseOptions parse_options;
  parse_options.replace_unknown = options.replace_unknown;
  BookSource source;
  try {
    source = parse_source_file(options.source, parse_options, diagnostics);
  } catch (const std::exception& e) {
    // Reading runs out of memory or the stream gives up: an error of this source, not an end of
    // bookc with the other sources left undone.
    diagnostics.error(options.source.string(), 0, std::string("cannot read: ") + e.what());
  }
  if (diagnostics.has_errors()) {
    CompileResult result;
    result.errors = diagnostics.lines();
    result.book_file = source.file_name;
    return result;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.output_dir, ec)) {
    CompileResult result;
    result.errors.push_back(options.output_dir.string() + ": no such directory");
    return result;
  }
  return write_compiled(source, options);
}

}  // namespace bookc
