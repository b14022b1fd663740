#pragma once
// Shared by the sim's tests: a started sim with a small world, a curl client
// that uses it as its proxy (cookies kept, redirects followed), a raw socket
// for exact request bytes, and page scanners that read a page the way the
// program's readers are described to: by markers and byte positions, on the
// page converted from EUC-JP to Shift-JIS.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Sim.h"

namespace bw::simtest {

using namespace std::chrono_literals;

// 2025-12-20 12:00:00 UTC; the sim's clock is frozen there in the fixture.
inline constexpr long long kNow = 1766232000;

// UTF-8 to the program's Shift-JIS, and EUC-JP pages to Shift-JIS, as the
// program's readers see them.
std::string Sj(std::string_view utf8);
std::string SjFromEuc(std::string_view euc);
// True when the bytes are valid EUC-JP throughout.
bool IsEucJp(std::string_view bytes);
// The bytes of a UTF-8 text in EUC-JP.
std::string Euc(std::string_view utf8);
// The end-time text the item reader makes of t: "MM/DD hh:mm:00", local time.
std::string EndText(bw::sim::TimePoint t);

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;
  std::string url;  // the last address after redirects
};

// A browser-like client whose every request goes through the sim.
class Client final {
public:
  explicit Client(const bw::sim::Sim& sim);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  Reply Get(const std::string& url);
  Reply Post(const std::string& url, const std::string& body);
  // Signs in as the fixture's user through the login endpoint.
  Reply Login(const std::string& id = "alice", const std::string& password = "pw123");
  void SetTimeout(std::chrono::milliseconds t) { timeout_ = t; }

private:
  Reply Run();
  CURL* curl_;
  std::chrono::milliseconds timeout_{10s};
};

// Sends exact bytes to the sim and reads until it closes, is quiet for
// `wait`, or `limit` bytes came.
struct RawReply {
  std::string bytes;
  bool closed = false;                      // the sim closed the connection
  std::chrono::milliseconds firstByte{-1};  // when the first byte came; -1: none
};
RawReply RawExchange(uint16_t port, const std::string& request, std::chrono::milliseconds wait,
                     size_t limit = SIZE_MAX);

// Hosts of the test service; group digits after the first label.
inline const std::string kUser = "http://user.auction.example";
inline const std::string kLogin = "http://login.auction.example";
inline const std::string kSearch = "http://search.auction.example";
inline const std::string kMobile = "http://mobile.auction.example";
inline std::string Page(int g) {
  return g == 1 ? "http://page.auction.example"
                : "http://page" + std::to_string(g) + ".auction.example";
}
inline std::string Edit(int g) {
  return g == 1 ? "http://edit.auction.example"
                : "http://edit" + std::to_string(g) + ".auction.example";
}
inline std::string Bid(int g) {
  return g == 1 ? "http://bid.auction.example"
                : "http://bid" + std::to_string(g) + ".auction.example";
}

// A sim on ephemeral ports with a small world, clock frozen at kNow:
//   alice/pw123 watches b101 (2 days left), c202 (10 min, wish price, no
//   auto-extension), 303 (3 h, no bids), d404 (ended); she leads b808 (1 day),
//   sells b606 (running) and 707 (ended, sold to bob), won a1c5 (rated 良い).
class SimTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override { sim.Stop(); }
  bw::sim::TimePoint Now() const { return bw::sim::FromUnixSeconds(kNow); }
  bw::sim::Sim sim;
};

// --- Page scanners -------------------------------------------------------

struct ListRowScan {
  std::string title, id, price, third, remaining, mark;
};
struct StatusScan {
  bool ok = false;     // read as a list (rows, or "no items")
  bool empty = false;  // the page says it has no items
  std::string loginId;
  std::string nextLink;
  std::vector<ListRowScan> rows;
};
// mode: 0 watch, 1 bidding, 2 selling, 3 won, 4 closed, 5 search, 7 closed watch.
StatusScan ScanStatus(const std::string& sjis, int mode);

struct ItemScan {
  bool found = false;  // the page has the detail table
  std::vector<std::string> rows = std::vector<std::string>(12);
  bool autoExtend = true;
  bool endTimeOk = false;  // row 9 rewritten as "MM/DD hh:mm:00"
};
ItemScan ScanItem(const std::string& sjis);

// The token of the first form, when that form is the place-bid form.
std::optional<std::string> PreviewToken(const std::string& sjis);
// The confirmation value of the mobile page's first form.
std::optional<std::string> MobileValue(const std::string& sjis);
// The last text between "「 " and " 」"; nullopt when none.
std::optional<std::string> RatingText(const std::string& sjis);

}  // namespace bw::simtest
