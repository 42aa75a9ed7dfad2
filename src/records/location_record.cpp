#include "records/location_record.hpp"

namespace records {

LocationBuffer blank_location() {
  LocationBuffer buffer{};
  LocationRecord record(buffer);
  record.set_name({});
  record.set_book_file({});
  return buffer;
}

}  // namespace records
