// Every endpoint answers a full EUC-JP page, and the pages read as the
// program's readers are described to read them.
#include <gtest/gtest.h>

#include "SimTestSupport.h"

namespace bw::simtest {
namespace {

// The name goes to SCOPED_TRACE, so a failure tells which request it came from; the markers are
// matched as plain bytes, not as patterns.
struct Endpoint {
  const char* name;
  std::string url;
  std::string postBody;              // empty: GET
  std::vector<std::string> markers;  // UTF-8; each must be in the page, as EUC-JP
};

// The rows run in order on one signed-in client and one sim, so a request sees what earlier ones
// changed: the removal of b808 undoes the add just before it, and its page must still show b101.
TEST_F(SimTest, EveryEndpointAnswersAFullEucJpPageWithItsMarkers) {
  Client c(sim);
  ASSERT_EQ(c.Login().status, 200);
  const std::string mail =
      "?&emlists=me@example.jp&fullName=Bidwarden&fromAddr=from@example.jp&subject=Bidwarden Send"
      "&emsg=%B8%AB%A4%C6%A4%CD&aID=b101&doit=1&u=&action=sendmail&Title=x";
  // Many markers are the anchors that ScanStatus, ScanItem and the form readers search for, so a
  // page that lost one would be misread there. The countdown value follows from SetUp: b101 ends
  // 48 hours after the frozen clock, and 48 * 3600 = 172800.
  const std::vector<Endpoint> endpoints = {
      {"watch list",
       kUser + "/jp/show/mystatus?select=watchlist&&watchclosed=0",
       "",
       {"dcdcdc", "<b>ようこそ alice さん</b>", "タイトル<", "right>", "&nbsp", "RED>",
        "</A></small>"}},
      {"closed watch list",
       kUser + "/jp/show/mystatus?select=watchlist&&watchclosed=1",
       "",
       {"dcdcdc", "d404", "終了"}},
      {"bidding", kUser + "/jp/show/mystatus?select=bidding", "", {"dcdcdc", "タイトル<", "b808"}},
      {"selling", kUser + "/jp/show/mystatus?select=selling", "", {"dcdcdc", "タイトル<", "b606"}},
      {"won", kUser + "/jp/show/mystatus?select=won", "", {"dcdcdc", "a1c5", "?t=s2&nr="}},
      {"closed", kUser + "/jp/show/mystatus?select=closed", "", {"dcdcdc", "707", "?t=bob&nr="}},
      {"item page",
       Page(2) + "/jp/auction/b101",
       "",
       {"商品の情報", "<TR>", "</TR>", "月&nbsp;", "分", "b101"}},
      {"bid preview",
       Page(2) +
           "/jp/show/bid_preview?ItemID=b101&&itemStyles=&&sellerNegative=0&&login=alice&&cc=jp"
           "&&Quantity=1&&Bid=2000&&passwd=pw123&&bidType=1000",
       "",
       {"<form", "placebid", "NAME=a VALUE=\"", "</form"}},
      {"first search page",
       kSearch + "/search/auc?p=&&auccat=&&alocale=0jp&&acc=jp",
       "",
       {"dcdcdc", "タイトル<", "(new)"}},
      {"later search page",
       kSearch + "/search?sb=desc&&desc=&&acc=jp&&auccat=&&apg=2&&f=0x12&&o1=a&&alocale=0jp",
       "",
       {"dcdcdc", "タイトル<"}},
      {"watch-list add", Edit(2) + "/jp/config/remember?aID=b808", "", {"dcdcdc", "b808"}},
      {"watch-list removal",
       kUser + "/jp/uconfig/forget?aidlist=b808&&watchclosed=0",
       "",
       {"dcdcdc", "b101"}},
      {"mail form", Edit(2) + "/jp/config/amgr", mail, {"送信しました"}},
      {"mobile confirmation",
       kMobile + "/web/easy/confirm?mobmail=m@example.jp&mobmail2=m@example.jp&login=alice"
                 "&passwd=pw123&dest=2&.chpw=x",
       "",
       {"<form", "name=\"passwd\" value=\"", "size="}},
      {"feedback page",
       Edit(3) + "/jp/config/leavefeedback?t=s2&&aID=a1c5&&nr=1",
       "",
       {"「 良い 」"}},
      {"bid history", Page(2) + "/jp/show/bid_hist?aID=b101", "", {"入札履歴", "bob"}},
      {"Q&A", Page(2) + "/jp/show/qanda?aID=b101", "", {"質問"}},
      {"countdown", Page(2) + "/jp/show/countdown?aID=b101", "", {"172800"}},
      {"user page", kUser + "/jp/user/alice", "", {"alice", "出品中の時計"}},
      {"user rating", "http://rating.auction.example/jp/show/rating?userID=s2", "", {"s2", "良い"}},
      {"front page", "http://www.auction.example/jp", "", {"<html>", "</html>"}},
  };
  for (const auto& e : endpoints) {
    SCOPED_TRACE(e.name);
    const Reply r = e.postBody.empty() ? c.Get(e.url) : c.Post(e.url, e.postBody);
    ASSERT_EQ(r.code, CURLE_OK);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.headers.find("charset=EUC-JP"), std::string::npos);
    EXPECT_TRUE(IsEucJp(r.body));
    // A whole page, not a fragment: scripts, comments and entities around the marked parts.
    EXPECT_NE(r.body.find("</html>"), std::string::npos);
    for (const auto& m : e.markers) EXPECT_NE(r.body.find(Euc(m)), std::string::npos) << m;
  }
  const Reply full = c.Get(kUser + "/jp/show/mystatus?select=watchlist");
  for (const char* part : {"<script", "<!--", "&copy;", "<table"})
    EXPECT_NE(full.body.find(part), std::string::npos) << part;
}

// The select text is pasted straight after select= and may carry further parameters. The mode has
// to fit the list: 3 and 4 replace the remaining time with a dash, and 3 takes the third column
// from the rating link.
struct ListCase {
  const char* select;
  int mode;
  std::vector<std::vector<std::string>> rows;  // id, price, third column, remaining (UTF-8)
};

TEST_F(SimTest, StatusPagesReadAsTheirLists) {
  Client c(sim);
  c.Login();
  // The expected texts come from SetUp's auctions, soonest end first: c202 has 10 minutes left,
  // 303 has 3 hours, and b101 has 48 hours and so reads as 2 days. The blank after hours and days
  // is an nbsp entity that ScanStatus turned into a space. d404 ended an hour ago and so stands in
  // the closed watch list.
  const std::vector<ListCase> cases = {
      {"watchlist&&watchclosed=0",
       0,
       {{"c202", "2,000円", "bob", "10分"},
        {"303", "1,000円", "-", "3時間 "},
        {"b101", "1,500円", "bob", "2日 "}}},
      {"watchlist&&watchclosed=1", 7, {{"d404", "800円", "bob", "終了"}}},
      {"bidding", 1, {{"b808", "1,200円", "alice", "1日 "}}},
      {"selling", 2, {{"b606", "3,000円", "bob", "5時間 "}}},
      {"won", 3, {{"a1c5", "2,500円", "s2", "-"}}},
      {"closed", 4, {{"707", "9,000円", "bob", "-"}}},
  };
  for (const auto& lc : cases) {
    SCOPED_TRACE(lc.select);
    // The readers compare Shift_JIS bytes, so the page is converted first; in the EUC-JP body the
    // Japanese markers would not be found.
    const StatusScan s =
        ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=" + lc.select).body), lc.mode);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.loginId, "alice");
    EXPECT_EQ(s.nextLink, "");
    ASSERT_EQ(s.rows.size(), lc.rows.size());
    for (size_t i = 0; i < lc.rows.size(); ++i) {
      EXPECT_EQ(s.rows[i].id, lc.rows[i][0]);
      EXPECT_EQ(s.rows[i].price, Sj(lc.rows[i][1]));
      EXPECT_EQ(s.rows[i].third, Sj(lc.rows[i][2]));
      EXPECT_EQ(s.rows[i].remaining, Sj(lc.rows[i][3]));
      // Only mode 5, the search list, can yield (new), so c202 reads as a dash here although SetUp
      // flags it as new.
      EXPECT_EQ(s.rows[i].mark, "-");
    }
  }
  const StatusScan watch =
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=watchlist").body), 0);
  ASSERT_EQ(watch.rows.size(), 3u);
  EXPECT_EQ(watch.rows[1].title, Sj("ワインボトル"));
  EXPECT_EQ(watch.rows[2].title, Sj("テスト ギター 本体"));
}

TEST_F(SimTest, LongListsPageByTheLinkAsReadAndEmptyListsSayNoItems) {
  sim.AddAccount("carol", "c");
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i) {
    bw::sim::Auction a;
    a.id = "b7" + std::to_string(100 + i);
    a.title = "商品 " + std::to_string(i);
    // Each end is an hour after the one before, which fixes the list order: b7100 comes first and
    // b7111 last, the same order as ids.
    a.end = Now() + std::chrono::hours(1 + i);
    sim.PutAuction(a);
    ids.push_back(a.id);
  }
  sim.Watch("carol", ids);
  Client c(sim);
  c.Login("carol", "c");
  std::vector<std::string> seen;
  std::vector<size_t> sizes;
  std::string url = kUser + "/jp/show/mystatus?select=watchlist&&watchclosed=0";
  // Three fetches are expected, 5 + 5 + 2 rows; the guard keeps a next link that leads back to an
  // earlier page from looping forever.
  for (int guard = 0; guard < 5 && !url.empty(); ++guard) {
    const StatusScan s = ScanStatus(SjFromEuc(c.Get(url).body), 0);
    ASSERT_TRUE(s.ok);
    sizes.push_back(s.rows.size());
    for (const auto& r : s.rows) seen.push_back(r.id);
    url = s.nextLink;  // sent exactly as read
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{5, 5, 2}));
  EXPECT_EQ(seen, ids);

  // An empty list differs from a page that is no list: ok and empty are both set when the column
  // heading is absent but the no-items text is there, while a sign-in page leaves ok false.
  const StatusScan empty =
      ScanStatus(SjFromEuc(c.Get(kUser + "/jp/show/mystatus?select=selling").body), 2);
  EXPECT_TRUE(empty.ok);
  EXPECT_TRUE(empty.empty);
  EXPECT_TRUE(empty.rows.empty());
}

TEST_F(SimTest, ItemPagesGiveTheRowsInTheReadersOrder) {
  Client c(sim);
  // ScanItem numbers the rows from 0 in page order: 1 is the price, 2 the time left, 3 the bidder,
  // 4 the number of bids, 9 the end time and 10 the auction ID.
  const ItemScan b101 = ScanItem(SjFromEuc(c.Get(Page(2) + "/jp/auction/b101").body));
  ASSERT_TRUE(b101.found);
  EXPECT_EQ(b101.rows[0], Sj("なし"));
  EXPECT_EQ(b101.rows[1], Sj("1,500 円"));
  EXPECT_EQ(b101.rows[2], Sj("2日 (詳細)"));
  // The blank stays because ScanItem cuts at the bracket after the name, not at the space before
  // it.
  EXPECT_EQ(b101.rows[3], "bob ");
  EXPECT_EQ(b101.rows[4], "1");
  // The bid unit of 100 that SetUp gives, not its start price of 1000.
  EXPECT_EQ(b101.rows[7], Sj("100 円"));
  EXPECT_TRUE(b101.endTimeOk);
  EXPECT_EQ(b101.rows[9], EndText(Now() + 48h));
  EXPECT_EQ(b101.rows[10], "b101");
  // The row loop fills only 0 to 10, so this slot keeps its initial value.
  EXPECT_EQ(b101.rows[11], "");
  EXPECT_TRUE(b101.autoExtend);

  // Wish price: the highlighted row overrides row 0; no auto-extension named after the rows.
  const ItemScan c202 = ScanItem(SjFromEuc(c.Get(Page(3) + "/jp/auction/c202").body));
  // The highlighted row does not advance the row count, so the price stays at 1 and the ID at 10,
  // as on a page without a wish price.
  EXPECT_EQ(c202.rows[0], Sj("5,000 円"));
  EXPECT_EQ(c202.rows[1], Sj("2,000 円"));
  EXPECT_EQ(c202.rows[10], "c202");
  EXPECT_EQ(c202.rows[9], EndText(Now() + 10min));
  EXPECT_FALSE(c202.autoExtend);

  const ItemScan n303 = ScanItem(SjFromEuc(c.Get(Page(1) + "/jp/auction/303").body));
  EXPECT_EQ(n303.rows[3], "-");
  const ItemScan ended = ScanItem(SjFromEuc(c.Get(Page(4) + "/jp/auction/d404").body));
  EXPECT_EQ(ended.rows[2], Sj("終了"));
  EXPECT_TRUE(ended.endTimeOk);

  // An unknown ID gets status 200 like a real item, so a reader can tell it only by the missing
  // item heading, which leaves found false.
  const Reply missing = c.Get(Page(1) + "/jp/auction/999999");
  EXPECT_EQ(missing.status, 200);
  EXPECT_FALSE(ScanItem(SjFromEuc(missing.body)).found);
}

TEST_F(SimTest, SearchMatchesShiftJisWordsMarksNewAndPages) {
  Client c(sim);
  // The search word goes into the URL as raw Shift_JIS bytes, while the page comes back in EUC-JP.
  // Both titles hold it, c202 as the tail of a longer word, so a match need not start at a word
  // boundary.
  const std::string guitar = Sj("ギター");
  const StatusScan all = ScanStatus(
      SjFromEuc(c.Get(kSearch + "/search/auc?p=" + guitar + "&&auccat=&&alocale=0jp&&acc=jp").body),
      5);
  ASSERT_EQ(all.rows.size(), 2u);
  EXPECT_EQ(all.rows[0].id, "c202");
  EXPECT_EQ(all.rows[0].mark, "(new)");
  EXPECT_EQ(all.rows[0].third, "1");  // the bid count
  EXPECT_EQ(all.rows[0].remaining, Sj("10分"));
  EXPECT_EQ(all.rows[1].id, "b101");
  EXPECT_EQ(all.rows[1].mark, "-");
  EXPECT_EQ(all.loginId, "");  // a guest's page names nobody
  EXPECT_EQ(all.nextLink, "");

  // A blank arrives as %20; both words must match.
  const StatusScan two =
      ScanStatus(SjFromEuc(c.Get(kSearch + "/search/auc?p=" + Sj("テスト") + "%20" + guitar +
                                 "&&auccat=&&alocale=0jp&&acc=jp")
                               .body),
                 5);
  ASSERT_EQ(two.rows.size(), 1u);
  EXPECT_EQ(two.rows[0].id, "b101");

  // Changed only now, because the searches above need both matches on one page. From here on they
  // take two pages, and b101 alone gets the category searched for below.
  sim.Model().With([](bw::sim::WorldData& w) {
    w.searchPageSize = 1;
    w.auctions["b101"].category = 2084;
  });
  const StatusScan p1 = ScanStatus(
      SjFromEuc(c.Get(kSearch + "/search/auc?p=" + guitar + "&&auccat=&&alocale=0jp&&acc=jp").body),
      5);
  ASSERT_EQ(p1.rows.size(), 1u);
  EXPECT_EQ(p1.rows[0].id, "c202");
  EXPECT_NE(p1.nextLink, "");
  // Later pages have an address form of their own, with the word in desc and the page number in
  // apg. Two matches at one per page make this the last page, hence no next link.
  const StatusScan p2 =
      ScanStatus(SjFromEuc(c.Get(kSearch + "/search?sb=desc&&desc=" + guitar +
                                 "&&acc=jp&&auccat=&&apg=2&&f=0x12&&o1=a&&alocale=0jp")
                               .body),
                 5);
  ASSERT_EQ(p2.rows.size(), 1u);
  EXPECT_EQ(p2.rows[0].id, "b101");
  EXPECT_EQ(p2.nextLink, "");
  const StatusScan cat = ScanStatus(
      SjFromEuc(c.Get(kSearch + "/search/auc?p=&&auccat=2084&&alocale=0jp&&acc=jp").body), 5);
  ASSERT_EQ(cat.rows.size(), 1u);
  EXPECT_EQ(cat.rows[0].id, "b101");
  const StatusScan none = ScanStatus(SjFromEuc(c.Get(kSearch + "/search/auc?p=" + Sj("存在しない") +
                                                     "&&auccat=&&alocale=0jp&&acc=jp")
                                                   .body),
                                     5);
  EXPECT_TRUE(none.ok && none.empty);
}

TEST_F(SimTest, FeedbackPagesCarryTheRatingBetweenItsMarks) {
  Client c(sim);
  c.Login();
  EXPECT_EQ(RatingText(
                SjFromEuc(c.Get(Edit(3) + "/jp/config/leavefeedback?t=s2&&aID=a1c5&&nr=1").body)),
            Sj("良い"));
  // Not yet rated: the page has no marks.
  const Reply unrated = c.Get(Edit(1) + "/jp/config/leavefeedback?t=bob&&aID=707&&nr=1");
  EXPECT_EQ(unrated.status, 200);
  EXPECT_NE(unrated.body.find(Euc("評価する")), std::string::npos);
  // Without a complete pair of marks the reader gives nullopt, which differs from an empty rating
  // between marks.
  EXPECT_EQ(RatingText(SjFromEuc(unrated.body)), std::nullopt);
  // Only the partner of the auction can be rated.
  EXPECT_EQ(RatingText(
                SjFromEuc(c.Get(Edit(3) + "/jp/config/leavefeedback?t=zed&&aID=a1c5&&nr=1").body)),
            std::nullopt);
}

}  // namespace
}  // namespace bw::simtest
