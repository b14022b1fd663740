#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.h"
#include "engine/readers/StatusPage.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// A row as the test writes it, in UTF-8: title, then the five sub-items.
using Row = std::vector<std::string>;

std::vector<Row> Utf8Rows(const std::vector<ListRow>& rows) {
  std::vector<Row> out;
  for (const ListRow& r : rows) {
    Row row{Utf8FromSjis(r.Title)};
    for (const std::string& s : r.SubItems) row.push_back(Utf8FromSjis(s));
    out.push_back(row);
  }
  return out;
}

struct PageCase {
  const char* fixture;
  int mode;
  StatusOutcome outcome;
  std::string signedInId;
  std::string nextPageLink;
  std::vector<Row> rows;
};

const PageCase kCases[] = {
    // A login page is no list page: it lacks the header marker.
    {"status_login_page.html", 0, StatusOutcome::Broken, "", "", {}},
    // The ID is read from the header even when the list turns out empty...
    {"status_no_items.html", 0, StatusOutcome::NoItems, "user01", "", {}},
    // ...or broken (header present, neither heading nor "ありません").
    {"status_broken_list.html", 1, StatusOutcome::Broken, "user01", "", {}},
    // A header with a single blank names nobody.
    {"status_header_one_blank.html", 0, StatusOutcome::NoItems, "", "", {}},
    {"status_watch.html",
     0,
     StatusOutcome::ListRead,
     "user01",
     "http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=2",
     {
         // Quotes in the title become blanks; the red bold text is the time left.
         {"赤い 自転車 ", "e12345678", "1,200 円", "bidder_1", "3時間", "-"},
         // No bold price: the price of the row before carries over. The
         // spacer row with "size" between them adds nothing.
         {"青い傘", "c98765432", "1,200 円", "bidder_2", " 2日", "-"},
         // The 14-byte ID row is dropped. "right>" without "&nbsp": "終了".
         {"終わった本", "b55555555", "300 円", "bidder_4", "終了", "-"},
         // No right-aligned cell: no remaining time.
         {"時間のない皿", "d44444444", "450 円", "bidder_5", "", "-"},
     }},
    // Closed list: "-" in place of the remaining time.
    {"status_watch.html",
     4,
     StatusOutcome::ListRead,
     "user01",
     "http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=2",
     {
         {"赤い 自転車 ", "e12345678", "1,200 円", "bidder_1", "-", "-"},
         {"青い傘", "c98765432", "1,200 円", "bidder_2", "-", "-"},
         {"終わった本", "b55555555", "300 円", "bidder_4", "-", "-"},
         {"時間のない皿", "d44444444", "450 円", "bidder_5", "-", "-"},
     }},
    // Won list: the user of the feedback link, not the <small> link.
    {"status_won.html",
     3,
     StatusOutcome::ListRead,
     "winner7",
     "",
     {{"古いカメラ", "w10000001", "5,000 円", "seller_x", "-", "-"}}},
    // Search: the "(new)" mark and the visible text of the bid cell. The
    // "前の5"/"次の5" pair without a link gives no next page.
    {"status_search.html",
     5,
     StatusOutcome::ListRead,
     "user01",
     "",
     {{"新品の時計", "s20000001", "800 円", "3 件 入札 ", " 2日", "(new)"},
      {"中古の時計", "s20000002", "600 円", "0", " 5時間", "-"}}},
};

TEST(ParseStatusPage, Fixtures) {
  for (const PageCase& c : kCases) {
    SCOPED_TRACE(std::string(c.fixture) + " mode " + std::to_string(c.mode));
    const StatusPageResult r = ParseStatusPage(test::FixturePage(c.fixture), c.mode);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(Utf8FromSjis(r.signedInId), c.signedInId);
    EXPECT_EQ(r.nextPageLink, c.nextPageLink);
    EXPECT_EQ(Utf8Rows(r.rows), c.rows);
  }
}

// Builds a converted list page around the given rows.
std::string ListPage(const std::string& header, const std::string& rows) {
  return "<table bgcolor=\"#dcdcdc\"><tr><td>" + header + "</td></tr></table>\n<table><tr><td>" +
         Sj("タイトル") + "</td></tr>\n" + rows + "</table>\n";
}

TEST(ParseStatusPage, KeepsEachTextWithinItsLimit) {
  const std::string longTitle(1500, 'T');
  const std::string longId(80, 'i');
  const std::string linkStart = "a href=\"http://p/jp/auction/a1\">";
  const std::string row = "<tr><td><" + linkStart + longTitle + "</a></td><td><b>" +
                          std::string(1022, '1') + Sj("円") + "</b></td></tr>\n";
  const std::string page = ListPage("<b>hello " + longId + " there</b>", row) + Sj("前の5") +
                           "<a href=\"" + std::string(300, 'L') + "\">" + Sj("次の5");
  const StatusPageResult r = ParseStatusPage(page, 0);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].SubItems[0], "a1");
  // The 1023 bytes kept are the link with its markup; the text follows the ">".
  EXPECT_EQ(r.rows[0].Title, std::string(kStatusFieldLimit - linkStart.size(), 'T'));
  // "円" would straddle byte 1023: it is left out whole.
  EXPECT_EQ(r.rows[0].SubItems[1], std::string(1022, '1'));
  EXPECT_EQ(r.signedInId, std::string(63, 'i'));
  EXPECT_EQ(r.nextPageLink, std::string(255, 'L'));
}

TEST(ParseStatusPage, SearchCellIsCutAt255BytesWithoutSplittingACharacter) {
  const std::string cell = std::string(254, '9') + Sj("件");
  const std::string row =
      "<tr><td><a href=\"http://p/jp/auction/s1\">t</a></td><td><b>1</b></td><td>" + cell +
      "</td></tr>\n";
  const StatusPageResult r = ParseStatusPage(ListPage("<b>x</b>", row), kSearchMode);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].SubItems[2], std::string(254, '9'));
}

}  // namespace
}  // namespace bw
