#pragma once
// Text forms at the sim's edges: the service writes EUC-JP, the program sends
// Shift-JIS (CP932) bytes, scenarios and the sim's own model are UTF-8.
#include <string>
#include <string_view>

namespace bw::sim {

// UTF-8 to EUC-JP (the Microsoft variant, so NEC and IBM extensions survive).
// Characters it lacks become "?".
std::string EucFromUtf8(std::string_view utf8);

// CP932 bytes to UTF-8; invalid bytes become "?" one by one.
std::string Utf8FromSjis(std::string_view sjis);

// EUC-JP bytes to UTF-8; invalid bytes become "?".
std::string Utf8FromEuc(std::string_view euc);

// "%XX" escapes decoded, nothing else touched ("+" stays).
std::string PercentDecode(std::string_view s);

// Every byte but unreserved ASCII as "%XX".
std::string PercentEncode(std::string_view s);

// HTML-escapes &, <, >, " (for text the service echoes from outside).
std::string HtmlEscape(std::string_view s);

// 1234567 as "1,234,567".
std::string Yen(long long value);

}  // namespace bw::sim
