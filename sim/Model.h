#pragma once
// What the service knows: accounts, sessions, auctions, watch lists, bid
// tokens, mails received. The user's lists follow from the auctions (who sells,
// who bid, who leads, whether it ended), so a bid or the clock moves an
// auction from one list to the next as on the real service.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SimClock.h"

namespace bw::sim {

struct BidEntry {
  std::string bidder;
  long long amount = 0;
  TimePoint at{};
};

struct Auction {
  std::string id;     // letters and digits
  std::string title;  // UTF-8, like every text of the model
  std::string seller;
  long long startPrice = 1000;
  long long price = 1000;
  long long bidUnit = 0;    // 0: the service's own table by price
  long long wishPrice = 0;  // 0: none
  std::string bidder;       // the one who leads; empty without bids
  int bids = 0;
  int quantity = 1;
  TimePoint start{};
  TimePoint end{};
  bool autoExtend = true;
  bool earlyEnd = false;
  int category = 0;
  bool isNew = false;  // "(new)" in search results
  std::string location = "東京都";
  std::string feedback;  // the rating the other party left after the end ("良い"); empty: none
  std::string description;
  std::vector<BidEntry> history;
};

struct Mail {
  std::string kind;  // "item" (the mail form) or "mobile" (the mobile send)
  std::string user;  // the signed-in user who sent it
  // Values decoded as the service decodes them, but the message, which stays
  // as it arrived (percent-encoded EUC-JP). Recipients are joined by ",".
  std::string recipients, fullName, sender, subject, message, auctionId, title;
  std::string body;  // the whole POST body, or the query of the mobile request
  TimePoint at{};
};

struct BidToken {
  std::string auctionId;
  std::string user;
  TimePoint issued{};
};

struct MobileToken {
  std::string user;
  std::string address;
};

enum class ListKind { Watch, WatchClosed, Bidding, Selling, Won, Closed };

struct WorldData {
  std::map<std::string, std::string> accounts;  // ID -> password
  std::map<std::string, int> ratings;           // user -> rating number shown beside the name
  std::map<std::string, Auction> auctions;
  std::map<std::string, std::vector<std::string>> watch;  // user -> auction IDs
  std::map<std::string, std::string> sessions;            // cookie value -> user
  std::map<std::string, BidToken> bidTokens;
  // Handed out by the next bid preview in place of a fresh token, once.
  std::string nextBidToken;
  std::map<std::string, MobileToken> mobileTokens;
  std::vector<Mail> mails;
  // Who the service takes a request without its cookie for: the sign-in that
  // a browser kept from an earlier visit. Empty: such requests are guests.
  std::string browserUser;
  int statusPageSize = 5;
  int searchPageSize = 50;
  // Category number -> its parent's (0 for a top category); a search in a
  // category finds the auctions of every category below it too.
  std::map<int, int> categoryParents;
  std::string cookieName = "Y";
  std::string cookieDomain;  // empty: from the login host
  std::mt19937_64 random{std::random_device{}()};
};

bool Ended(const Auction& a, TimePoint now);
// Whether `category` is `wanted` or lies below it (0 wants every category).
bool InCategory(const WorldData& w, int category, int wanted);
long long BidUnit(const Auction& a);
long long MinimumBid(const Auction& a);
int RatingOf(const WorldData& w, const std::string& user);

// The auctions of one of the user's lists, in the order the service shows them.
std::vector<const Auction*> ListOf(const WorldData& w, const std::string& user, ListKind kind, TimePoint now);

enum class BidOutcome { Accepted, Ended, TooLow, NotFound, OwnAuction };
struct BidResult {
  BidOutcome outcome = BidOutcome::NotFound;
  long long minimum = 0;
  bool extended = false;
  bool wonNow = false;  // reached the wish price, auction ended at once
};
// A bid as the service takes it: at least the minimum, leads at its amount,
// moves the end by 5 minutes when it arrives in the last 5 minutes of an
// auto-extending auction, and ends the auction at the wish price.
BidResult ApplyBid(WorldData& w, const std::string& auctionId, const std::string& bidder, long long amount,
                   TimePoint now);

// A fresh random token of hex digits.
std::string NewToken(WorldData& w, int bytes = 12);

// Thread-safe holder of the model; every request and every scripted change
// runs with the lock held.
class World final {
 public:
  template <class F>
  auto With(F&& f) {
    std::lock_guard lock(mutex_);
    return f(data_);
  }
  template <class F>
  auto With(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(data_);
  }

 private:
  mutable std::mutex mutex_;
  WorldData data_;
};

}  // namespace bw::sim
