/*
 * Breaks a raw request target into host, path and query, splits a query into parameters, and
 * derives server groups from host names and auction IDs. SplitTarget leaves the query in the form
 * Params::Parse takes, without the question mark. Separators are found before any
 * percent-decoding, so an encoded & or = stays inside its value. Lookups walk the parameters in
 * arrival order.
 */
#include "Target.h"

#include <algorithm>
#include <cctype>

#include "Text.h"

namespace bw::sim {
namespace {

std::string HostOnly(std::string_view authority) {
  // Drop user info and port; keep an IPv6 literal's brackets out of the way.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    // [::1]:8080 gives ::1; without a closing bracket everything after the opening one is kept.
    authority = authority.substr(1, close == std::string_view::npos ? authority.npos : close - 1);
  } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    authority = authority.substr(0, colon);
  }
  std::string host(authority);
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

// Only s is folded, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

Target SplitTarget(std::string_view target, std::string_view hostHeader) {
  Target t;
  std::string_view rest = target;
  if (StartsWithNoCase(rest, "http://")) {
    rest.remove_prefix(7);
    // A query may follow the host directly, with no slash between; the path then becomes / below.
    const auto slash = rest.find_first_of("/?");
    t.host = HostOnly(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  } else {
    t.host = HostOnly(hostHeader);
  }
  const auto q = rest.find('?');
  const std::string_view path = rest.substr(0, q);
  t.path.assign(path.empty() ? std::string_view("/") : path);
  if (q != std::string_view::npos) t.query = std::string(rest.substr(q + 1));
  return t;
}

Params Params::Parse(std::string_view query) {
  Params p;
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view piece = query.substr(start, end - start);
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      const std::string_view raw = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
      // items_ and raw_ grow together, which lets Raw use one index for both. The key is not
      // decoded, and a piece without = gets an empty value.
      p.items_.emplace_back(std::string(piece.substr(0, eq)), PercentDecode(raw));
      p.raw_.emplace_back(raw);
    }
    start = end + 1;
  }
  return p;
}

std::string Params::Get(std::string_view key, std::string_view fallback) const {
  for (const auto& [k, v] : items_)
    if (k == key) return v;
  return std::string(fallback);
}

std::string Params::Raw(std::string_view key) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].first == key) return raw_[i];
  return {};
}

bool Params::Has(std::string_view key) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& kv) { return kv.first == key; });
}

std::vector<std::string> Params::All(std::string_view key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : items_)
    if (k == key) out.push_back(v);
  return out;
}

int HostGroup(std::string_view host) {
  if (host.empty() || host == "localhost") return 0;
  if (std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.' || c == ':'; }))
    return 0;
  const std::string_view label = host.substr(0, host.find('.'));
  // Exactly one trailing digit counts: page2 gives 2, while page12 and a label of a single digit
  // fall through to 1.
  if (label.size() >= 2 && std::isdigit(static_cast<unsigned char>(label.back())) &&
      !std::isdigit(static_cast<unsigned char>(label[label.size() - 2])))
    return label.back() - '0';
  return 1;
}

int GroupByFirstLetter(std::string_view id) {
  if (id.empty()) return 1;
  // Case matters: a capital B falls to group 1.
  switch (id.front()) {
    case 'b': return 2;
    case 'c': return 3;
    case 'd': return 4;
    default: return 1;
  }
}

int GroupByLetterAnywhere(std::string_view id) {
  // Search order decides, not position: x1d2b has its d before its b and still gives 2, where the
  // first-letter rule gives 1.
  if (id.find('b') != std::string_view::npos) return 2;
  if (id.find('c') != std::string_view::npos) return 3;
  if (id.find('d') != std::string_view::npos) return 4;
  return 1;
}

}  // namespace bw::sim
