#pragma once
// "master.crt" as a compile leaves it: the charts of other books that were in it, then the
// charts of the book compiled. The pages of a chart the compiler writes are marked with the
// book's file name (in the page tag's place, which the chart viewer does not read), so that
// compiling the book again replaces its own charts and keeps those of the other books; a chart
// of another book under a name the source gives is an error, as a record of another book in the
// way of a numbered target is in "index.hyp". A chart without a mark (from elsewhere) under a
// name the source gives is replaced.
//
// The file holds the chart pages from record 1, each chart's pages in a run, and the index after
// them: an entry for each chart (its first page, its name) and a last record that gives the
// number of the index's first record.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/book_records.hpp"

namespace bookc {

struct BookSource;
struct SourceChart;

// The pages of a chart as master.crt holds them, its first page in record `first_record`, each
// page marked as belonging to the book `owner`.
std::vector<records::PageBuffer> chart_pages(const SourceChart& chart, std::int64_t first_record,
                                             std::string_view owner);

class ChartFileUpdate {
 public:
  // Settles what master.crt in `dir` becomes. Problems go to `errors` as "file:line: message"
  // (`source_label` naming the source): a chart of another book under a name of the source, a
  // master.crt without an index where the book has charts to put in it, more pages than the
  // index can point past.
  ChartFileUpdate(const std::filesystem::path& dir, const BookSource& source,
                  const std::string& source_label, std::vector<std::string>& errors);

  // Whether master.crt changes: the book has charts, or had some in it.
  bool needed() const { return needed_; }
  // master.crt as the directory spells it.
  std::string file_name() const { return path_.filename().string(); }
  // Puts the new file in place under a temporary name renamed over the old one, or removes the
  // file when no chart is left in it. Throws os::Failure.
  void write() const;

 private:
  // A chart of another book, copied page by page when the file is written.
  struct Kept {
    std::int64_t old_first = 0;  // its first page record in the file as it is
    std::int64_t pages = 0;
    std::int64_t first_record = 0;  // in the new file
  };
  struct Entry {
    std::size_t kept = 0;  // into kept_
    std::string name;      // the 8 bytes as stored
  };

  void read_existing(const std::string& source_label, std::vector<std::string>& errors);

  const BookSource& source_;
  std::filesystem::path path_;
  bool needed_ = false;
  std::vector<Kept> kept_;
  std::vector<Entry> entries_;
  std::vector<std::int64_t> first_records_;  // of the source's charts, in the new file
  std::int64_t page_count_ = 0;
};

}  // namespace bookc
