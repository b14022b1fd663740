// The rules behind the item menu, the browser pages, mail and watch-list
// editing, case by case.
#include "engine/browser/BrowserRules.h"
#include "engine/browser/ItemMenuRules.h"
#include "engine/mail/MailRules.h"
#include "engine/watch/WatchEditRules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/transfer/Endpoints.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

ListRow Row(std::string id, std::string user, std::string timeLeft = "-") {
  return ListRow{"title", {std::move(id), "1,000", std::move(user), std::move(timeLeft), "-"}, 0};
}

std::string Decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

TEST(BrowserPages, EachCommandOpensItsPageWithTheRowsKey) {
  struct Case {
    TBrowserPage page;
    ListRow row;
    const char* address;  // nullptr: nothing opens
  };
  const Case cases[] = {
      {TBrowserPage::Info, Row("d123", "bob"),
       "https://page4.auctions.yahoo.co.jp/jp/auction/d123"},
      {TBrowserPage::Info, Row("123", "bob"), "https://page.auctions.yahoo.co.jp/jp/auction/123"},
      {TBrowserPage::Hist, Row("b5", "bob"),
       "https://page2.auctions.yahoo.co.jp/jp/show/bid_hist?aID=b5"},
      {TBrowserPage::QandA, Row("c7", "bob"),
       "https://page3.auctions.yahoo.co.jp/jp/show/qanda?aID=c7"},
      {TBrowserPage::CountDown, Row("x9d", "bob"),
       "https://page.auctions.yahoo.co.jp/jp/show/countdown?aID=x9d"},
      {TBrowserPage::Info, Row("", "bob"), nullptr},
      // The user pages take the name before the first blank and never move
      // to a group, whatever the name begins with.
      {TBrowserPage::UserInfo, Row("d1", "bidder1 (12) more"),
       "https://user.auctions.yahoo.co.jp/jp/user/bidder1"},
      {TBrowserPage::Rating, Row("c1", "carol"),
       "https://rating.auctions.yahoo.co.jp/jp/show/rating?userID=carol"},
      {TBrowserPage::UserInfo, Row("1", "-"), nullptr},
      {TBrowserPage::Rating, Row("1", ""), nullptr},
      {TBrowserPage::UserInfo, Row("1", " lead"), nullptr},
      // "-" is a marker only when it is the whole column.
      {TBrowserPage::UserInfo, Row("1", "-x"), "https://user.auctions.yahoo.co.jp/jp/user/-x"},
      {TBrowserPage::UserInfo, ListRow{"short", {"1", "2"}, 0}, nullptr},
  };
  for (const Case& c : cases) {
    const auto key = BrowserPageKey(c.page, c.row);
    const auto address = key ? BrowserAddress(BrowserPageTemplate(c.page), *key) : std::nullopt;
    if (c.address)
      EXPECT_EQ(address.value_or("nothing"), c.address) << c.row.SubItems.at(0);
    else
      EXPECT_FALSE(address) << c.row.SubItems.at(0) << " " << *address;
  }
}

TEST(BrowserPages, AShiftJisNameIsEncodedOnlyWhereAUrlMustBe) {
  // 山 is 8E 52 and 表 95 5C: the ASCII trail byte "R" stays, the backslash
  // does not; the blank ends the name.
  const std::string name = Sj("山表 様");
  EXPECT_EQ(BrowserAddress(UserPageTemplate(), *UserNameOf(name)).value_or("nothing"),
            "https://user.auctions.yahoo.co.jp/jp/user/%8ER%95%5C");
  EXPECT_EQ(PercentEncodeKey("a b%c#d\"<>[]^`{|}~@&=?/\x7f\x01"),
            "a%20b%25c%23d%22%3C%3E%5B%5D%5E%60%7B%7C%7D~@&=?/%7F%01");
}

TEST(BrowserPages, AnyKeyReachesTheServiceByteForByte) {
  std::mt19937 random(14);
  std::uniform_int_distribution<int> byte(1, 255), length(0, 40);
  for (int round = 0; round < 2000; ++round) {
    std::string key(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : key) c = static_cast<char>(byte(random));
    if (round % 3 == 0 && !key.empty()) key[0] = "bcd"[round % 9 / 3];
    const std::string templ = round % 2 ? ItemPageTemplate() : UserRatingTemplate();
    const auto address = BrowserAddress(templ, key);
    ASSERT_TRUE(address);
    for (const char c : *address)
      ASSERT_TRUE(c > 0x20 && c < 0x7F) << "byte " << static_cast<int>(c) << " in " << *address;
    EXPECT_EQ(Decode(*address), BuildGroupUrl(templ, key));
  }
}

TEST(BrowserPages, TheLimitCountsTemplateAndKeyBeforeEncoding) {
  const std::string templ = UserPageTemplate();
  const std::size_t room = BrowserUrlMax - templ.size();
  // A name of two-byte characters that fits opens, although its encoded
  // address is longer than the limit.
  const std::string wide = Sj("あ");
  std::string name;
  while (name.size() + wide.size() <= room) name += wide;
  const auto fits = BrowserAddress(templ, name);
  ASSERT_TRUE(fits);
  EXPECT_GT(fits->size(), BrowserUrlMax);
  EXPECT_TRUE(BrowserAddress(templ, std::string(room, 'a')));
  EXPECT_FALSE(BrowserAddress(templ, std::string(room + 1, 'a')));
}

// "1" for each of PopupMenu1's commands that is available, in menu order:
// Info Hist QandA CountDown UserInfo Rating BidNow BidReserve Remember
// ValueGet GoValue DetailNew MailTo Forget.
std::string Mask(const TItemMenuStates& s) {
  std::string m;
  for (const bool on : s) m.push_back(on ? '1' : '0');
  return m;
}

TItemMenuStates All(bool on) {
  TItemMenuStates s;
  s.fill(on);
  return s;
}

TEST(ItemMenu, TableOfTabBusyStateAndSelection) {
  const TMenuSelection named{true, true}, nameless{true, false}, none{false, false};
  struct Case {
    int tab;
    bool busy;
    TMenuSelection selection;
    bool previous;  // every command's state before the menu opens
    const char* mask;
  };
  const Case cases[] = {
      // Idle with a row that names a user.
      {0, false, named, false, "11111111000111"},
      {1, false, named, false, "11111111000110"},
      {2, false, named, false, "11111100000110"},
      {3, false, named, false, "11111100011110"},
      {4, false, named, false, "11111100011110"},
      {5, false, named, false, "11111111100010"},
      {6, false, named, false, "11111100000010"},
      {7, false, named, false, "11111100000011"},
      // No name in the user column: no user pages.
      {0, false, nameless, true, "11110011000111"},
      {5, false, nameless, true, "11110011100010"},
      // No selected row: nothing acts, busy or not.
      {0, false, none, true, "00000000000000"},
      {3, true, none, true, "00000000000000"},
      // A transfer running: the idle-only commands keep their state on the
      // tabs they serve, and are never left on elsewhere.
      {3, true, named, true, "11111100011110"},
      {3, true, named, false, "11111100000010"},
      {5, true, named, true, "11111111100010"},
      {5, true, named, false, "11111111000010"},
      {1, true, named, true, "11111111000110"},
      {7, true, named, true, "11111100000011"},
      {2, true, named, false, "11111100000010"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Mask(ItemMenuStates(c.tab, c.busy, c.selection, All(c.previous))), c.mask)
        << "tab " << c.tab << (c.busy ? " busy" : " idle") << " row " << c.selection.Row << " name "
        << c.selection.UserName << " previous " << c.previous;
}

TEST(ItemMenu, LumpMenuOffersRatingsOnWonAndClosedAndRemovalOnClosedWatch) {
  for (int tab = 0; tab < 8; ++tab) {
    const TLumpMenuStates s = LumpMenuStates(tab);
    EXPECT_EQ(s.LumpValue, tab == 3 || tab == 4) << tab;
    EXPECT_EQ(s.ClosedDelete, tab == 7) << tab;
    EXPECT_FALSE(s.LumpAdd || s.LumpDelete) << tab;
  }
}

TEST(WatchEdit, RemovalListNamesEndedRowsInListOrder) {
  const std::string ended = Sj("終了");
  const std::vector<ListRow> rows = {
      Row("a1", "x", ended),       Row("b2", "x", "1" + Sj("日")),   Row("c3", "x", ended),
      Row("d4", "x", ended + " "), ListRow{"short", {"e5", "1"}, 0}, Row("f6", "x", ended),
  };
  const auto ids = EndedAuctionIds(rows);
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "c3", "f6"}));
  EXPECT_EQ(RemovalList(ids), "aidlist=a1&&aidlist=c3&&aidlist=f6");
  EXPECT_EQ(RemovalList({"b1"}), "aidlist=b1");
  EXPECT_EQ(RemovalList({}), "");
}

TEST(Mail, FirstRequestIsTheItemFormOrTheMobileConfirmation) {
  const TQueuedMail mail{"b101", Sj("赤い 傘"), std::string(MailToMessage)};
  TMailSender sender{"to@x.jp", "me@y.jp", false, "alice", TSecret("pw&1")};
  EXPECT_EQ(FirstMailUrl(mail, sender).value_or("nothing"),
            "https://edit2.auctions.yahoo.co.jp/jp/config/amgr?&emlists=to@x.jp&fullName=Bidwarden"
            "&fromAddr=me@y.jp&subject=Bidwarden Send&emsg=%B8%AB%A4%C6%A4%CD&aID=b101&doit=1"
            "&u=&action=sendmail&Title=" +
                Sj("赤い 傘"));
  sender.MobileMail = true;
  EXPECT_EQ(FirstMailUrl(mail, sender).value_or("nothing"),
            "https://mobile.yahoo.co.jp/web/easy/confirm?mobmail=to@x.jp&mobmail2=to@x.jp"
            "&login=alice&passwd=pw%261&dest=2&.chpw=" +
                Sj("URLを送信"));
  // Past its limit a mail has no request at all.
  sender.MobileMail = false;
  const TQueuedMail longTitle{"1", std::string(MailUrlMax, 't'), std::string(MailToMessage)};
  EXPECT_FALSE(FirstMailUrl(longTitle, sender));
}

}  // namespace
}  // namespace bw
