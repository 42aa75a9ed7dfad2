/*
 * Collects headwords and texts in memory and writes them as a dictd dictionary: an index of
 * tab-separated lines and the data, plain or in dictzip form. Each add appends its text to the
 * data and notes the offset and length in the index, both in dictd's base-64 digits.
 */
#include "support/dictd_fixture.hpp"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Low byte first; bits above the sixteenth are dropped, so values must stay below 65536.
void put16(std::string& out, std::size_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::string dictd_number(std::uint64_t value) {
  static constexpr std::string_view digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The highest digit ends up in front, with no padding: 100 = 1 * 64 + 36 gives "Bk". The loop
  // runs at least once, so 0 gives "A".
  do {
    out.insert(out.begin(), digits[value % 64]);
    value /= 64;
  } while (value > 0);
  return out;
}

std::string dictzip(std::string_view data, std::size_t chunk_length) {
  z_stream z{};
  // The negative window size asks for raw deflate data, as the gzip header and trailer are put
  // around it by hand below.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string body;
  std::vector<std::size_t> sizes;
  std::vector<unsigned char> out(chunk_length * 2 + 1024);
  // Empty data still makes one chunk. chunk_length must be at least 1 for the loop to advance, and
  // must fit the header's 16 bits, as must each compressed size.
  for (std::size_t at = 0; at < data.size() || sizes.empty(); at += chunk_length) {
    const std::string_view chunk = data.substr(std::min(at, data.size()), chunk_length);
    const bool last = at + chunk_length >= data.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(chunk.size());
    std::size_t before = body.size();
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      // A full flush ends the chunk on a byte boundary and forgets earlier data, so a reader can
      // start inflating at any chunk. A full output buffer means that more may be waiting, hence
      // the repeat.
      deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
      body.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
    sizes.push_back(body.size() - before);
  }
  deflateEnd(&z);

  std::string extra = "RA";
  // Three 16-bit fields and one size per chunk: two chunks give 6 + 4 = 10.
  put16(extra, 6 + 2 * sizes.size());
  put16(extra, 1);  // version
  put16(extra, chunk_length);
  put16(extra, sizes.size());
  for (std::size_t size : sizes) put16(extra, size);

  std::string file = {'\x1F', '\x8B', '\x08', '\x04', 0, 0, 0, 0, '\x02', '\x03'};
  put16(file, extra.size());
  file += extra;
  file += body;
  // Checksum and length are those of the uncompressed data, as gzip requires.
  put32(file, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                               static_cast<uInt>(data.size()))));
  put32(file, static_cast<std::uint32_t>(data.size()));
  return file;
}

void DictdFixture::add(const std::vector<std::string>& headwords, std::string_view text) {
  // The offset is taken before the text is appended. All headwords of one call share it, so they
  // lead to the same text.
  const std::string where = dictd_number(data_.size()) + "\t" + dictd_number(text.size());
  for (const std::string& headword : headwords) index_.push_back(headword + "\t" + where);
  data_.append(text);
}

std::string DictdFixture::index() const {
  std::string out;
  // Lines keep the order of the add calls; nothing is sorted here.
  for (const std::string& line : index_) out += line + "\n";
  return out;
}

void DictdFixture::write(const std::string& dir_and_name, bool compressed) const {
  write_bytes(dir_and_name + ".index", index());
  if (compressed)
    write_bytes(dir_and_name + ".dict.dz", dictzip(data_));
  else
    write_bytes(dir_and_name + ".dict", data_);
}

}  // namespace testing_support
