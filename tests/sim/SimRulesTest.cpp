// The service's rules: server groups, the sign-in cookie, bids and end times,
// watch-list edits, mail.
#include <gtest/gtest.h>

#include "SimTestSupport.h"

namespace bw::simtest {
namespace {

// The group is the caller's choice and is not derived from the ID, so that a test can also ask the
// wrong host. The password is checked even when the sign-in cookie is there: a wrong one yields no
// token.
std::string PreviewUrl(const std::string& id, const std::string& bid, int group,
                       const std::string& pass = "pw123") {
  return Page(group) + "/jp/show/bid_preview?ItemID=" + id +
         "&&itemStyles=&&sellerNegative=0&&login=alice&&cc=jp"
         "&&Quantity=1&&Bid=" +
         bid + "&&passwd=" + pass + "&&bidType=1000";
}
// Carries no password; the token that PreviewToken reads from the preview page takes its place. A
// bid is therefore a preview followed by this request.
std::string PlaceUrl(const std::string& id, const std::string& bid, int group,
                     const std::string& token) {
  return Bid(group) + "/jp/config/placebid?comment=&&itemStyles=&&ItemID=" + id +
         "&&login=alice&&cc=jp&&Quantity=1"
         "&&Bid=" +
         bid + "&&bidType=1000&&a=" + token;
}
bool Accepted(const Reply& r) { return r.body.find(Euc("最高値")) != std::string::npos; }
// A page with neither text, such as a sign-in page or a 404, counts as neither accepted nor
// refused, so a refusal check can't pass by reaching the wrong page.
bool Refused(const Reply& r) {
  return r.body.find(Euc("申し訳")) != std::string::npos && !Accepted(r);
}

TEST_F(SimTest, AuctionRequestsOnTheWrongGroupsHostGet404) {
  Client c(sim);
  c.Login();
  // The cases pin two ways to find the group. Item, bid and watch-list addresses go by the first
  // letter: b is 2, c is 3, d is 4, while a, digits and capital B are 1. Feedback and mail
  // addresses go by a letter anywhere, so a1c5 is group 1 for its item page and group 3 for its
  // feedback.
  const std::vector<std::pair<std::string, long>> cases = {
      // First-letter rule.
      {Page(2) + "/jp/auction/b101", 200},
      {Page(1) + "/jp/auction/b101", 404},
      {Page(3) + "/jp/auction/b101", 404},
      {Page(1) + "/jp/auction/303", 200},
      {Page(4) + "/jp/auction/303", 404},
      {Page(1) + "/jp/auction/a1c5", 200},
      {Page(3) + "/jp/auction/a1c5", 404},
      {Page(1) + "/jp/auction/B123", 200},  // case-sensitive: "B" is group 1
      {Page(2) + "/jp/auction/B123", 404},
      {Page(2) + "/jp/show/bid_hist?aID=b101", 200},
      {Page(1) + "/jp/show/qanda?aID=b101", 404},
      {Page(2) + "/jp/show/countdown?aID=c202", 404},
      {Edit(2) + "/jp/config/remember?aID=b808", 200},
      {Edit(1) + "/jp/config/remember?aID=b808", 404},
      {PlaceUrl("d404", "900", 4, "x"), 200},
      {PlaceUrl("d404", "900", 1, "x"), 404},
      {PreviewUrl("c202", "3000", 2), 404},
      // Letter-anywhere rule: a1c5 holds a "c".
      {Edit(3) + "/jp/config/leavefeedback?t=s2&&aID=a1c5&&nr=1", 200},
      {Edit(1) + "/jp/config/leavefeedback?t=s2&&aID=a1c5&&nr=1", 404},
      // Hosts without groups, and a bare address, are never refused.
      {"http://user3.auction.example/jp/user/bob", 200},
      {"http://127.0.0.1/jp/auction/b101", 200},
  };
  // The status depends on the host alone: B123 is not among SetUp's auctions and x is no token
  // from a preview, yet both requests get 200 on the right group.
  for (const auto& [url, status] : cases) EXPECT_EQ(c.Get(url).status, status) << url;
  // The mail form's group follows the auction ID in its body.
  const std::string body =
      "?&emlists=a&fullName=Bidwarden&fromAddr=b&subject=s&emsg=m&aID=x2c9&doit=1&u=&action="
      "sendmail&Title=t";
  EXPECT_EQ(c.Post(Edit(1) + "/jp/config/amgr", body).status, 404);
  EXPECT_EQ(c.Post(Edit(3) + "/jp/config/amgr", body).status, 200);
}

TEST_F(SimTest, StatusPagesAndBidsNeedTheSignInCookie) {
  const std::string watch = kUser + "/jp/show/mystatus?select=watchlist&&watchclosed=0";
  Client c(sim);
  // A guest is not turned away by status: the answer is 200 with a sign-in form, and the absence
  // of dcdcdc is what tells a reader that it has no list.
  const Reply guest = c.Get(watch);
  EXPECT_EQ(guest.status, 200);
  EXPECT_EQ(guest.body.find("dcdcdc"), std::string::npos);
  EXPECT_NE(guest.body.find("name=\"passwd\""), std::string::npos);
  // The URL holds alice's right password, so this shows that the cookie is needed too.
  EXPECT_EQ(PreviewToken(SjFromEuc(c.Get(PreviewUrl("b101", "2000", 2)).body)), std::nullopt);

  const Reply wrong = c.Login("alice", "nope");
  EXPECT_EQ(wrong.headers.find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(c.Get(watch).body.find("dcdcdc"), std::string::npos);

  // The login answers with a redirect to its .done address, cookie set for the whole service.
  const Reply in = c.Login();
  EXPECT_EQ(in.status, 200);
  EXPECT_EQ(in.url, Page(1) + "/jp/show/mystatus?select=watchlist");
  // The cookie comes with the redirect, not with the final page. It is found because Client
  // appends the headers of each hop to one string, while status and url describe the last hop.
  EXPECT_NE(in.headers.find("domain=.auction.example"), std::string::npos);
  EXPECT_EQ(ScanStatus(SjFromEuc(in.body), 0).loginId, "alice");
  EXPECT_EQ(ScanStatus(SjFromEuc(c.Get(watch).body), 0).rows.size(), 3u);
  EXPECT_TRUE(PreviewToken(SjFromEuc(c.Get(PreviewUrl("b101", "2000", 2)).body)).has_value());

  const Reply out = c.Get(
      kLogin +
      "/config/login?.lg=jp&&.intl=jp&&logout=1&&.src=auc&&.done=http://www.auction.example/jp");
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.url, "http://www.auction.example/jp");
  EXPECT_EQ(c.Get(watch).body.find("dcdcdc"), std::string::npos);

  // A sign-in kept by the browser: requests without the cookie count as the user's until logout.
  sim.SignInBrowser("alice");
  // This client never logs in, so it holds no cookie of its own; the sim supplies the sign-in on
  // its side, and a logout must end that as well.
  Client kept(sim);
  EXPECT_EQ(ScanStatus(SjFromEuc(kept.Get(watch).body), 0).loginId, "alice");
  kept.Get(
      kLogin +
      "/config/login?.lg=jp&&.intl=jp&&logout=1&&.src=auc&&.done=http://www.auction.example/jp");
  EXPECT_EQ(kept.Get(watch).body.find("dcdcdc"), std::string::npos);
}

TEST_F(SimTest, BidsTakeTheTokenOnceAndChangePriceBidderAndLists) {
  Client c(sim);
  c.Login();
  auto preview = [&](const std::string& id, const std::string& bid, int g) {
    return PreviewToken(SjFromEuc(c.Get(PreviewUrl(id, bid, g)).body)).value_or("");
  };
  // Refusals leave the auction as it was.
  struct Refusal {
    const char* name;
    std::string url;
  };
  // The price is 1500 and the bid unit 100, so 1600 is the lowest bid that counts: 1550 fails on
  // the amount, and the next two use 1600 so that only the token can be at fault. The previews run
  // while the table is built, before the first bid is placed.
  const std::vector<Refusal> refusals = {
      {"below the price plus the bid unit",
       PlaceUrl("b101", "1550", 2, preview("b101", "1550", 2))},
      {"no token", PlaceUrl("b101", "1600", 2, "")},
      {"a token of another auction", PlaceUrl("b101", "1600", 2, preview("b808", "1300", 2))},
      {"not a number", PlaceUrl("b101", "abc", 2, preview("b101", "1600", 2))},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(Refused(c.Get(r.url)));
    EXPECT_EQ(sim.GetAuction("b101")->price, 1500);
  }
  EXPECT_EQ(PreviewToken(SjFromEuc(c.Get(PreviewUrl("b101", "1600", 2, "wrong")).body)),
            std::nullopt);

  const std::string token = preview("b101", "1600", 2);
  ASSERT_FALSE(token.empty());
  EXPECT_TRUE(Accepted(c.Get(PlaceUrl("b101", "1600", 2, token))));
  const auto a = sim.GetAuction("b101");
  EXPECT_EQ(a->price, 1600);
  EXPECT_EQ(a->bidder, "alice");
  EXPECT_EQ(a->bids, 2);
  // 1700 is the new price of 1600 plus the unit, so the amount is high enough and is not the
  // reason for the refusal.
  EXPECT_TRUE(Refused(c.Get(PlaceUrl("b101", "1700", 2, token))));  // used once

  const ItemScan item = ScanItem(SjFromEuc(c.Get(Page(2) + "/jp/auction/b101").body));
  EXPECT_EQ(item.rows[1], Sj("1,600 円"));
  EXPECT_EQ(item.rows[3], "alice ");
  const StatusScan bidding =
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=bidding").body), 1);
  ASSERT_EQ(bidding.rows.size(), 2u);
  EXPECT_EQ(bidding.rows[1].id, "b101");

  // The wish price ends the auction at once, won at that price.
  EXPECT_TRUE(Accepted(c.Get(PlaceUrl("c202", "6000", 3, preview("c202", "6000", 3)))));
  EXPECT_EQ(sim.GetAuction("c202")->price, 5000);
  // The won list runs the other way from the open lists: c202, ended just now, stands before a1c5,
  // which ended two hours ago.
  const StatusScan won =
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=won").body), 3);
  ASSERT_EQ(won.rows.size(), 2u);
  EXPECT_EQ(won.rows[0].id, "c202");
}

TEST_F(SimTest, AuctionsEndByTheSimClock) {
  Client c(sim);
  c.Login();
  // The token is fetched while the auction still runs, and 1300 meets the rule of 1200 plus 100;
  // once the clock has moved, only the end can cause the refusal.
  const std::string token =
      PreviewToken(SjFromEuc(c.Get(PreviewUrl("b808", "1300", 2)).body)).value_or("");
  ASSERT_FALSE(token.empty());
  // The clock is frozen, so this lands on the end instant itself and pins that an auction is
  // already over at its end time, not just after it.
  sim.Clock().Advance(24h);  // b808 ends exactly now
  const Reply late = c.Get(PlaceUrl("b808", "1300", 2, token));
  EXPECT_TRUE(Refused(late));
  EXPECT_NE(late.body.find(Euc("終了")), std::string::npos);
  EXPECT_EQ(sim.GetAuction("b808")->price, 1200);
  EXPECT_EQ(PreviewToken(SjFromEuc(c.Get(PreviewUrl("b808", "1300", 2)).body)), std::nullopt);
  EXPECT_EQ(ScanItem(SjFromEuc(c.Get(Page(2) + "/jp/auction/b808").body)).rows[2], Sj("終了"));
  // From the bidding list to the won list.
  EXPECT_TRUE(
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=bidding").body), 1).empty);
  const StatusScan won =
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=won").body), 3);
  ASSERT_FALSE(won.rows.empty());
  EXPECT_EQ(won.rows[0].id, "b808");
}

TEST_F(SimTest, BidsInTheLastFiveMinutesExtendAutoExtendingAuctions) {
  struct Case {
    bool autoExtend;
    std::chrono::seconds left;
    bool extended;
  };
  // The window is inclusive: with five minutes left the bid extends, with six it does not.
  const std::vector<Case> cases = {{true, 4min, true},
                                   {true, 5min, true},
                                   {true, 6min, false},
                                   {false, 4min, false}};
  Client c(sim);
  c.Login();
  int n = 0;
  for (const auto& k : cases) {
    bw::sim::Auction a;
    // The IDs become b90 to b93, which the first letter puts in group 2, the group asked below. A
    // new auction per case keeps one bid from affecting the next.
    a.id = "b9" + std::to_string(n++);
    a.title = "延長テスト";
    a.price = 1000;
    a.autoExtend = k.autoExtend;
    a.end = Now() + k.left;
    sim.PutAuction(a);
    SCOPED_TRACE(a.id);
    const std::string token =
        PreviewToken(SjFromEuc(c.Get(PreviewUrl(a.id, "1000", 2)).body)).value_or("");
    ASSERT_TRUE(Accepted(c.Get(PlaceUrl(a.id, "1000", 2, token))));
    // The five minutes are added to the old end, not to the time of the bid: with 4 minutes left
    // the new end is Now() plus 9 minutes, not plus 5.
    const auto end =
        Now() + k.left + (k.extended ? std::chrono::seconds(5min) : std::chrono::seconds(0));
    EXPECT_EQ(sim.GetAuction(a.id)->end, end);
    EXPECT_EQ(ScanItem(SjFromEuc(c.Get(Page(2) + "/jp/auction/" + a.id).body)).rows[9],
              EndText(end));
  }
}

TEST_F(SimTest, WatchListEditsAnswerTheUpdatedWatchList) {
  Client c(sim);
  c.Login();
  auto ids = [](const StatusScan& s) {
    std::vector<std::string> out;
    for (const auto& r : s.rows) out.push_back(r.id);
    return out;
  };
  const StatusScan added =
      ScanStatus(SjFromEuc(c.Get(Edit(2) + "/jp/config/remember?aID=b808").body), 0);
  // b808 is placed by its end, 24 hours away, between 303 with 3 and b101 with 48; a new entry is
  // not simply appended.
  EXPECT_EQ(ids(added), (std::vector<std::string>{"c202", "303", "b808", "b101"}));
  const StatusScan unknown =
      ScanStatus(SjFromEuc(c.Get(Edit(1) + "/jp/config/remember?aID=777").body), 0);
  EXPECT_EQ(unknown.rows.size(), 4u);
  // The aidlist parameter may repeat, once per auction to remove, and watchclosed picks which of
  // the two lists comes back.
  const StatusScan removed = ScanStatus(
      SjFromEuc(c.Get(kUser + "/jp/uconfig/forget?aidlist=b101&&aidlist=303&&watchclosed=0").body),
      0);
  EXPECT_EQ(ids(removed), (std::vector<std::string>{"c202", "b808"}));
  const StatusScan closed =
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/uconfig/forget?aidlist=d404&&watchclosed=1").body),
                 7);
  EXPECT_TRUE(closed.ok && closed.empty);
}

TEST_F(SimTest, MailFormPostsAreRecordedAsTheyArrive) {
  Client c(sim);
  c.Login();
  const std::string title = Sj("テスト & ギター");
  const std::string body =
      "?&emlists=me@example.jp&fullName=Bidwarden&fromAddr=from@example.jp&subject=Bidwarden Send"
      "&emsg=%B8%AB%A4%C6%A4%CD&aID=b101&doit=1&u=&action=sendmail&Title=" +
      Sj("テスト %26 ギター");
  ASSERT_EQ(c.Post(Edit(2) + "/jp/config/amgr", body).status, 200);
  // Sent as GET, or without the sign-in, the form sends nothing.
  const std::string asQuery =
      "?&emlists=me@example.jp&fullName=Bidwarden&fromAddr=from@example.jp&subject=Bidwarden%20Send"
      "&emsg=%B8%AB%A4%C6%A4%CD&aID=b101&doit=1&u=&action=sendmail&Title=x";
  EXPECT_EQ(c.Get(Edit(2) + "/jp/config/amgr" + asQuery).status, 405);
  Client guest(sim);
  EXPECT_EQ(guest.Post(Edit(2) + "/jp/config/amgr", body).body.find("dcdcdc"), std::string::npos);
  const auto mails = sim.Mails();
  // The form was sent three times; the count of one is what proves that the GET and the guest's
  // POST sent nothing.
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].kind, "item");
  EXPECT_EQ(mails[0].user, "alice");
  EXPECT_EQ(mails[0].recipients, "me@example.jp");
  EXPECT_EQ(mails[0].sender, "from@example.jp");
  EXPECT_EQ(mails[0].fullName, "Bidwarden");
  EXPECT_EQ(mails[0].subject, "Bidwarden Send");
  // Recorded still percent-encoded, as it came, while the title has its %26 turned into an
  // ampersand; the two fields are not treated alike.
  EXPECT_EQ(mails[0].message, "%B8%AB%A4%C6%A4%CD");
  EXPECT_EQ(mails[0].auctionId, "b101");
  EXPECT_EQ(mails[0].title, title);
  EXPECT_EQ(mails[0].body, body);
}

TEST_F(SimTest, MobileMailTakesTheConfirmationValueOnce) {
  Client c(sim);
  const std::string send = Sj("URLを送信"), ok = Sj("確認・URLを送信");
  auto confirm = [&](const std::string& pass) {
    return c.Get(
        kMobile +
        "/web/easy/confirm?mobmail=m@example.jp&mobmail2=m@example.jp&login=alice&passwd=" + pass +
        "&dest=2&.chpw=" + send);
  };
  // No Login comes first: on the mobile host the user and password in the URL do the work of the
  // cookie, and a wrong password gets a page without the value.
  EXPECT_EQ(MobileValue(SjFromEuc(confirm("bad").body)), std::nullopt);
  const auto value = MobileValue(SjFromEuc(confirm("pw123").body));
  ASSERT_TRUE(value.has_value());
  ASSERT_FALSE(value->empty());
  const std::string okUrl = kMobile +
                            "/web/easy/ok?mobmail=m@example.jp&login=alice&passwd=" + *value +
                            "&dest=2&.chpw=" + ok;
  EXPECT_EQ(c.Get(okUrl).status, 200);
  // The second answer is not looked at; what matters is that the spent value leaves the mail count
  // at one.
  c.Get(okUrl);
  const auto mails = sim.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].kind, "mobile");
  EXPECT_EQ(mails[0].recipients, "m@example.jp");
  EXPECT_NE(mails[0].body.find(ok), std::string::npos);
}

}  // namespace
}  // namespace bw::simtest
