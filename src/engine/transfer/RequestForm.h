#pragma once
// The pure half of a request: how an address is split, what goes on the
// request line, which proxy texts the connection settings give. No I/O.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Proxy and bypass texts hold at most this many bytes; longer settings are cut.
inline constexpr std::size_t ProxyTextMax = 259;

struct TUrlParts {
  std::string Scheme;  // "http" or "https", lower case
  std::string Host;    // as written (brackets of an IPv6 literal kept)
  int Port = 80;
  std::string Path;   // from the first "/" up to "?" or "#"; "/" when empty
  std::string Extra;  // "?" or "#" and all after it, unchanged
};

// Splits an absolute http(s) address without unescaping anything. A user
// name and password before "@" are dropped. Nothing: no scheme we speak, no
// host, or a port that is not 1..65535.
std::optional<TUrlParts> SplitUrl(std::string_view url);

// `text` with every byte for which `encode` holds written as %XX.
std::string PercentEncodeBytes(std::string_view text, bool (*encode)(unsigned char));

// A value as a template takes it: each byte that would change the request's
// syntax ("&", "=", "%", "+", "#") becomes %XX, so a title or a token can add
// no parameter of its own. Every other byte stays: Shift-JIS goes as it is
// (no trail byte is one of these), a blank becomes %20 on the request line,
// and a control byte still fails the transfer there.
std::string InsertedValue(std::string_view value);

// The mail form goes out as POST: its query holds "sendmail" somewhere.
bool IsPostQuery(std::string_view extra);

// Bytes as they go on the request line: unchanged but a blank, which becomes
// %20. Nothing when a control byte (below 0x20, or 0x7F) is in them: such an
// address would split the request line or its headers.
std::optional<std::string> RequestLineBytes(std::string_view text);

// "Name:Port", cut to ProxyTextMax.
std::string ProxyTextOf(std::string_view name, std::int32_t port);
// Bypass list, or "<local>" alone when LocalNotUse is set; cut to ProxyTextMax.
std::string BypassTextOf(std::string_view bypass, bool localNotUse);

// Whether a host goes around the proxy under a bypass list: entries apart by
// ";", "," or blanks; "<local>" matches a host without a dot; "*" matches any
// run of characters; comparison ignores ASCII case.
bool BypassesProxy(std::string_view host, std::string_view bypassText);

}  // namespace bw
