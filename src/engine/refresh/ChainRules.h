#pragma once
// How far a chain of pages goes. A server that links every page to one more,
// or to another host, gets no more of the program than a browser would give
// it: a chain ends after kMaxChainPages pages, and a link read from a page is
// followed only to the service's own hosts.
#include <string>
#include <string_view>

namespace bw {

inline constexpr int kMaxChainPages = 100;

// After page `pagesRead` (1 the first) of a chain, whose next-page link is
// `link` (not empty): the log line that ends the chain there, or an empty
// text when the next page may be asked for. A chain that only takes the link
// as a sign that a next page exists (`followsLink` false) is not held to its
// host.
std::string ChainEndText(std::string_view link, int pagesRead, bool followsLink);

}  // namespace bw
