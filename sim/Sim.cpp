/*
 * Runs the simulated service and lets tests or a scenario file script it. Start opens the HTTP
 * server, then the optional time server, then a thread for rival bids; Stop ends the thread first
 * and the servers after it. The scripting calls and the rival thread change the same world that
 * requests read, each inside With. The rival plan and the stop flag have a mutex of their own,
 * which the thread releases before it enters the world.
 */
#include "Sim.h"
#include "ThreadName.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace bw::sim {

// Members are built in the order the class declares them, so options_ must come before authority_,
// and the clock and world before the service and servers that refer to them.
Sim::Sim(SimOptions options)
    : options_(std::move(options)),
      authority_(options_.authority ? options_.authority : TlsAuthority::OfProcess()),
      service_(world_, clock_),
      http_([this](const Request& r) { return service_.Handle(r); }, clock_, authority_),
      sntp_(clock_) {}

// A std::thread destroyed while still joinable ends the program, so the rival thread has to be
// joined here.
Sim::~Sim() { Stop(); }

bool Sim::Start(std::string* error) {
  if (!authority_) {
    if (error) *error = "no TLS authority (OpenSSL)";
    return false;
  }
  if (!http_.Start(options_.address, options_.httpPort, error)) return false;
  // If the time server fails, the HTTP server is stopped again, so a failed Start leaves neither
  // running.
  if (options_.sntp && !sntp_.Start(options_.address, options_.sntpPort, error)) {
    http_.Stop();
    return false;
  }
  {
    std::lock_guard lock(rivalMutex_);
    // Reset for a start after Stop; otherwise the new thread would leave its loop at once.
    stopping_ = false;
  }
  // The previous thread must have been joined by now, since assigning over a joinable std::thread
  // ends the program.
  rivalThread_ = std::thread([this] {
    NameThisThread("sim-rivals");
    RivalLoop();
  });
  return true;
}

// The flag is set under the mutex, so the loop cannot miss it between its test and its wait. The
// joinable test allows a second call, such as the destructor's after an explicit Stop.
void Sim::Stop() {
  {
    std::lock_guard lock(rivalMutex_);
    stopping_ = true;
  }
  rivalCv_.notify_all();
  if (rivalThread_.joinable()) rivalThread_.join();
  http_.Stop();
  sntp_.Stop();
}

bool Sim::WriteAuthority(const std::string& path, std::string* error) const {
  if (!authority_) {
    if (error) *error = "no TLS authority (OpenSSL)";
    return false;
  }
  return authority_->WritePem(path, error);
}

// Asks the server for its port, because the one in the options may be 0.
std::string Sim::ProxyAddress() const { return options_.address + ":" + std::to_string(http_.Port()); }

void Sim::AddAccount(const std::string& id, const std::string& password) {
  world_.With([&](WorldData& w) { w.accounts[id] = password; });
}

// Replaces an auction with the same ID completely, history included. Watch lists hold IDs and so
// need no update.
void Sim::PutAuction(Auction a) {
  world_.With([&](WorldData& w) {
    const std::string id = a.id;
    w.auctions[id] = std::move(a);
  });
}

std::optional<Auction> Sim::GetAuction(const std::string& id) const {
  return world_.With([&](const WorldData& w) -> std::optional<Auction> {
    auto it = w.auctions.find(id);
    if (it == w.auctions.end()) return std::nullopt;
    return it->second;
  });
}

// IDs are not checked against the auctions, so a list can be set up before they exist.
void Sim::Watch(const std::string& user, const std::vector<std::string>& ids) {
  world_.With([&](WorldData& w) {
    auto& list = w.watch[user];
    for (const auto& id : ids)
      if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  });
}

void Sim::SignInBrowser(const std::string& user) {
  world_.With([&](WorldData& w) { w.browserUser = user; });
}

// Goes through the same ApplyBid as a placed bid, but needs no sign-in or token.
BidResult Sim::RivalBid(const std::string& auctionId, const std::string& bidder, long long amount) {
  const TimePoint now = clock_.Now();
  return world_.With([&](WorldData& w) { return ApplyBid(w, auctionId, bidder, amount, now); });
}

std::vector<Mail> Sim::Mails() const {
  return world_.With([](const WorldData& w) { return w.mails; });
}

void Sim::SetRivals(RivalPlan plan) {
  {
    std::lock_guard lock(rivalMutex_);
    rivals_ = std::move(plan);
  }
  rivalCv_.notify_all();
}

void Sim::RivalLoop() {
  std::unique_lock lock(rivalMutex_);
  TimePoint next{};
  size_t turn = 0;
  while (!stopping_) {
    // Wakes at least every half second of real time, because the sim's clock can be moved without
    // a notification. An early wake-up does no harm, as everything is tested again below.
    rivalCv_.wait_for(lock, std::chrono::milliseconds(500));
    if (stopping_) break;
    if (rivals_.every.count() <= 0 || rivals_.bidders.empty() || rivals_.auctions.empty()) {
      // Forgets the due time, so the next plan begins with a full interval.
      next = {};
      continue;
    }
    const TimePoint now = clock_.Now();
    if (next == TimePoint{}) next = now + rivals_.every;
    if (now < next) continue;
    // Counted from now, so missed turns are not made up. With a 10-second interval and a bid due
    // at 12:00:10, a clock moved to 12:01:00 gives one bid, and the next is due at 12:01:10.
    next = now + rivals_.every;
    // Works on a copy with the mutex released, so SetRivals and Stop need not wait for the world's
    // lock.
    const RivalPlan plan = rivals_;
    lock.unlock();
    world_.With([&](WorldData& w) {
      // The next live auction of the plan, in turn; its leader is outbid by
      // one unit by a bidder other than the leader.
      for (size_t tries = 0; tries < plan.auctions.size(); ++tries) {
        // The turn carries over from round to round and also moves past auctions that are skipped.
        const std::string& id = plan.auctions[turn++ % plan.auctions.size()];
        auto it = w.auctions.find(id);
        if (it == w.auctions.end() || Ended(it->second, now)) continue;
        std::string bidder = plan.bidders[w.random() % plan.bidders.size()];
        if (bidder == it->second.bidder) bidder = plan.bidders[(w.random() + 1) % plan.bidders.size()];
        // The second draw can hit the leader again, and either draw can hit the seller; this
        // auction is then passed over. If all are, no bid is made until the next due time.
        if (bidder == it->second.bidder || bidder == it->second.seller) continue;
        ApplyBid(w, id, bidder, MinimumBid(it->second), now);
        break;
      }
    });
    lock.lock();
  }
}

bool Sim::LoadScenarioFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadScenario(ss.str(), error);
}

namespace {

// One auction of a scenario, its times counted from `minute`, its bid history
// spread between its start and `now`.
Auction ScenarioAuction(const nlohmann::json& j, TimePoint minute, TimePoint now) {
  Auction a;
  // The only required key. If it is missing, at() throws and LoadScenario reports the error.
  a.id = j.at("id").get<std::string>();
  a.title = j.value("title", a.id);
  a.seller = j.value("seller", std::string("seller"));
  a.price = j.value("price", a.price);
  a.startPrice = j.value("startPrice", a.price);
  a.bidUnit = j.value("bidUnit", 0LL);
  a.wishPrice = j.value("wishPrice", 0LL);
  a.quantity = j.value("quantity", 1);
  a.autoExtend = j.value("autoExtend", true);
  a.earlyEnd = j.value("earlyEnd", false);
  a.category = j.value("category", 0);
  a.isNew = j.value("new", false);
  a.location = j.value("location", a.location);
  a.feedback = j.value("feedback", std::string());
  a.description = j.value("description", std::string());
  // Defaults to one day ahead. A negative "endsIn" makes an auction that is already over.
  a.end = minute + std::chrono::seconds(j.value("endsIn", 86400LL));
  a.start = minute - std::chrono::seconds(j.value("startedAgo", 3 * 86400LL));
  std::vector<std::string> bidders = j.value("bidders", std::vector<std::string>());
  // The single "bidder" counts only when the list is empty.
  if (bidders.empty() && j.contains("bidder")) bidders.push_back(j["bidder"].get<std::string>());
  // A history that climbs from the start price to the price.
  const size_t n = bidders.size();
  for (size_t i = 0; i < n; ++i) {
    // From 1000 to 2000 with three bidders the amounts are 1000, 1500 and 2000. A lone bidder gets
    // the full price, which also avoids a division by zero.
    const long long amount =
        n == 1 ? a.price
               : a.startPrice + (a.price - a.startPrice) * static_cast<long long>(i) / static_cast<long long>(n - 1);
    // Three bids fall at one, two and three quarters of the time from start to now, so none lies
    // on either end.
    a.history.push_back({bidders[i], amount,
                         a.start + (now - a.start) * static_cast<long long>(i + 1) / static_cast<long long>(n + 1)});
  }
  a.bidder = n ? bidders.back() : std::string();
  a.bids = j.value("bids", static_cast<int>(n));
  return a;
}

}  // namespace

bool Sim::LoadScenario(const std::string& text, std::string* error) {
  using nlohmann::json;
  json doc;
  try {
    // Parsed in full before anything is applied, so malformed JSON changes nothing. An error in
    // the second block can come after some settings have taken effect.
    doc = json::parse(text);
  } catch (const json::exception& e) {
    if (error) *error = std::string("scenario: ") + e.what();
    return false;
  }
  try {
    if (doc.contains("clockOffsetSeconds"))
      clock_.Advance(std::chrono::seconds(doc["clockOffsetSeconds"].get<long long>()));
    if (doc.contains("sntpOffsetSeconds"))
      sntp_.SetOffset(
          std::chrono::microseconds(std::llround(doc["sntpOffsetSeconds"].get<double>() * 1e6)));  // fractions allowed
    // Read after the clock offset is applied, so the auction times follow the shifted clock.
    const TimePoint now = clock_.Now();
    // Scenario times fall on whole minutes, as the item pages show them.
    const TimePoint minute = std::chrono::floor<std::chrono::minutes>(now);
    world_.With([&](WorldData& w) {
      for (const auto& acc : doc.value("accounts", json::array())) {
        const std::string id = acc.at("id").get<std::string>();
        w.accounts[id] = acc.value("password", std::string());
        if (acc.contains("rating")) w.ratings[id] = acc["rating"].get<int>();
      }
      // A scenario without this key signs the browser out, while the page sizes and cookie domain
      // below keep their current values.
      w.browserUser = doc.value("browserSignedIn", std::string());
      w.statusPageSize = doc.value("statusPageSize", w.statusPageSize);
      w.searchPageSize = doc.value("searchPageSize", w.searchPageSize);
      w.cookieDomain = doc.value("cookieDomain", w.cookieDomain);
      for (const auto& c : doc.value("categories", json::array()))
        w.categoryParents[c.at("number").get<int>()] = c.value("parent", 0);
      for (const auto& j : doc.value("auctions", json::array())) {
        Auction a = ScenarioAuction(j, minute, now);
        // Must run before the auction is moved into the map, while its ID can still be read.
        for (const auto& u : j.value("watchedBy", std::vector<std::string>())) w.watch[u].push_back(a.id);
        w.auctions[a.id] = std::move(a);
      }
    });
    // Done after the world's lock is released. Without this key the current plan stays in force.
    if (doc.contains("rivals")) {
      const auto& r = doc["rivals"];
      RivalPlan plan;
      plan.every = std::chrono::seconds(r.value("everySeconds", 0LL));
      plan.bidders = r.value("bidders", std::vector<std::string>());
      plan.auctions = r.value("auctions", std::vector<std::string>());
      SetRivals(std::move(plan));
    }
  } catch (const json::exception& e) {
    if (error) *error = std::string("scenario: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace bw::sim
