#pragma once
// Shift-JIS (CP932) is the program's text form: rows, settings, page text and
// markers are CP932 bytes in std::string. Only widgets see QString (QtText.h).
#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// A UTF-8 literal of the source as CP932 bytes. Hoist hot ones into a
// `static const std::string`; the conversion is not free.
std::string Sj(std::string_view utf8);

// CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD, one per
// byte, so text from files and the network always converts.
std::string Utf8FromSjis(std::string_view sjis);

// UTF-8 to CP932. Characters CP932 lacks become "?"; invalid UTF-8 bytes too.
std::string SjisFromUtf8(std::string_view utf8);

// True when b is a CP932 lead byte (its character is two bytes long).
constexpr bool IsSjisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// `text` cut to at most `limit` bytes, never through a CP932 character.
std::string_view CutText(std::string_view text, std::size_t limit);

}  // namespace bw
