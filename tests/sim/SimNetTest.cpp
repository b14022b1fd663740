// The wire: faults on demand, the request log, SNTP, and the demo scenario.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "SimTestSupport.h"

namespace bw::simtest {
namespace {

using Kind = bw::sim::Fault::Kind;

// Leaves the fields that only some kinds use, such as status, location, bytes and delay, to the
// test. A positive times is the number of requests hit; the default of -1 keeps the fault in force
// until it is cleared or another is set for the same pattern.
bw::sim::Fault MakeFault(Kind kind, int times = -1) {
  bw::sim::Fault f;
  f.kind = kind;
  f.times = times;
  return f;
}

// The doubled "&" makes an empty parameter. The links the sim writes into its pages have a single
// one, so an expected link cannot be built by adding to this string.
const std::string kWatch = kUser + "/jp/show/mystatus?select=watchlist&&watchclosed=0";
const std::string kItem = Page(2) + "/jp/auction/b101";

TEST_F(SimTest, StatusAndRedirectFaultsAnswerInsteadOfTheService) {
  Client c(sim);
  auto f = MakeFault(Kind::Status, 1);
  f.status = 503;
  sim.SetFault("/jp/show/mystatus", f);
  EXPECT_EQ(c.Get(kWatch).status, 503);
  EXPECT_EQ(c.Get(kWatch).status, 200);  // it hit once

  auto r = MakeFault(Kind::Redirect);
  r.location = kItem;
  sim.SetFault("/jp/show/mystatus", r);
  // The client follows the redirect, so the reply shows the final page's status and address and
  // not the 3xx answer itself.
  const Reply moved = c.Get(kWatch);
  EXPECT_EQ(moved.status, 200);
  EXPECT_EQ(moved.url, kItem);
  EXPECT_NE(moved.body.find(Euc("商品の情報")), std::string::npos);

  // A prefix pattern hits every path under it and nothing else.
  sim.ClearFaults();
  // f can be set a second time: the hit spent on the status page did not use up the count in this
  // variable.
  sim.SetFault("/jp/auction/*", f);
  EXPECT_EQ(c.Get(kItem).status, 503);
  EXPECT_EQ(c.Get(kWatch).status, 200);
  sim.ClearFaults();
  EXPECT_EQ(c.Get(kItem).status, 200);
  const auto log = sim.Requests();
  ASSERT_GE(log.size(), 3u);
  // The log is in order of arrival, so entry 0 is the first request above, the one answered with
  // 503. The last entry came after ClearFaults and therefore names no fault.
  EXPECT_EQ(log[0].fault, "status 503");
  EXPECT_EQ(log[0].status, 503);
  EXPECT_EQ(log.back().fault, "");
}

TEST_F(SimTest, StallSendsNoByteForItsTimeThenTheAnswer) {
  // Two hits: one for the raw exchange, one for the client with the short timeout.
  auto f = MakeFault(Kind::Stall, 2);
  f.delay = 800ms;
  sim.SetFault("/jp/auction/*", f);
  const std::string req =
      "GET " + kItem + " HTTP/1.1\r\nHost: page2.auction.example\r\nConnection: close\r\n\r\n";
  // A raw socket is used because the time of the first byte is what counts here. "Connection:
  // close" in the request lets the end of the answer show as a closed connection.
  const RawReply raw = RawExchange(sim.HttpPort(), req, 3s);
  // 50 ms below the delay of 800 ms, to leave room for the coarseness of timers.
  EXPECT_GE(raw.firstByte.count(), 750);
  EXPECT_EQ(raw.bytes.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_TRUE(raw.closed);
  // A client with a shorter patience gets nothing.
  Client c(sim);
  // Well under the delay of 800 ms, so the client gives up while the server is still silent.
  c.SetTimeout(300ms);
  const Reply r = c.Get(kItem);
  EXPECT_EQ(r.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_TRUE(r.body.empty());
}

TEST_F(SimTest, SlowBodyArrivesWholeInPieces) {
  Client c(sim);
  // Fetched before the fault is set, to have the page's true size for comparison.
  const size_t full = c.Get(kItem).body.size();
  auto f = MakeFault(Kind::SlowBody, 1);
  f.bytes = 2000;
  f.delay = 40ms;
  sim.SetFault("/jp/auction/*", f);
  const auto start = std::chrono::steady_clock::now();
  const Reply r = c.Get(kItem);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.code, CURLE_OK);
  EXPECT_EQ(r.body.size(), full);
  // The delay falls between pieces, so n pieces have n - 1 gaps. A body of 4000 bytes goes in two
  // pieces with one gap, 3999 / 2000 = 1; one of 4001 bytes needs three pieces and at least 80 ms.
  // Only a lower bound is checked, since a busy machine may take longer.
  EXPECT_GE(took, 40ms * static_cast<int>((full - 1) / 2000));
}

TEST_F(SimTest, CutBodyAndClosedConnectionFailTheTransfer) {
  Client c(sim);
  auto cut = MakeFault(Kind::CutBody, 1);
  cut.bytes = 100;
  sim.SetFault("/jp/auction/*", cut);
  const Reply partial = c.Get(kItem);
  // curl reports this when the connection ends before the announced Content-Length has arrived, so
  // the head must still give the full length.
  EXPECT_EQ(partial.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(partial.body.size(), 100u);

  sim.SetFault("/jp/auction/*", MakeFault(Kind::Close, 1));
  const Reply nothing = c.Get(kItem);
  // curl's code for a connection closed before a single byte of an answer. As no status was sent,
  // the log has -1 in its place.
  EXPECT_EQ(nothing.code, CURLE_GOT_NOTHING);
  EXPECT_EQ(sim.Requests().back().status, -1);
  EXPECT_EQ(c.Get(kItem).code, CURLE_OK);
}

TEST_F(SimTest, EndlessBodyRunsUntilTheClientGoesOrUpToItsLength) {
  sim.SetFault("/jp/auction/*", MakeFault(Kind::EndlessBody));
  const std::string req = "GET " + kItem + " HTTP/1.1\r\nHost: page2.auction.example\r\n\r\n";
  const size_t eightMiB = size_t{8} << 20;
  // The exchange ends by itself once 8 MiB have come in. That closed is still false shows that the
  // client stopped first and not the server.
  const RawReply raw = RawExchange(sim.HttpPort(), req, 2s, eightMiB);
  ASSERT_GE(raw.bytes.size(), eightMiB);
  EXPECT_FALSE(raw.closed);
  const size_t headEnd = raw.bytes.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  const std::string head = raw.bytes.substr(0, headEnd);
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u);
  // Without a length in the head a client cannot know beforehand that the body has no end.
  EXPECT_EQ(head.find("Content-Length"), std::string::npos);
  EXPECT_EQ(sim.Requests().back().fault, "endless body");

  // With bytes set, the same kind of fault announces that length and stops there, so curl sees a
  // complete transfer. It takes the place of the unlimited fault on the same pattern.
  auto announced = MakeFault(Kind::EndlessBody, 1);
  announced.bytes = 300000;
  sim.SetFault("/jp/auction/*", announced);
  Client c(sim);
  const Reply r = c.Get(kItem);
  EXPECT_EQ(r.code, CURLE_OK);
  EXPECT_EQ(r.body, std::string(300000, 'x'));
  EXPECT_NE(r.headers.find("Content-Length: 300000"), std::string::npos);
}

TEST_F(SimTest, TrickleSendsItsBurstThenAByteAtATime) {
  Client c(sim);
  const std::string full = c.Get(kItem).body;
  auto f = MakeFault(Kind::Trickle, 1);
  // All but the last ten bytes go at once, and the ten that follow take 40 ms each, hence the 400
  // ms expected below. The page must be longer than ten bytes, for the subtraction is unsigned and
  // would wrap.
  f.bytes = full.size() - 10;
  f.delay = 40ms;
  sim.SetFault("/jp/auction/*", f);
  const auto start = std::chrono::steady_clock::now();
  const Reply r = c.Get(kItem);
  EXPECT_EQ(r.code, CURLE_OK);
  EXPECT_EQ(r.body, full);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms * 10);
}

// The paging faults change only the next-page link of a list or search page.
TEST_F(SimTest, PagingFaultsLinkElsewhereOrPastTheLastPage) {
  Client c(sim);
  // Without a session there would be no watch list to scan, and linkOf insists on rows.
  c.Login();
  // Asks for rows as well as the link, so each use also shows that the fault left the list itself
  // readable.
  auto linkOf = [&](const std::string& url) {
    const StatusScan scan = ScanStatus(SjFromEuc(c.Get(url).body), 0);
    EXPECT_TRUE(scan.ok) << url;
    EXPECT_FALSE(scan.rows.empty()) << url;
    return scan.nextLink;
  };
  // The state without a fault: the list fits on one page, so any link seen later comes from the
  // fault.
  EXPECT_EQ(linkOf(kWatch), "");  // one page

  auto foreign = MakeFault(Kind::NextLink);
  foreign.location = "http://10.0.0.1:8080/jp/show/mystatus?select=watchlist&apg=2";
  sim.SetFault("/jp/show/mystatus", foreign);
  EXPECT_EQ(linkOf(kWatch), foreign.location);

  sim.SetFault("/jp/show/mystatus", MakeFault(Kind::EndlessPages));
  // The link names the page after the one asked for, whether or not it exists: no apg counts as
  // page 1 and gives 2, and 7 gives 8.
  EXPECT_EQ(linkOf(kWatch), kUser + "/jp/show/mystatus?select=watchlist&watchclosed=0&apg=2");
  EXPECT_EQ(linkOf(kWatch + "&apg=7"),
            kUser + "/jp/show/mystatus?select=watchlist&watchclosed=0&apg=8");
  EXPECT_EQ(sim.Requests().back().fault, "endless pages");
}

TEST_F(SimTest, RequestLogKeepsTheRawTargetBodyCookieAndArrival) {
  // Holds unescaped Shift-JIS bytes and a bare "&" inside the search word. The request is written
  // by hand below so that nothing on the client's side rewrites them.
  const std::string target =
      kSearch + "/search/auc?p=" + Sj("ギター&本") + "&&auccat=&&alocale=0jp&&acc=jp";
  const auto before = bw::sim::SimClock::System();
  RawExchange(
      sim.HttpPort(),
      "GET " + target +
          " HTTP/1.1\r\nHost: ignored.example\r\nCookie: Y=stale\r\nConnection: close\r\n\r\n",
      2s);
  RawExchange(sim.HttpPort(),
              "POST /jp/config/amgr HTTP/1.1\r\nHost: edit2.auction.example:80\r\nContent-Length: "
              "5\r\nConnection: close\r\n\r\n?&a=b",
              2s);
  const auto log = sim.Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].target, target);  // Shift-JIS bytes and "&" as sent
  EXPECT_EQ(log[0].host,
            "search.auction.example");  // from the absolute target, not the Host header
  EXPECT_EQ(log[0].path, "/search/auc");
  EXPECT_TRUE(log[0].cookiePresent);
  EXPECT_EQ(log[0].user, "");  // the cookie names no session
  // Two clocks are logged: simTime is the sim's, which a test sets, and wallTime is the real one,
  // so only the latter is checked against a range.
  EXPECT_EQ(log[0].simTime, Now());
  EXPECT_GE(log[0].wallTime, before);
  EXPECT_LT(log[0].wallTime - before, 5s);
  EXPECT_EQ(log[1].method, "POST");
  EXPECT_EQ(log[1].host, "edit2.auction.example");  // origin form: the Host header, port dropped
  EXPECT_EQ(log[1].hostGroup, 2);
  EXPECT_EQ(log[1].body, "?&a=b");
  EXPECT_FALSE(log[1].cookiePresent);
  EXPECT_LT(log[0].seq, log[1].seq);
}

// One SNTP exchange; nullopt when no answer came within the wait.
std::optional<std::string> SntpExchange(uint16_t port, const std::string& packet,
                                        std::chrono::milliseconds wait) {
  // Sends one datagram to the loopback address and waits for at most one answer. The socket is
  // closed on the single way out, so there should be no return before that.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  pollfd p{fd, POLLIN, 0};
  std::optional<std::string> out;
  // poll gives 0 when the time is up and -1 on an error; both leave the result empty.
  if (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // An empty datagram has n = 0 and counts as an answer, an empty string and not nullopt.
    if (n >= 0) out = std::string(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

// Reads four bytes, highest first, as network order has them: 00 00 01 02 gives 258. The cast to
// unsigned char is needed because char may be signed, and a byte such as 0x83 would then fill the
// higher bits with ones. The caller makes sure that at + 3 lies within the string.
uint32_t Be32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

TEST_F(SimTest, SntpAnswersFromTheSimClockOrStaysSilentAndRecordsEveryPacket) {
  std::string request(48, '\0');
  request[0] = 0x0B;  // version 1, client
  // A mark in the first byte of the transmit timestamp, so that its return in the originate field
  // can be told from a field left at zero.
  request[40] = 0x12;
  sim.Sntp().SetOffset(3s);
  const auto answer = SntpExchange(sim.SntpPort(), request, 2s);
  ASSERT_TRUE(answer.has_value());
  ASSERT_EQ(answer->size(), 48u);
  EXPECT_EQ(static_cast<unsigned char>((*answer)[0]) & 7, 4);  // server mode
  // NTP counts seconds from 1900 and Unix time from 1970; the constant is the distance between
  // them. The 3 is the offset set above, which shows that the answer follows the sim's clock and
  // not the machine's.
  EXPECT_EQ(Be32(*answer, 40), static_cast<uint32_t>(kNow + 2208988800LL + 3));
  EXPECT_EQ((*answer)[24], 0x12);  // originate: the client's transmit timestamp

  sim.Sntp().SetSilent(true);
  // Nothing will come, so this call lasts the full 300 ms; a longer wait would only slow the test.
  // The packet must be in the record all the same, marked as unanswered.
  EXPECT_EQ(SntpExchange(sim.SntpPort(), request, 300ms), std::nullopt);
  const auto seen = sim.Sntp().Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].packet, request);
  EXPECT_TRUE(seen[0].answered);
  EXPECT_FALSE(seen[1].answered);
  EXPECT_EQ(seen[1].simTime, Now());
}

TEST_F(SimTest, RivalsOutbidTheLeaderByOneUnitAsTheClockMoves) {
  sim.SetRivals({std::chrono::seconds(10), {"zed"}, {"b808"}});
  // The clock is moved twice with a real pause between, because the rivals act on their own in the
  // background. The second step of 11 s is longer than the interval of 10 s, so one bid falls due.
  sim.Clock().Advance(1s);
  std::this_thread::sleep_for(700ms);  // the plan starts counting
  sim.Clock().Advance(11s);
  // Looks every 100 ms of real time, for about 4 s at most, and goes on as soon as zed leads. A
  // missing bid then fails the checks below instead of blocking the run.
  for (int i = 0; i < 40 && sim.GetAuction("b808")->bidder != "zed"; ++i)
    std::this_thread::sleep_for(100ms);
  const auto a = sim.GetAuction("b808");
  EXPECT_EQ(a->bidder, "zed");
  EXPECT_EQ(a->price, 1300);
}

// Uses a Sim of its own and not the SimTest fixture, because the data must come from the demo's
// scenario file, loaded before Start.
TEST(SimDemo, DemoScenarioHasWhatTheDemoShows) {
  bw::sim::Sim sim;
  std::string error;
  ASSERT_TRUE(sim.LoadScenarioFile(std::string(BW_SOURCE_DIR) + "/sim/scenarios/demo.json", &error))
      << error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  Client c(sim);  // no login: the demo user's sign-in is kept by the browser
  std::string url = kUser + "/jp/show/mystatus?select=watchlist&&watchclosed=0";
  int pages = 0, rows = 0, endingSoon = 0;
  const auto now = sim.Clock().Now();
  // Follows the next-page links as a client would; the limit of 10 stops a chain that does not
  // end.
  for (; !url.empty() && pages < 10; ++pages) {
    const StatusScan s = ScanStatus(SjFromEuc(c.Get(url).body), 0);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.loginId, "bw_demo");
    for (const auto& r : s.rows) {
      ++rows;
      const auto a = sim.GetAuction(r.id);
      // Ends the test here if the page shows an id the sim does not know, as the lines below read
      // through the optional.
      ASSERT_TRUE(a.has_value());
      // Measured from the time read before the first page, so the count does not shift while the
      // pages are fetched.
      if (a->end - now >= 1min && a->end - now <= 20min) ++endingSoon;
    }
    url = s.nextLink;
  }
  EXPECT_EQ(rows, 12);
  // Twelve rows on three pages fit five to a page: 5, 5 and 2.
  EXPECT_EQ(pages, 3);
  EXPECT_GE(endingSoon, 3);
  // Each list goes with the mode in which ScanStatus has to read it, since the columns differ
  // between lists.
  const std::vector<std::pair<const char*, int>> lists = {
      {"watchlist&&watchclosed=1", 7}, {"bidding", 1}, {"selling", 2}, {"won", 3}, {"closed", 4}};
  for (const auto& [select, mode] : lists) {
    const StatusScan s =
        ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=" + select).body), mode);
    EXPECT_FALSE(s.rows.empty()) << select;
  }
  const StatusScan search = ScanStatus(
      SjFromEuc(
          c.Get(kSearch + "/search/auc?p=" + Sj("ギター") + "&&auccat=&&alocale=0jp&&acc=jp").body),
      5);
  EXPECT_EQ(search.rows.size(), 5u);
  EXPECT_NE(search.nextLink, "");
  // Asks for page 3 directly, in the longer form of the search address, instead of following the
  // link of the first page.
  const StatusScan third =
      ScanStatus(SjFromEuc(c.Get(kSearch + "/search?sb=desc&&desc=" + Sj("ギター") +
                                 "&&acc=jp&&auccat=&&apg=3&&f=0x12&&o1=a&&alocale=0jp")
                               .body),
                 5);
  EXPECT_FALSE(third.rows.empty());
}

}  // namespace
}  // namespace bw::simtest
