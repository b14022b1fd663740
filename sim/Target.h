#pragma once
// Request targets as the program sends them: absolute form through a proxy,
// Shift-JIS bytes, "&&" or "&" between parameters, the bytes that would
// change the syntax percent-encoded. Targets are split on the raw bytes;
// values are decoded as a server decodes them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw::sim {

struct Target {
  std::string host;  // lower case, without port
  std::string path;
  std::string query;  // without "?"
};

// "http://host[:port]/path?query", or origin form "/path?query" with the Host
// header's host.
Target SplitTarget(std::string_view target, std::string_view hostHeader);

class Params final {
 public:
  // Pieces between "&" separators; empty pieces (from "&&") carry nothing.
  static Params Parse(std::string_view query);
  // The first value of key, percent-decoded, or fallback when absent.
  std::string Get(std::string_view key, std::string_view fallback = {}) const;
  // The first value of key as it arrived, not decoded.
  std::string Raw(std::string_view key) const;
  bool Has(std::string_view key) const;
  std::vector<std::string> All(std::string_view key) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
  std::vector<std::string> raw_;  // items_'s values as they arrived
};

// Server group of a host: the digit written directly after its first label
// (page2.example → 2), 1 without one. 0 for a bare IP address or "localhost",
// which carry no group, so the group rule does not apply to them.
int HostGroup(std::string_view host);

// The client's server-group rules, written again here on purpose: the sim
// checks the client's choice of host independently of the client's code.
// First-letter rule: "b", "c", "d" as the first character give 2, 3, 4.
int GroupByFirstLetter(std::string_view auctionId);
// Letter-anywhere rule: the first of "b", "c", "d" (looked for in that order)
// found anywhere in the ID.
int GroupByLetterAnywhere(std::string_view auctionId);

}  // namespace bw::sim
