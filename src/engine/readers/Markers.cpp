#include "engine/readers/Markers.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bw::markers {
namespace {

// Markers are a few bytes long: a plain loop beats a call to memcmp.
inline bool SameBytes(const char* a, const char* b, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j)
    if (a[j] != b[j]) return false;
  return true;
}

}  // namespace

// The readers search short markers in markup, where "<" and the other first
// bytes are everywhere: memchr stops too often and memmem pays a set-up per
// call. Comparing the first and the last byte of the marker over sixteen
// positions at once skips most of the text without looking back.
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from > hay.size()) return npos;
  const std::size_t k = needle.size();
  if (k == 0) return from;
  const char* s = hay.data();
  const std::size_t n = hay.size();
  if (n - from < k) return npos;
  if (k == 1) {
    const void* hit = std::memchr(s + from, needle[0], n - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s) : npos;
  }
  const char first = needle[0];
  const char last = needle[k - 1];
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i vFirst = _mm_set1_epi8(first);
  const __m128i vLast = _mm_set1_epi8(last);
  // Candidates start at i..i+15; the last byte read is s[i + 15 + k - 1].
  for (; i + 15 + k - 1 < n; i += 16) {
    const __m128i blockFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i blockLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(blockFirst, vFirst), _mm_cmpeq_epi8(blockLast, vLast))));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (SameBytes(s + i + bit + 1, needle.data() + 1, k - 2)) return i + bit;
      mask &= mask - 1;
    }
  }
#endif
  for (; i + k <= n; ++i)
    if (s[i] == first && s[i + k - 1] == last && SameBytes(s + i + 1, needle.data() + 1, k - 2))
      return i;
  return npos;
}

}  // namespace bw::markers
