/*
 * Cuts an address into the parts a request needs, encodes text for the request line and decides
 * whether a host goes round the proxy. The functions are pure: they keep no state between calls,
 * so no order of calls is needed among them. SplitUrl only cuts and never encodes;
 * RequestLineBytes and PercentEncodeBytes build new strings instead. BypassesProxy reads a list
 * such as BypassTextOf gives and compares each entry through GlobMatch.
 */
#include "engine/transfer/RequestForm.h"

#include <charconv>

namespace bw {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// Glob with "*" only, ASCII case ignored.
bool GlobMatch(std::string_view pattern, std::string_view text) {
  // On a mismatch the latest "*" takes one more character and matching resumes behind it. With
  // "*ab" on "aab", the "b" fails at index 1, mark moves from 0 to 1, and "ab" then matches to the
  // end.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<TUrlParts> SplitUrl(std::string_view url) {
  TUrlParts parts;
  if (StartsWithNoCase(url, "http://")) {
    parts.Scheme = "http";
    parts.Port = 80;
    url.remove_prefix(7);
  } else if (StartsWithNoCase(url, "https://")) {
    parts.Scheme = "https";
    parts.Port = 443;
    url.remove_prefix(8);
  } else {
    return std::nullopt;
  }
  // The authority ends here first, so a ":" or "@" in the path or query is never taken for a port
  // or a user name.
  const std::size_t authEnd = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, authEnd);
  const std::string_view rest =
      authEnd == std::string_view::npos ? std::string_view{} : url.substr(authEnd);
  // The last "@" counts, so a password that itself holds "@" is dropped whole.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::string_view port;
  // Colons inside brackets belong to the host: "[::1]:8080" gives "[::1]" and "8080".
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty() || host == "[]") return std::nullopt;
  // An empty port, as in "host:", keeps the scheme's default. The end check refuses "80a", and the
  // error code refuses a number too big for int.
  if (!port.empty()) {
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return std::nullopt;
    parts.Port = value;
  }
  parts.Host = std::string(host);

  const std::size_t extra = rest.find_first_of("?#");
  parts.Path = std::string(rest.substr(0, extra));
  if (parts.Path.empty()) parts.Path = "/";
  if (extra != std::string_view::npos) parts.Extra = std::string(rest.substr(extra));
  return parts;
}

std::string PercentEncodeBytes(std::string_view text, bool (*encode)(unsigned char)) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because a negative char from a byte above 0x7F would index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    if (!encode(b)) {
      out.push_back(c);
      continue;
    }
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

std::string InsertedValue(std::string_view value) {
  return PercentEncodeBytes(value, [](unsigned char b) {
    return std::string_view("&=%+#").find(static_cast<char>(b)) != std::string_view::npos;
  });
}

bool IsPostQuery(std::string_view extra) {
  return extra.find("sendmail") != std::string_view::npos;
}

std::optional<std::string> RequestLineBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return std::nullopt;
    if (c == ' ')
      out.append("%20");
    else
      out.push_back(c);
  }
  return out;
}

std::string ProxyTextOf(std::string_view name, std::int32_t port) {
  std::string text(name);
  text.push_back(':');
  text.append(std::to_string(port));
  // The cut takes the end, so a long name costs port digits first.
  if (text.size() > ProxyTextMax) text.resize(ProxyTextMax);
  return text;
}

std::string BypassTextOf(std::string_view bypass, bool localNotUse) {
  std::string text = localNotUse ? std::string("<local>") : std::string(bypass);
  if (text.size() > ProxyTextMax) text.resize(ProxyTextMax);
  return text;
}

bool BypassesProxy(std::string_view host, std::string_view bypassText) {
  std::size_t pos = 0;
  while (pos < bypassText.size()) {
    const std::size_t end = bypassText.find_first_of("; ,\t", pos);
    const std::string_view entry =
        bypassText.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // Moved on before any continue, so the loop always advances; the empty entry between the
    // separators in "a; b" is skipped.
    pos = end == std::string_view::npos ? bypassText.size() : end + 1;
    if (entry.empty()) continue;
    if (StartsWithNoCase(entry, "<local>") && entry.size() == 7) {
      // An IPv6 literal may hold no dot either; its bracket keeps it from counting as local.
      if (host.find('.') == std::string_view::npos && !host.starts_with('[')) return true;
      continue;
    }
    if (GlobMatch(entry, host)) return true;
  }
  return false;
}

}  // namespace bw
