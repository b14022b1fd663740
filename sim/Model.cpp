/*
 * The auction rules as plain functions over WorldData: whether an auction is over, what the next
 * bid must reach, which auctions fall in a user's list, and what a bid changes. ListOf works the
 * lists out afresh from each auction's end, seller and bids, and ApplyBid changes just those, so a
 * bid moves an auction between lists without further bookkeeping. No function here takes a lock,
 * so calls belong inside World::With.
 */
#include "Model.h"

#include <algorithm>
#include <cstdio>

namespace bw::sim {

// The end instant itself counts as over; ApplyBid relies on this when it sets the end to now.
bool Ended(const Auction& a, TimePoint now) { return now >= a.end; }

long long BidUnit(const Auction& a) {
  if (a.bidUnit > 0) return a.bidUnit;
  // Steps follow the current price, upper bounds excluded: 999 gives 10, 1000 gives 100.
  if (a.price < 1000) return 10;
  if (a.price < 5000) return 100;
  if (a.price < 10000) return 250;
  if (a.price < 50000) return 500;
  return 1000;
}

bool InCategory(const WorldData& w, int category, int wanted) {
  if (wanted == 0) return true;
  // Bounded walk up: a scenario with a cycle still ends.
  for (std::size_t steps = 0; category != 0 && steps <= w.categoryParents.size(); ++steps) {
    if (category == wanted) return true;
    const auto parent = w.categoryParents.find(category);
    if (parent == w.categoryParents.end()) return false;
    category = parent->second;
  }
  return false;
}

long long MinimumBid(const Auction& a) { return a.bids == 0 ? a.price : a.price + BidUnit(a); }

int RatingOf(const WorldData& w, const std::string& user) {
  if (auto it = w.ratings.find(user); it != w.ratings.end()) return it->second;
  // A stable made-up figure, so every page shows the same one for a user.
  unsigned h = 7;
  // Unsigned arithmetic wraps, so long names are fine: "a" gives 7 * 31 + 97 = 314, shown as 14.
  for (unsigned char c : user) h = h * 31 + c;
  return static_cast<int>(h % 300);
}

std::vector<const Auction*> ListOf(const WorldData& w, const std::string& user, ListKind kind, TimePoint now) {
  std::vector<const Auction*> out;
  if (kind == ListKind::Watch || kind == ListKind::WatchClosed) {
    auto it = w.watch.find(user);
    if (it == w.watch.end()) return out;
    for (const auto& id : it->second) {
      auto a = w.auctions.find(id);
      // A watched ID without an auction is passed over.
      if (a == w.auctions.end()) continue;
      if (Ended(a->second, now) == (kind == ListKind::WatchClosed)) out.push_back(&a->second);
    }
  } else {
    for (const auto& [id, a] : w.auctions) {
      const bool ended = Ended(a, now);
      bool take = false;
      switch (kind) {
        case ListKind::Bidding:
          take = !ended &&
                 std::any_of(a.history.begin(), a.history.end(), [&](const BidEntry& b) { return b.bidder == user; });
          break;
        case ListKind::Selling: take = !ended && a.seller == user; break;
        case ListKind::Won: take = ended && !a.bidder.empty() && a.bidder == user; break;
        case ListKind::Closed: take = ended && a.seller == user; break;
        default: break;
      }
      if (take) out.push_back(&a);
    }
  }
  const bool latestFirst = kind == ListKind::Won || kind == ListKind::Closed || kind == ListKind::WatchClosed;
  // Equal ends keep the order of collection.
  std::stable_sort(out.begin(), out.end(),
                   [&](const Auction* x, const Auction* y) { return latestFirst ? x->end > y->end : x->end < y->end; });
  return out;
}

BidResult ApplyBid(WorldData& w, const std::string& auctionId, const std::string& bidder, long long amount,
                   TimePoint now) {
  BidResult r;
  auto it = w.auctions.find(auctionId);
  if (it == w.auctions.end()) return r;
  Auction& a = it->second;
  r.minimum = MinimumBid(a);
  if (Ended(a, now)) {
    r.outcome = BidOutcome::Ended;
    return r;
  }
  if (a.seller == bidder) {
    r.outcome = BidOutcome::OwnAuction;
    return r;
  }
  if (amount < r.minimum) {
    r.outcome = BidOutcome::TooLow;
    return r;
  }
  r.outcome = BidOutcome::Accepted;
  // A bid above the wish price is cut to it: wish 5000, bid 6000 sells at 5000.
  if (a.wishPrice > 0 && amount >= a.wishPrice) {
    amount = a.wishPrice;
    a.end = now;
    r.wonNow = true;
  }
  a.price = amount;
  a.bidder = bidder;
  ++a.bids;
  a.history.push_back({bidder, amount, now});
  // With 3 minutes left the end moves to 8 minutes from now; a won auction must keep its end.
  if (!r.wonNow && a.autoExtend && a.end - now <= std::chrono::minutes(5)) {
    a.end += std::chrono::minutes(5);
    r.extended = true;
  }
  return r;
}

std::string NewToken(WorldData& w, int bytes) {
  std::string out;
  // Two digits and the terminator.
  char buf[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(w.random() & 0xFF));
    out += buf;
  }
  return out;
}

}  // namespace bw::sim
