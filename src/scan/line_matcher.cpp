#include "scan/line_matcher.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string_view>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "text/upper.hpp"

namespace scan {
namespace {

constexpr std::size_t width = records::line_width;

#if defined(__x86_64__)
// Whether the processor has AVX2 and the system saves its registers, asked of the processor at
// the first search rather than by a constructor at every start of the program (on a virtual
// machine each question is a trip to the host).
bool avx2_usable() {
  static const bool usable = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    constexpr unsigned osxsave = 1u << 27, avx = 1u << 28;
    if ((c & osxsave) == 0 || (c & avx) == 0) return false;
    unsigned xcr0_low = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    constexpr unsigned sse_and_avx_state = 0x6;
    if ((xcr0_low & sse_and_avx_state) != sse_and_avx_state) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    constexpr unsigned avx2 = 1u << 5;
    return (b & avx2) != 0;
  }();
  return usable;
}
#endif

// How common a byte is in ordinary upper-cased English text, as a rank (higher is more
// common): the blank, which also pads every line, most of all; then the letters in their usual
// order. Digits, punctuation and the accented letters are rare.
int commonness(unsigned char c) {
  constexpr std::string_view by_frequency = "ETAOINSRHDLUCMFYWGPBVKXQJZ";
  if (c == ' ') return 1000;
  if (std::size_t at = by_frequency.find(static_cast<char>(c)); at != std::string_view::npos)
    return 120 - 4 * static_cast<int>(at);
  if (c == ',' || c == '.') return 10;
  if (c >= '0' && c <= '9') return 5;
  return 1;
}

// Checks the candidate starts at + j for the bits j set in `starts`; gives `found` with the
// lines added that hold the text. Kept out of line: candidates are rare, and the loops that
// find them keep their registers to themselves that way.
[[gnu::noinline]] LineMask check_candidates(std::string_view text, const unsigned char* fold,
                                            const unsigned char* page, std::size_t at,
                                            std::uint32_t starts, LineMask found) {
  const std::size_t n = text.size();
  for (; starts != 0; starts &= starts - 1) {
    const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(starts));
    const std::size_t line = start / width;
    const LineMask bit = LineMask{1} << line;
    // A line already found, or a start whose text would run into the next line, is passed by.
    if ((found & bit) != 0 || start - line * width > width - n) continue;
    std::size_t i = 0;
    while (i < n && fold[page[start + i]] == static_cast<unsigned char>(text[i])) ++i;
    if (i == n) found |= bit;
  }
  return found;
}

// One bit per byte of an 8-byte number of compare results (bytes 0xFF or 0), bit j for the
// byte j in memory.
std::uint32_t byte_bits(std::uint64_t bytes) {
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  // The top bit of byte j (bit 8j + 7) times 2^(7 (7 - j)) lands on bit 56 + j.
  return static_cast<std::uint32_t>(((bytes & 0x8080808080808080ull) * 0x0002040810204081ull) >>
                                    56);
}

}  // namespace

// The search of one page: for each block of starts, the starts where the three probe bytes are
// in place, then check_candidates for those. Blocks go front to back; the last one ends at the
// last start and overlaps the one before, whose candidates it may check once more, which
// changes nothing. The loads reach at most last + (n - 1) + (block - 1), inside the page.
struct PageSearch {
  // 16 bytes side by side in the compiler's vector extension: SSE2 on x86-64, NEON on ARM,
  // plain code elsewhere.
  static LineMask base(const LineMatcher& m, const unsigned char* page) {
    typedef unsigned char Bytes __attribute__((vector_size(16)));
    constexpr std::size_t block = sizeof(Bytes);
    auto splat = [](unsigned char c) {
      Bytes v;
      std::memset(&v, c, sizeof v);
      return v;
    };
    const LineMatcher::Probe* probes = m.probes_;
    const Bytes a0 = splat(probes[0].a), b0 = splat(probes[0].b);
    const Bytes a1 = splat(probes[1].a), b1 = splat(probes[1].b);
    const Bytes a2 = splat(probes[2].a), b2 = splat(probes[2].b);
    const unsigned char* at0 = page + probes[0].offset;
    const unsigned char* at1 = page + probes[1].offset;
    const unsigned char* at2 = page + probes[2].offset;
    const std::size_t last = page_text_size - m.text_.size();
    LineMask found = 0;
    auto look_at = [&](std::size_t at) {
      Bytes x, y, z;
      std::memcpy(&x, at0 + at, block);
      std::memcpy(&y, at1 + at, block);
      std::memcpy(&z, at2 + at, block);
      const Bytes hits = reinterpret_cast<Bytes>(((x == a0) | (x == b0)) & ((y == a1) | (y == b1)) &
                                                 ((z == a2) | (z == b2)));
      std::uint64_t half[2];
      std::memcpy(half, &hits, sizeof hits);
      if ((half[0] | half[1]) != 0)
        found = check_candidates(m.text_, m.fold_, page, at,
                                 byte_bits(half[0]) | byte_bits(half[1]) << 8, found);
    };
    std::size_t at = 0;
    for (; at + block <= last + 1; at += block) look_at(at);
    if (at <= last) look_at(last + 1 - block);
    return found;
  }

#if defined(__x86_64__)
  // 32 bytes side by side.
  struct Wide {
    __m256i a0, b0, a1, b1, a2, b2;
    const unsigned char *at0, *at1, *at2;
  };
  __attribute__((target("avx2"), always_inline)) static inline std::uint32_t starts_at(
      const Wide& w, std::size_t at) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.at0 + at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.at1 + at));
    const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w.at2 + at));
    const __m256i hits = _mm256_and_si256(
        _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, w.a0), _mm256_cmpeq_epi8(x, w.b0)),
                         _mm256_or_si256(_mm256_cmpeq_epi8(y, w.a1), _mm256_cmpeq_epi8(y, w.b1))),
        _mm256_or_si256(_mm256_cmpeq_epi8(z, w.a2), _mm256_cmpeq_epi8(z, w.b2)));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
  }
  __attribute__((target("avx2"))) static LineMask avx2(const LineMatcher& m,
                                                       const unsigned char* page) {
    constexpr std::size_t block = 32;
    const LineMatcher::Probe* probes = m.probes_;
    auto as_char = [](unsigned char c) { return static_cast<char>(c); };
    const Wide w = {_mm256_set1_epi8(as_char(probes[0].a)),
                    _mm256_set1_epi8(as_char(probes[0].b)),
                    _mm256_set1_epi8(as_char(probes[1].a)),
                    _mm256_set1_epi8(as_char(probes[1].b)),
                    _mm256_set1_epi8(as_char(probes[2].a)),
                    _mm256_set1_epi8(as_char(probes[2].b)),
                    page + probes[0].offset,
                    page + probes[1].offset,
                    page + probes[2].offset};
    const std::size_t last = page_text_size - m.text_.size();
    LineMask found = 0;
    std::size_t at = 0;
    for (; at + block <= last + 1; at += block)
      if (std::uint32_t starts = starts_at(w, at); starts != 0)
        found = check_candidates(m.text_, m.fold_, page, at, starts, found);
    if (at <= last)
      if (std::uint32_t starts = starts_at(w, last + 1 - block); starts != 0)
        found = check_candidates(m.text_, m.fold_, page, last + 1 - block, starts, found);
    return found;
  }
#endif

  static LineMatcher::Search pick(LineMatcher::Instructions instructions) {
#if defined(__x86_64__)
    if (instructions == LineMatcher::Instructions::widest && avx2_usable()) return avx2;
#endif
    (void)instructions;
    return base;
  }
};

LineMatcher::LineMatcher(std::string_view text, Instructions instructions)
    : text_(text::upper(text)), search_(PageSearch::pick(instructions)) {
  for (int c = 0; c < 256; ++c) fold_[c] = text::upper_char(static_cast<unsigned char>(c));
  const std::size_t n = text_.size();
  if (n == 0 || n > width) return;
  matches_nothing_ = false;

  // The bytes that upper-case to a byte of the text: itself and its small letter, if any (a
  // and b; b is the byte itself too when it has none). Gives the number of small letters.
  auto variants = [this](unsigned char capital, unsigned char& a, unsigned char& b) {
    int found = 0;
    a = b = capital;
    for (int c = 0; c < 256; ++c) {
      if (fold_[c] != capital || c == capital) continue;
      b = static_cast<unsigned char>(c);
      ++found;
    }
    return found;
  };
  auto byte_at = [this](std::size_t i) { return static_cast<unsigned char>(text_[i]); };

  // The rarest bytes at three places (fewer places for a shorter text: the last repeated).
  std::size_t order[width];
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order, order + n, [&](std::size_t x, std::size_t y) {
    return commonness(byte_at(x)) < commonness(byte_at(y));
  });
  for (std::size_t p = 0; p < probe_count; ++p) {
    Probe& probe = probes_[p];
    probe.offset = order[std::min(p, n - 1)];
    // text_ is upper-cased, so each of its bytes upper-cases to itself; the table gives a
    // capital at most one small letter.
    if (variants(byte_at(probe.offset), probe.a, probe.b) > 1)
      throw std::logic_error("upper-casing gives a capital more than one small letter");
  }
}

LineMask LineMatcher::match(PageText lines) const {
  return matches_nothing_ ? 0 : search_(*this, lines.data());
}

}  // namespace scan
