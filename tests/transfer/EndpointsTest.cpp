/*
 * Pins down how the service's addresses are built, recognised and altered, using strings alone and
 * no network. The tests go from the parts to the whole: host names and server groups first, then
 * which addresses count as the service's and move to https, then the complete text of the built
 * addresses, and last the length limits and template filling. The larger tests loop over a table
 * of cases, so a new case is usually one more row. No test leaves state for another, so their
 * order is free.
 */
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/RequestForm.h"

#include "ground/SjisText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Group 1 is the default and has no number in its host: "page", then "page2" and so on.
TEST(Endpoints, HostsOfGroups) {
  EXPECT_EQ(HostName(THostRole::ItemPage), "page.auctions.yahoo.co.jp");
  EXPECT_EQ(HostName(THostRole::ItemPage, 3), "page3.auctions.yahoo.co.jp");
  EXPECT_EQ(HostName(THostRole::Edit, 2), "edit2.auctions.yahoo.co.jp");
  EXPECT_EQ(HostName(THostRole::Bid, 4), "bid4.auctions.yahoo.co.jp");
  // Roles without groups ignore the group.
  EXPECT_EQ(HostName(THostRole::User, 3), "user.auctions.yahoo.co.jp");
  EXPECT_EQ(HostName(THostRole::Login, 2), "login.yahoo.co.jp");
}

// Two rules choose a server group from an item id. ServerGroupOf looks at the first character
// alone: b, c and d give 2, 3 and 4, anything else gives 1, capitals and an empty id included.
// ServerGroupByAnyLetter also finds these letters further in, so "x9b" is group 1 by the first
// rule and 2 by the second. The earliest letter does not decide there: "1d2c" gives 3 and "dcb"
// gives 2.
TEST(Endpoints, GroupTests) {
  struct Case {
    const char* id;
    int firstLetter;
    int anyLetter;
  };
  const Case cases[] = {
      {"b123", 2, 2}, {"c123", 3, 3}, {"d123", 4, 4}, {"123", 1, 1}, {"B123", 1, 1},
      {"", 1, 1},     {"x9b", 1, 2},  {"1d2c", 1, 3}, {"dcb", 4, 2}, {"e1", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerGroupOf(c.id), c.firstLetter) << c.id;
    EXPECT_EQ(ServerGroupByAnyLetter(c.id), c.anyLetter) << c.id;
  }
}

TEST(Endpoints, MoveToGroupTouchesOnlyTheGroupOneHost) {
  const std::string item = "https://page.auctions.yahoo.co.jp/jp/auction/x?aID=page.";
  // The "page." at the end of the query must survive; a plain text replacement over the whole
  // address would change it too.
  EXPECT_EQ(MoveToGroup(item, THostRole::ItemPage, 2),
            "https://page2.auctions.yahoo.co.jp/jp/auction/x?aID=page.");
  // Group 1 is the host without a number, so there is nothing to change.
  EXPECT_EQ(MoveToGroup(item, THostRole::ItemPage, 1), item);
  // Another role's host, an address already moved, a look-alike host: untouched.
  EXPECT_EQ(MoveToGroup(item, THostRole::Edit, 3), item);
  const std::string moved = MoveToGroup(item, THostRole::ItemPage, 2);
  // The host is already page2, which no longer matches the group-one host, so asking for group 4
  // has no effect. To reach another group, start from the unnumbered address.
  EXPECT_EQ(MoveToGroup(moved, THostRole::ItemPage, 4), moved);
  const std::string lookAlike = "https://page.auctions.yahoo.co.jpx/";
  // The host merely begins with the service's name; a prefix comparison that ignored where the
  // host ends would move it.
  EXPECT_EQ(MoveToGroup(lookAlike, THostRole::ItemPage, 2), lookAlike);
  EXPECT_EQ(MoveToGroup("https://user.auctions.yahoo.co.jp/jp/user/b", THostRole::User, 2),
            "https://user.auctions.yahoo.co.jp/jp/user/b");
}

// An address passes when its scheme, whole host and port all fit. The host must equal a known one,
// group number included: page3 passes, page5 does not. The host may end at "?" without a slash, as
// in the login row. A port must belong to the scheme, so 443 is refused with http. A user part is
// refused even before a genuine host. The backslash rows are ones that parsers split differently,
// since browsers read a backslash as a slash; they are refused whichever side the service's name
// is on.
TEST(Endpoints, OnlyTheServiceHostsMayBeFollowed) {
  struct Case {
    const char* url;
    bool follow;
  };
  const Case cases[] = {
      {"http://user.auctions.yahoo.co.jp/jp/show/mystatus?select=won&apg=2", true},
      {"https://user.auctions.yahoo.co.jp/jp/show/mystatus", true},
      {"http://page3.auctions.yahoo.co.jp/jp/auction/c1", true},
      {"http://bid4.auctions.yahoo.co.jp", true},
      {"http://login.yahoo.co.jp?x", true},
      // Schemes: only http and https, in any case.
      {"HTTPS://search.auctions.yahoo.co.jp/search", true},
      {"ftp://user.auctions.yahoo.co.jp/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"//user.auctions.yahoo.co.jp/jp/show/mystatus", false},
      // Host names ignore case; anything else about them must match.
      {"http://USER.Auctions.YAHOO.co.jp/x", true},
      {"http://user.auctions.yahoo.co.jp./x", false},
      {"http://user.auctions.yahoo.co.jp.example.org/x", false},
      {"http://evil-user.auctions.yahoo.co.jp/x", false},
      {"http://page5.auctions.yahoo.co.jp/x", false},
      {"http://user2.auctions.yahoo.co.jp/x", false},  // a role without groups
      {"http://yahoo.co.jp/x", false},
      {"http://user%2eauctions.yahoo.co.jp/x", false},
      // Ports: the scheme's own only.
      {"http://user.auctions.yahoo.co.jp:80/x", true},
      {"https://user.auctions.yahoo.co.jp:443/x", true},
      {"http://user.auctions.yahoo.co.jp:443/x", false},
      {"http://user.auctions.yahoo.co.jp:8080/x", false},
      {"http://user.auctions.yahoo.co.jp:/x",
       true},  // empty: the scheme's own, as browsers take it
      // A user part: the host is what follows the last "@".
      {"http://user.auctions.yahoo.co.jp@10.0.0.1/jp/show/mystatus", false},
      {"http://user.auctions.yahoo.co.jp:80@10.0.0.1:8080/", false},
      {"http://me@user.auctions.yahoo.co.jp/x", false},
      {"http://10.0.0.1\\@user.auctions.yahoo.co.jp/x", false},
      {"http://user.auctions.yahoo.co.jp\\@10.0.0.1/x", false},
      // Relative links and addresses by number.
      {"/jp/show/mystatus?select=won&apg=2", false},
      {"mystatus?apg=2", false},
      {"", false},
      {"http://10.0.0.1:8080/jp/show/mystatus", false},
      {"http://127.0.0.1/", false},
      {"http://[::1]/", false},
      {"http://[::ffff:10.0.0.1]:80/", false},
      {"http://[user.auctions.yahoo.co.jp]/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsServiceUrl(c.url), c.follow) << c.url;
}

// What the service's pages still link over http is asked for over https;
// nothing else changes scheme or port.
TEST(Endpoints, ServiceAddressesGoOverTls) {
  struct Case {
    const char* url;
    const char* scheme;
    int port;
  };
  // The first three rows end on https and 443, whatever the case of the host. The others keep what
  // they had: a service host on port 8080 is left alone because the port was chosen explicitly,
  // and the last two are not service hosts.
  const Case cases[] = {
      {"http://page2.auctions.yahoo.co.jp/jp/auction/b1", "https", 443},
      {"http://LOGIN.yahoo.co.jp/config/login", "https", 443},
      {"https://user.auctions.yahoo.co.jp/x", "https", 443},
      {"http://user.auctions.yahoo.co.jp:8080/x", "http", 8080},
      {"http://example.org/x", "http", 80},
      {"http://127.0.0.1:4000/x", "http", 4000},
  };
  for (const Case& c : cases) {
    std::optional<TUrlParts> parts = SplitUrl(c.url);
    // Stops the test here, as the lines below dereference the optional.
    ASSERT_TRUE(parts) << c.url;
    // Taken before the call, because TakeServiceToTls changes the parts in place.
    const std::string path = parts->Path + parts->Extra;
    TakeServiceToTls(*parts);
    EXPECT_EQ(parts->Scheme, c.scheme) << c.url;
    EXPECT_EQ(parts->Port, c.port) << c.url;
    EXPECT_EQ(parts->Path + parts->Extra, path) << c.url;
  }
}

// Compares whole addresses, so field order, the doubled "&&" and fixed fields are all part of what
// is checked. Changing a template means changing its row here.
TEST(Endpoints, EveryBuilder) {
  const std::string title = Sj("腕時計") + " a&b=c";
  // Only "&" and "=" are encoded in this title; the Japanese text and the space go as they are.
  // Left bare, the "&" would end the search field early.
  const std::string sentTitle = Sj("腕時計") + " a%26b%3Dc";
  struct Case {
    // Owned strings, because the builders return temporaries that a pointer would outlive.
    std::string got, want;
  };
  // Builders that can refuse return an optional; "refused" equals no expected address, so a
  // refusal shows up as an ordinary mismatch. Ids pick the host's group: "d9" goes to bid4, "9" to
  // plain bid. Mail and feedback go by any letter, so "x1c" reaches edit3 and "1b2" edit2. Values
  // are encoded where they could add fields: the token "tok&&Bid=99999999" stays one value and
  // cannot bring in a second Bid. The list given to WatchRemoveUrl is different: it already
  // consists of fields, so its "&&" stays.
  const Case cases[] = {
      {WatchListUrl(false),
       "https://user.auctions.yahoo.co.jp/jp/show/mystatus?select=watchlist&&watchclosed=0"},
      {WatchListUrl(true),
       "https://user.auctions.yahoo.co.jp/jp/show/mystatus?select=watchlist&&watchclosed=1"},
      {BiddingListUrl(), "https://user.auctions.yahoo.co.jp/jp/show/mystatus?select=bidding"},
      {SellingListUrl(), "https://user.auctions.yahoo.co.jp/jp/show/mystatus?select=selling"},
      {WonListUrl(), "https://user.auctions.yahoo.co.jp/jp/show/mystatus?select=won"},
      {ClosedListUrl(), "https://user.auctions.yahoo.co.jp/jp/show/mystatus?select=closed"},
      {ItemPageUrl("c12345"), "https://page3.auctions.yahoo.co.jp/jp/auction/c12345"},
      {ItemPageUrl("123"), "https://page.auctions.yahoo.co.jp/jp/auction/123"},
      {ItemPageUrl(""), "https://page.auctions.yahoo.co.jp/jp/auction/"},
      {BidPreviewUrl("b77", "me", 2, "1000", "pw"),
       "https://page2.auctions.yahoo.co.jp/jp/show/bid_preview?ItemID=b77&&itemStyles="
       "&&sellerNegative=0&&login=me&&cc=jp&&Quantity=2&&Bid=1000&&passwd=pw&&bidType=1000"},
      {PlaceBidUrl("d9", "me", "1500", "tok"),
       "https://bid4.auctions.yahoo.co.jp/jp/config/placebid?comment=&&itemStyles=&&ItemID=d9"
       "&&login=me&&cc=jp&&Quantity=1&&Bid=1500&&bidType=1000&&a=tok"},
      {PlaceBidUrl("d9", "me", "1500", "tok&&Bid=99999999"),
       "https://bid4.auctions.yahoo.co.jp/jp/config/placebid?comment=&&itemStyles=&&ItemID=d9"
       "&&login=me&&cc=jp&&Quantity=1&&Bid=1500&&bidType=1000&&a=tok%26%26Bid%3D99999999"},
      {PlaceBidUrl("9", "me", "1500", "tok"),
       "https://bid.auctions.yahoo.co.jp/jp/config/placebid?comment=&&itemStyles=&&ItemID=9"
       "&&login=me&&cc=jp&&Quantity=1&&Bid=1500&&bidType=1000&&a=tok"},
      {FirstSearchUrl(title, "2084").value_or("refused"),
       "https://search.auctions.yahoo.co.jp/search/auc?p=" + sentTitle +
           "&&auccat=2084&&alocale=0jp&&acc=jp"},
      {LaterSearchUrl(title, "0", 3).value_or("refused"),
       "https://search.auctions.yahoo.co.jp/search?sb=desc&&desc=" + sentTitle +
           "&&acc=jp&&auccat=0&&apg=3&&f=0x12&&o1=a&&alocale=0jp"},
      {LoginUrl("me", "p%s&"),
       "https://login.yahoo.co.jp/config/login?.tries=1&&.src=auc&&.laste=&&promo=&&lg="
       "&&.intl=&&.bypass=&&.chkP=Y&&.done=https://page.auctions.yahoo.co.jp/jp/show/mystatus"
       "?select=watchlist&&login=me&&passwd=p%25s%26"},
      {LogoutUrl(),
       "https://login.yahoo.co.jp/config/login?.lg=jp&&.intl=jp&&logout=1&&.src=auc"
       "&&.done=https://auctions.yahoo.co.jp/jp"},
      {WatchAddUrl("d1"), "https://edit4.auctions.yahoo.co.jp/jp/config/remember?aID=d1"},
      {WatchRemoveUrl("aidlist=b1&&aidlist=c2", false).value_or("refused"),
       "https://user.auctions.yahoo.co.jp/jp/uconfig/forget?aidlist=b1&&aidlist=c2"
       "&&watchclosed=0"},
      {WatchRemoveUrl("aidlist=b1", true).value_or("refused"),
       "https://user.auctions.yahoo.co.jp/jp/uconfig/forget?aidlist=b1&&watchclosed=1"},
      // The message is stored percent-encoded and goes as it is; the title is encoded.
      {MailSendUrl("to@x", "from@y", "%41msg", "x1c", "T&emlists=e@x").value_or("refused"),
       "https://edit3.auctions.yahoo.co.jp/jp/config/amgr?&emlists=to@x&fullName=Bidwarden"
       "&fromAddr=from@y&subject=Bidwarden Send&emsg=%41msg&aID=x1c&doit=1&u="
       "&action=sendmail&Title=T%26emlists%3De@x"},
      {MobileConfirmUrl("m@x", "me", "pw").value_or("refused"),
       "https://mobile.yahoo.co.jp/web/easy/confirm?mobmail=m@x&mobmail2=m@x&login=me"
       "&passwd=pw&dest=2&.chpw=" +
           Sj("URLを送信")},
      {MobileOkUrl("m@x", "me", "v1").value_or("refused"),
       "https://mobile.yahoo.co.jp/web/easy/ok?mobmail=m@x&login=me&passwd=v1&dest=2&.chpw=" +
           Sj("確認・URLを送信")},
      {FeedbackUrl("seller", "1b2"),
       "https://edit2.auctions.yahoo.co.jp/jp/config/leavefeedback?t=seller&&aID=1b2&&nr=1"},
      {FeedbackUrl("bob", "123"),
       "https://edit.auctions.yahoo.co.jp/jp/config/leavefeedback?t=bob&&aID=123&&nr=1"},
      // Browser pages.
      {ItemPageBrowserUrl("d123").value_or("refused"),
       "https://page4.auctions.yahoo.co.jp/jp/auction/d123"},
      {BidHistUrl("b5").value_or("refused"),
       "https://page2.auctions.yahoo.co.jp/jp/show/bid_hist?aID=b5"},
      {QandAUrl("c5").value_or("refused"),
       "https://page3.auctions.yahoo.co.jp/jp/show/qanda?aID=c5"},
      {CountDownUrl("5").value_or("refused"),
       "https://page.auctions.yahoo.co.jp/jp/show/countdown?aID=5"},
      {UserPageUrl("bob").value_or("refused"), "https://user.auctions.yahoo.co.jp/jp/user/bob"},
      {UserRatingUrl("dan").value_or("refused"),
       "https://rating.auctions.yahoo.co.jp/jp/show/rating?userID=dan"},
      {LeaveFeedbackBrowserUrl("w", "dd").value_or("refused"),
       "https://edit4.auctions.yahoo.co.jp/jp/config/leavefeedback?t=w&&aID=dd&&nr=1"},
  };
  // No row label is needed: a failure prints both addresses.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Where the exact edge is tested, one case fills the limit and the next is a byte over. Sizes are
// worked out from the constants and the fixed text, so the cases follow when either changes.
TEST(Endpoints, LimitsRefuseRatherThanCut) {
  // Room left for the key in each case, counted from the fixed part.
  const std::size_t itemFixed = ItemPageTemplate().size();
  // An id of digits stays in group 1 and leaves the host at its base length. In the last of these
  // cases the id is as long as the accepted one, but its "b" turns page into page2, which makes
  // the address BrowserUrlMax + 1 bytes.
  EXPECT_TRUE(ItemPageBrowserUrl(std::string(BrowserUrlMax - itemFixed, '1')));
  EXPECT_FALSE(ItemPageBrowserUrl(std::string(BrowserUrlMax - itemFixed + 1, '1')));
  // A grouped host is one byte longer, and that counts too.
  EXPECT_FALSE(ItemPageBrowserUrl("b" + std::string(BrowserUrlMax - itemFixed - 1, '1')));

  // Empty values leave just the fixed text to measure. The filler "x" needs no encoding, so each
  // one adds a single byte.
  const std::size_t searchFixed = FirstSearchUrl("", "")->size();
  EXPECT_TRUE(FirstSearchUrl(std::string(FirstSearchUrlMax - searchFixed, 'x'), ""));
  EXPECT_FALSE(FirstSearchUrl(std::string(FirstSearchUrlMax - searchFixed + 1, 'x'), ""));
  // The page number is part of the measured length, so the calls below use the same one.
  const std::size_t laterFixed = LaterSearchUrl("", "", 2)->size();
  EXPECT_TRUE(LaterSearchUrl(std::string(LaterSearchUrlMax - laterFixed, 'x'), "", 2));
  EXPECT_FALSE(LaterSearchUrl(std::string(LaterSearchUrlMax - laterFixed + 1, 'x'), "", 2));

  // Removal: base + list must stay below 1000; the tail does not count.
  const std::size_t base =
      std::string("https://user.auctions.yahoo.co.jp/jp/uconfig/forget?").size();
  // Base and list come to 999 bytes here, the longest accepted. The 15 bytes of "&&watchclosed=0"
  // then bring the result to 1014, past 1000 without being refused.
  const auto longest = WatchRemoveUrl(std::string(999 - base, 'a'), false);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->size(), 999u + std::string("&&watchclosed=0").size());
  EXPECT_FALSE(WatchRemoveUrl(std::string(1000 - base, 'a'), false));

  // The message alone uses up MailUrlMax, so the fixed text around it takes the address over.
  // These cases show that refusal happens, not the exact edge.
  EXPECT_FALSE(MailSendUrl("a", "b", std::string(MailUrlMax, 'm'), "1", "t"));
  EXPECT_FALSE(MobileConfirmUrl(std::string(MailUrlMax, 'm'), "me", "pw"));
  // MobileOkUrl has a limit of its own, which must leave room for a value of 8000 bytes.
  EXPECT_TRUE(MobileOkUrl("m", "me", std::string(8000, 'v')));
  EXPECT_FALSE(MobileOkUrl("m", "me", std::string(MobileOkUrlMax, 'v')));
}

TEST(Endpoints, TemplatesFillEachValueOnce) {
  // A value holding a placeholder is not filled again; a short list leaves the rest empty.
  EXPECT_EQ(FillTemplate("a=%s&&b=%d&&c=%s", {"%s", "7"}), "a=%25s&&b=7&&c=");
  // A "%" that does not start a placeholder is copied as it is and uses up no value.
  EXPECT_EQ(FillTemplate("100%&&x=%s", {"v"}), "100%&&x=v");
  // "bob" starts with the letter of group 2, but the user host has no groups and stays unnumbered.
  EXPECT_EQ(BuildGroupUrl("https://user.auctions.yahoo.co.jp/jp/user/", "bob"),
            "https://user.auctions.yahoo.co.jp/jp/user/bob");
  // The front host's name is also the tail of the rating host's, so the role has to come from the
  // whole host name.
  EXPECT_EQ(RoleOfUrl("https://rating.auctions.yahoo.co.jp/x"), THostRole::Rating);
  EXPECT_EQ(RoleOfUrl("https://auctions.yahoo.co.jp/jp"), THostRole::Front);
  // A host outside the service gives no role at all, not a default one.
  EXPECT_FALSE(RoleOfUrl("https://example.org/"));
}

}  // namespace
}  // namespace bw
