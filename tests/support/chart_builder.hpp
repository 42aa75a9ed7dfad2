#pragma once
// Chart files ("master.crt") for tests, made record by record as a test describes them:
//
//   dir.write_file("master.crt", chart_file_bytes({{1, 0, 0, "first", -1, 1, 1}, {12, 1, 1, "next"}},
//                                                 {{1, "VABC"}}));
//
// gives a chart VABC of two pages, in cells 1 and 12, and the index behind them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/book_records.hpp"

namespace testing_support {

struct ChartPageSpec {
  float cell = 1;
  std::int16_t x = 0, y = 0;  // the page's mark in the navigator
  std::string line = {};      // line 1
  std::int16_t content = -1;
  float own = 0;    // own_record (the first page's checks it)
  float extra = 0;  // extra_pages (likewise)
  std::optional<std::string> title = {};  // "Title " and line 1's first three characters
};

// A chart page: data version 2, the fields given, the caption "  Caption  ".
records::PageBuffer chart_page_record(const ChartPageSpec& page);

// The four bytes of a single.
std::string single_bytes(float v);

// The pages, then the index entries (first page, name), then the record that points at the
// first of them; `pointer` replaces that record's number when given.
std::string chart_file_bytes(const std::vector<ChartPageSpec>& pages,
                             const std::vector<std::pair<float, std::string>>& index,
                             std::optional<float> pointer = {});

}  // namespace testing_support
