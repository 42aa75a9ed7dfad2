/*
 * Builds a blank location record: a zeroed buffer with empty name and book file.
 */
#include "annotations/location_record.hpp"

namespace annotations {

LocationBuffer blank_location() {
  LocationBuffer buffer{};
  LocationRecord record(buffer);
  record.set_name({});
  record.set_book_file({});
  return buffer;
}

}  // namespace annotations
