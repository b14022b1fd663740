#include "ground/ServiceHosts.h"

#include <array>
#include <string_view>

namespace bw {
namespace {

// The service's group-1 hosts, one per role, in THostRole order.
constexpr std::array<std::string_view, kHostRoleCount> kHosts = {
    "user.auctions.yahoo.co.jp",    // User
    "page.auctions.yahoo.co.jp",    // ItemPage
    "edit.auctions.yahoo.co.jp",    // Edit
    "bid.auctions.yahoo.co.jp",     // Bid
    "search.auctions.yahoo.co.jp",  // Search
    "rating.auctions.yahoo.co.jp",  // Rating
    "login.yahoo.co.jp",            // Login
    "auctions.yahoo.co.jp",         // Front
    "mobile.yahoo.co.jp",           // Mobile
};

}  // namespace

bool IsGroupedRole(THostRole role) {
  return role == THostRole::ItemPage || role == THostRole::Edit || role == THostRole::Bid;
}

std::string HostName(THostRole role, int group) {
  const std::string_view host = kHosts[static_cast<std::size_t>(role)];
  if (!IsGroupedRole(role) || group < 2 || group > 4) return std::string(host);
  const std::size_t dot = host.find('.');
  std::string named(host.substr(0, dot));
  named.push_back(static_cast<char>('0' + group));
  named.append(host.substr(dot));
  return named;
}

}  // namespace bw
