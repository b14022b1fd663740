#pragma once
// Byte search helpers shared by the readers. Positions follow the readers'
// rules: 1-based, 0 when the marker is absent.
#include <cstddef>
#include <string_view>

namespace bw::markers {

inline constexpr std::size_t npos = std::string_view::npos;

// Index of the first `needle` in `hay` at or after `from`, or npos.
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from = 0);

inline bool Contains(std::string_view hay, std::string_view needle) {
  return Find(hay, needle) != npos;
}

// 1-based position of the first `needle`, 0 when absent.
inline std::ptrdiff_t Pos(std::string_view hay, std::string_view needle) {
  const std::size_t i = Find(hay, needle);
  return i == npos ? 0 : static_cast<std::ptrdiff_t>(i) + 1;
}

// "The text from X+k": from position Pos(X) + k on; a missing X counts as
// position 0, so it drops k - 1 bytes (none for k = 0).
inline std::string_view From(std::string_view text, std::string_view x, std::ptrdiff_t k) {
  const std::ptrdiff_t index = Pos(text, x) + k - 1;
  if (index <= 0) return text;
  if (static_cast<std::size_t>(index) >= text.size()) return {};
  return text.substr(static_cast<std::size_t>(index));
}

// The 1-based bytes first..last of `text`, clamped to it.
inline std::string_view Bytes(std::string_view text, std::ptrdiff_t first, std::ptrdiff_t last) {
  if (first < 1) first = 1;
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  if (last > size) last = size;
  if (last < first) return {};
  return text.substr(static_cast<std::size_t>(first - 1),
                     static_cast<std::size_t>(last - first + 1));
}

}  // namespace bw::markers
