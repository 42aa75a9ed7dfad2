/*
 * Lays a record view over a zeroed byte buffer and fills it through the setters.
 */
#include "records/footnote_record.hpp"

namespace records {

FootnoteBuffer blank_footnote() {
  FootnoteBuffer buffer{};
  FootnoteRecord record(buffer);
  record.set_footnote_stamp(0);
  record.set_footnote_line1({});
  record.set_footnote_line2({});
  return buffer;
}

}  // namespace records
