#include "dictd_import.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "dictd_entry.hpp"
#include "dictd_index.hpp"
#include "dictzip_reader.hpp"
#include "import_charset.hpp"
#include "import_lines.hpp"
#include "records/book_records.hpp"
#include "records/location_record.hpp"
#include "scan/ordered_work.hpp"
#include "text/cp850.hpp"
#include "text/strings.hpp"
#include "text/upper.hpp"

namespace bookc {

namespace {

constexpr int kInformation = 0;  // chapter positions: the information chapter,
constexpr int kRest = 27;        // the letters 1 to 26, the rest
constexpr int kChapters = 28;
constexpr int kNotPlaced = -1;

// A headword of the index.
struct Word {
  // As the book shows it where the entry's text does not.
  const std::string& shown() const { return original.empty() ? name : original; }

  std::string name;      // code page 850, blanks collapsed
  std::string upper;     // text::upper(name): how the reader compares names
  std::string original;  // the index's fourth field (the headword as first written), if any
  std::string key;       // the sort key within a chapter
  std::uint32_t block = 0;
  int line = 0;
  int chapter = kNotPlaced;
  std::optional<std::string> metadata;  // "short", "info" ... for a 00-database-* entry
};

// An entry's text in the data file; several headwords may share it.
struct Block {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::vector<std::uint32_t> words;  // in book order once sorted
  std::vector<std::string> targets;  // the names whose targets stand at it
};

// A step of the book: a chapter begins, an entry under its first headword, or the line of a
// further headword of an entry written elsewhere.
struct Item {
  enum class Kind { chapter, entry, see };
  std::uint32_t index = 0;  // the chapter's position; the headword's in words_
  Kind kind = Kind::entry;
};

// Steps made into lines at a time by one thread, and the most threads that make them.
constexpr std::size_t kBatchSteps = 256;
constexpr std::size_t kMostThreads = 4;

// Code page 850 letters and digits as dictd's sort sees them: capitals without accents; 0 for
// what the sort passes over.
const std::array<char, 256>& sort_letters() {
  static const std::array<char, 256> table = [] {
    // Latin-1 letters U+00C0 to U+00FF without their accents ("." for the signs among them).
    static constexpr std::string_view kBase =
        "AAAAAAACEEEEIIIIDNOOOOO.OUUUUY.SAAAAAAACEEEEIIIIDNOOOOO.OUUUUY.Y";
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) {
      char32_t u = text::cp850_to_unicode(static_cast<unsigned char>(b));
      char c = 0;
      if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 'a' + 'A');
      if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ') c = static_cast<char>(u);
      if (u >= 0xC0 && u <= 0xFF && kBase[u - 0xC0] != '.') c = kBase[u - 0xC0];
      t[static_cast<std::size_t>(b)] = c;
    }
    return t;
  }();
  return table;
}

std::string sort_key(std::string_view name) {
  const std::array<char, 256>& letters = sort_letters();
  std::string key;
  for (char c : name)
    if (char k = letters[static_cast<unsigned char>(c)]) key.push_back(k);
  return key;
}

// The chapter of a headword: its first letter's, or the rest.
int chapter_of(std::string_view name) {
  char first = name.empty() ? 0 : sort_letters()[static_cast<unsigned char>(name.front())];
  return first >= 'A' && first <= 'Z' ? 1 + (first - 'A') : kRest;
}

std::string chapter_directive(int chapter) {
  if (chapter == kInformation) return "IN About this dictionary";
  if (chapter == kRest) return "## Other headwords";
  const char letter = static_cast<char>('A' + chapter - 1);
  return std::string{letter, static_cast<char>(letter + ('a' - 'A')), ' ', letter};
}

// Whether a name can be a named target: the reader's location records hold 64 characters,
// and a link ends at "]".
bool can_be_target(std::string_view name) {
  return !name.empty() && name.size() <= records::LocationRecord::name_size &&
         name.find(']') == std::string_view::npos;
}

// "@target" takes a name that reads as a number, or that begins with ">", after a ">".
std::string target_argument(std::string_view name) {
  const bool digits =
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  return (digits || name.front() == '>' ? ">" : "") + std::string(name);
}

// Cuts a title to what a book title holds, at a blank where one is near the end.
std::string cut_title(std::string title) {
  constexpr std::size_t most = records::TrailerRecord::book_title_size;
  if (title.size() <= most) return title;
  std::size_t cut = most;
  if (title[most] != ' ') {
    std::size_t blank = title.rfind(' ', most);
    if (blank != std::string::npos && blank >= most / 2) cut = blank;
  }
  title.resize(cut);
  return text::rtrim(title);
}

std::string index_name(const std::filesystem::path& index) {
  std::string name = index.filename().string();
  const std::string suffix = ".index";
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

CompileResult failed(const Diagnostics& diagnostics) {
  CompileResult result;
  result.errors = diagnostics.lines();
  return result;
}

// The whole import: the index read and checked, the book laid out, then made.
class DictdBook {
 public:
  DictdBook(const DictdImport& import, Diagnostics& diagnostics)
      : import_(import), diagnostics_(diagnostics), index_label_(import.index.string()) {}

  // What the index alone tells: the headwords, their order and their targets in the chapters
  // of letters. Done while the data is inflated.
  void arrange(const std::vector<IndexEntry>& entries) {
    choose_book_name();
    if (!import_.title.empty()) title_ = given_title(import_.title, diagnostics_);
    for (const IndexEntry& entry : entries)
      if (metadata_name(entry.headword) == "utf8") encoding_ = Encoding::utf8;
    make_words(entries);
    order_items(false);
    assign_targets(kInformation + 1);
  }

  // The rest, with the data: the entries checked against it, the information chapter and the
  // title from the 00-database-* entries. False after reporting the errors.
  bool complete(const std::vector<IndexEntry>& entries, std::unique_ptr<DictData> data) {
    data_ = std::move(data);
    if (!data_) return false;
    check_extents(entries);
    if (diagnostics_.has_errors()) return false;
    place_metadata();
    if (diagnostics_.has_errors()) return false;
    order_items(true);
    // The information chapter's names are 00-database-* names, which no other headword has.
    assign_targets(kInformation);
    for (int chapter = 0; chapter < kChapters; ++chapter) {
      if (chapters_[chapter].empty()) continue;
      steps_.push_back({static_cast<std::uint32_t>(chapter), Item::Kind::chapter});
      steps_.insert(steps_.end(), chapters_[chapter].begin(), chapters_[chapter].end());
    }
    if (title_.empty()) title_ = cut_title(short_title_);
    if (title_.empty()) title_ = index_name(import_.index);
    return !diagnostics_.has_errors();
  }

  std::int32_t chapter_count() const {
    std::int32_t n = 0;
    for (const auto& items : chapters_) n += items.empty() ? 0 : 1;
    return n;
  }

  // The book's source: the header, then the chapters' lines made in batches on several
  // threads and handed to the parser in order.
  void produce(SourceParser& parser, Diagnostics& diagnostics) {
    ParserLines to_parser(parser);
    SourceLines header(to_parser);
    header.directive("book", book_);
    header.directive("title", title_);
    const std::string date = process_date({import_.data});
    if (!date.empty()) header.directive("date", date);

    const std::size_t batches = (steps_.size() + kBatchSteps - 1) / kBatchSteps;
    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>({scan::available_threads(), kMostThreads, batches / 4 + 1}));
    std::vector<std::unique_ptr<Worker>> workers(std::max(threads, 1u));
    std::vector<Batch> slots(scan::window_size(threads));
    scan::run_ordered(
        batches, threads,
        [&](std::size_t batch, unsigned worker) {
          std::unique_ptr<Worker>& w = workers[worker];
          if (!w) w = std::make_unique<Worker>(*data_, encoding_, target_names_);
          make_batch(batch, *w, slots[batch % slots.size()]);
        },
        [&](std::size_t batch) {
          const Batch& made = slots[batch % slots.size()];
          made.lines.hand_to(parser);
          if (made.failure.empty()) return true;
          diagnostics.error(import_.data.string(), 0, made.failure);
          return false;
        });
  }

 private:
  // What one thread needs to make lines: its own reader of the data and layout.
  struct Worker {
    Worker(const DictData& data, Encoding encoding, const TargetNames& targets)
        : reader(data), layout(encoding, targets) {}
    DictData::Reader reader;
    EntryLayout layout;
    std::string text;
  };

  struct Batch {
    LineBatch lines;
    std::string failure;  // why the data could not be read
  };

  // The lines of steps [batch * kBatchSteps, ...): chapters begun, entries, further headwords.
  void make_batch(std::size_t batch, Worker& worker, Batch& made) const {
    made.lines.clear();
    made.failure.clear();
    SourceLines out(made.lines);
    const std::size_t end = std::min(steps_.size(), (batch + 1) * kBatchSteps);
    for (std::size_t k = batch * kBatchSteps; k < end; ++k) {
      const Item& item = steps_[k];
      if (item.kind == Item::Kind::chapter) {
        out.at(0);
        out.directive("chapter", chapter_directive(static_cast<int>(item.index)));
        continue;
      }
      const Word& word = words_[item.index];
      const Block& block = blocks_[word.block];
      out.blank_line();
      out.at(word.line);
      if (item.kind == Item::Kind::see) {
        write_see_line(word, block, out);
        continue;
      }
      for (const std::string& name : block.targets) out.directive("target", target_argument(name));
      std::string why;
      if (!worker.reader.read(block.offset, block.length, worker.text, why)) {
        made.failure = "cannot be read: " + why;
        break;
      }
      worker.layout.lay_out(worker.text, word.upper, word.shown(), out);
    }
    out.close();
  }

  void choose_book_name() {
    if (!import_.book.empty()) {
      book_ = text::upper(import_.book);
      if (!is_book_file_name(book_))
        diagnostics_.error(
            "--book", 0,
            "\"" + import_.book + "\" is not DATA.xxx or READxxxx.EXE (and not READER.EXE)");
      return;
    }
    std::string letters;
    for (char c : index_name(import_.index)) {
      if (letters.size() == 3) break;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        letters.push_back(c);
    }
    book_ = "DATA." + text::ascii_upper(letters);
    if (letters.size() < 3 || !is_book_file_name(book_))
      diagnostics_.error(index_label_, 0,
                         "the dictionary's name gives no book name of three letters: give one with "
                         "--book DATA.xxx");
  }

  void check_extents(const std::vector<IndexEntry>& entries) {
    const std::uint64_t size = data_->size();
    for (const IndexEntry& entry : entries) {
      if (entry.offset <= size && entry.length <= size - entry.offset) continue;
      diagnostics_.error(
          index_label_, entry.line,
          "the entry \"" + entry.headword + "\" (bytes " + std::to_string(entry.offset) + " to " +
              std::to_string(entry.offset + entry.length) + ") runs past the end of " +
              import_.data.filename().string() + " (" + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
              (data_->compressed() ? " of text" : "") + ")");
    }
  }

  void make_words(const std::vector<IndexEntry>& entries) {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> block_of;
    words_.reserve(entries.size());
    for (const IndexEntry& entry : entries) {
      Word word;
      std::string converted;
      append_cp850_line(entry.headword, encoding_, converted, 0);
      word.name = collapse_blanks(converted);
      word.upper = text::upper(word.name);
      if (!entry.original.empty()) {
        converted.clear();
        append_cp850_line(entry.original, encoding_, converted, 0);
        word.original = collapse_blanks(converted);
      }
      word.key = sort_key(word.name);
      word.line = entry.line;
      word.metadata = metadata_name(entry.headword);
      word.chapter = word.metadata ? kNotPlaced : chapter_of(word.name);
      auto [it, added] = block_of.try_emplace({entry.offset, entry.length},
                                              static_cast<std::uint32_t>(blocks_.size()));
      if (added) blocks_.push_back({entry.offset, entry.length, {}, {}});
      word.block = it->second;
      words_.push_back(std::move(word));
    }
  }

  // The 00-database-* entries: the short one gives the title, the others that say something
  // go into the information chapter.
  void place_metadata() {
    EntryLayout layout(encoding_, target_names_);
    DictData::Reader reader(*data_);
    std::string data;
    std::string why;
    for (Word& word : words_) {
      if (!word.metadata || *word.metadata == "utf8" || *word.metadata == "allchars") continue;
      const Block& block = blocks_[word.block];
      if (!reader.read(block.offset, block.length, data, why)) {
        diagnostics_.error(import_.data.string(), 0, "cannot be read: " + why);
        return;
      }
      std::string said = layout.summary(data, word.upper);
      if (*word.metadata == "short") {
        if (short_title_.empty()) short_title_ = said;
      } else if (!said.empty()) {
        word.chapter = kInformation;
      }
    }
  }

  // The headwords of the information chapter, or of the others, in book order: each entry under
  // its first headword, a line for each further one.
  void order_items(bool information) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t w = 0; w < words_.size(); ++w)
      if (words_[w].chapter != kNotPlaced && (words_[w].chapter == kInformation) == information)
        order.push_back(w);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const Word& x = words_[a];
      const Word& y = words_[b];
      if (x.chapter != y.chapter) return x.chapter < y.chapter;
      // The information chapter keeps the index's order.
      if (x.chapter == kInformation) return x.line < y.line;
      return std::tie(x.key, x.upper, x.name, x.line) < std::tie(y.key, y.upper, y.name, y.line);
    });
    for (std::uint32_t w : order) {
      Block& block = blocks_[words_[w].block];
      const bool first = block.words.empty();
      if (!first && already_listed(block, w)) continue;
      block.words.push_back(w);
      chapters_[words_[w].chapter].push_back({w, first ? Item::Kind::entry : Item::Kind::see});
    }
  }

  // Whether the entry has a headword of this name (once upper-cased) already.
  bool already_listed(const Block& block, std::uint32_t w) const {
    return std::any_of(block.words.begin(), block.words.end(),
                       [&](std::uint32_t other) { return words_[other].upper == words_[w].upper; });
  }

  // Each name's target at the first entry, in book order, that has a headword of that name: in
  // the chapters from `first` on.
  void assign_targets(int first) {
    target_block_.reserve(words_.size());
    target_names_.reserve(words_.size());
    for (int chapter = first; chapter < kChapters; ++chapter) {
      for (const Item& item : chapters_[chapter]) {
        if (item.kind != Item::Kind::entry) continue;
        const std::uint32_t b = words_[item.index].block;
        for (std::uint32_t w : blocks_[b].words) {
          const Word& word = words_[w];
          if (!can_be_target(word.name)) continue;
          if (!target_block_.try_emplace(word.upper, b).second) continue;
          target_names_.insert(word.upper);
          blocks_[b].targets.push_back(word.name);
        }
      }
      if (first == kInformation) break;
    }
  }

  bool targets_block(const Word& word, std::uint32_t block) const {
    auto it = target_block_.find(word.upper);
    return it != target_block_.end() && it->second == block;
  }

  // The line of a headword whose entry is written under another: it links to the entry.
  void write_see_line(const Word& word, const Block& block, SourceLines& out) const {
    const Word& main = words_[block.words.front()];
    const Word* link = nullptr;
    for (std::uint32_t w : block.words) {
      if (targets_block(words_[w], word.block)) {
        link = &words_[w];
        break;
      }
    }
    MarkedLine line;
    if (link == &word) {
      line.append_link(word.name);
      line.append(" (under " + main.shown() + ")");
    } else {
      line.append(word.shown() + ", see ");
      if (link != nullptr)
        line.append_link(link->name);
      else
        line.append(main.shown());
    }
    out.kept_line(line);
  }

  const DictdImport& import_;
  Diagnostics& diagnostics_;
  std::string index_label_;
  std::string book_;
  std::string title_;
  std::string short_title_;
  Encoding encoding_ = Encoding::latin1;
  std::unique_ptr<DictData> data_;
  std::vector<Word> words_;
  std::vector<Block> blocks_;
  std::array<std::vector<Item>, kChapters> chapters_;
  std::vector<Item> steps_;  // the chapters' items in book order, each chapter's begin first
  std::unordered_map<std::string, std::uint32_t> target_block_;
  TargetNames target_names_;
};

bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

bool find_dictd_files(const std::vector<std::string>& operands, DictdImport& import,
                      std::string& problem) {
  if (operands.size() == 2) {
    // The index and the data, in either order.
    const bool index_first = std::filesystem::path(operands[0]).extension() == ".index" ||
                             std::filesystem::path(operands[1]).extension() != ".index";
    import.index = operands[index_first ? 0 : 1];
    import.data = operands[index_first ? 1 : 0];
    return true;
  }
  if (operands.size() != 1) {
    problem = "--import dictd takes NAME, or NAME.index and NAME.dict[.dz]";
    return false;
  }
  std::string name = operands[0];
  const std::string suffix = ".index";
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  import.index = name + ".index";
  import.data = name + ".dict.dz";
  if (!file_exists(import.data) && file_exists(name + ".dict")) import.data = name + ".dict";
  return true;
}

CompileResult import_dictd(const DictdImport& import, CompileOptions options) {
  // The data is inflated on a thread of its own while the index is read and arranged.
  Diagnostics data_diagnostics;
  std::unique_ptr<DictData> data;
  std::exception_ptr data_failure;
  std::jthread inflating([&] {
    try {
      data = DictData::open(import.data, data_diagnostics);
    } catch (...) {
      data_failure = std::current_exception();
    }
  });
  Diagnostics diagnostics;
  std::vector<IndexEntry> entries;
  const bool index_read = read_dictd_index(import.index, entries, diagnostics);
  if (index_read && entries.empty() && !diagnostics.has_errors())
    diagnostics.error(import.index.string(), 0, "the index holds no entry");
  DictdBook book(import, diagnostics);
  if (index_read && !diagnostics.has_errors()) book.arrange(entries);
  inflating.join();
  if (data_failure) std::rethrow_exception(data_failure);
  for (const Diagnostic& d : data_diagnostics.list()) diagnostics.error(d.file, d.line, d.message);
  if (!index_read || diagnostics.has_errors()) return failed(diagnostics);
  if (!book.complete(entries, std::move(data))) return failed(diagnostics);
  entries = {};
  options.source = import.index;
  options.replace_unknown = true;
  return compile_produced_source(
      options, book.chapter_count(),
      [&](SourceParser& parser, Diagnostics& errors) { book.produce(parser, errors); });
}

}  // namespace bookc
