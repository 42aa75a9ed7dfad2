#include "records/location_record.hpp"

#include <cstring>

#include "os/record_file.hpp"

namespace records {

LocationBuffer blank_location() {
  LocationBuffer buffer{};
  LocationRecord record(buffer);
  record.set_name({});
  record.set_book_file({});
  return buffer;
}

void LocationRecords::load_into(LocationBuffer& buffer, std::size_t i) const {
  std::memcpy(buffer.data(), bytes.data() + i * location_record_size, location_record_size);
}

LocationRecords read_location_records(const std::filesystem::path& path) {
  os::RecordFile file(path, location_record_size, os::RecordFile::Access::read);
  LocationRecords records;
  records.empty_file = file.length() == 0;
  if (!records.empty_file) records.bytes = file.read_all();
  return records;
}

}  // namespace records
