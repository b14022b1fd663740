// Bids in the real window: made now from a list row, reserved, changed,
// cancelled and fired by the tick, with real transfers to the in-process
// stand-in of the service. Time moves only when the test says.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

#include "Sim.h"
#include "Target.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/SimWindow.h"
#include "support/StartUpMessages.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"
#include "window/dialogs/BiddingBox.h"
#include "window/dialogs/LoginBox.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

// Positions of the lists as List(), SelectRows() and ListFile() take them. The reservations' 6 is
// also the number in the file name log6.csv that the start-up case writes by hand.
constexpr int kWatch = 0, kBidding = 1, kSearch = 5, kReservations = 6;

// What the bid dialog showed when it was run.
struct TBoxSeen {
  // Copies of the texts, not pointers to the fields, so a case can look at them after the dialog
  // has closed.
  QString title, ok, label1, price, hight, last, finish, unit, auction, wish, label16, pass, hour,
      min, sec;
  // Taken from the hour field alone, which stands here for the whole group of lead-time fields.
  bool leadEnabled = false;
  bool autoExtendShown = false;
};

// Each case gets its own service, data folder, faked outside and window. A case puts auctions into
// the service and rows into the lists, answers the dialogs through fake.answer, moves the time
// with SetNow or TickAt, and then compares the requests the service logged with the rows, the
// files and the calls noted by the fake.
class BiddingWindow : public ::testing::Test {
protected:
  sim::Sim service;
  QTemporaryDir folder;
  TFakeOutside fake;
  // Held by pointer because the start-up case destroys the window and builds another one over the
  // same folder. It is declared after the service, the folder and the fake, so it is also
  // destroyed before them.
  std::unique_ptr<test::TWindowDriver> window;
  std::size_t mailBase = 0;  // mails the sim had received before the case
  std::vector<TBoxSeen> boxes;
  int loginBoxes = 0;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    service.AddAccount("alice", "pw123");
    // Set before the window is built, so that it starts at 20:00:00 of the test's day and not at
    // the real time.
    SetNow(QDateTime(QDate(2026, 7, 20), QTime(20, 0, 0)));
    service.Clock().Freeze();
    MakeForm();
  }
  // Shared by SetUp and the start-up case. The settings are changed after construction, so they
  // overrule whatever the window has read from its settings file.
  void MakeForm() {
    window = test::MakeSimWindow(fake, folder.path(), service);
    TAppSettings& s = window->Settings();
    // No interval refresh gets in the way of the bids.
    s.WatchInitTime = s.BiddingInitTime = s.SellingInitTime = 0;
    s.WatchDetailInitTime = s.BiddingDetailInitTime = 0;
    // Nor a price-change alert: the bids here raise prices.
    s.BiddingPrice1 = s.BiddingPrice2 = s.BidUpdateMail = false;
    // Has to follow the zeros above, so that the countdowns start again from the changed
    // intervals.
    window->Engine().Refresh().ResetRefreshCountdowns();
  }
  void TearDown() override {
    // The window goes first, while the service it may still be talking to is running.
    window.reset();
    service.Stop();
  }
  // The mails the sim received since mailBase: auction ID and message.
  std::vector<std::pair<std::string, std::string>> Mailed() const {
    std::vector<std::pair<std::string, std::string>> seen;
    const auto all = service.Mails();
    // Mails before mailBase belong to an earlier round or step. A case moves mailBase up to the
    // present count to look only at what comes next.
    for (std::size_t i = mailBase; i < all.size(); ++i)
      seen.emplace_back(all[i].auctionId, all[i].message);
    return seen;
  }

  void SetNow(const QDateTime& t) {
    // The window's clock and the service's clock move together. If only one moved, the window
    // could fire a bid at a moment the service takes for another one, and the ends of the auctions
    // would no longer fit.
    fake.now = t;
    service.Clock().Set(sim::FromUnixSeconds(t.toSecsSinceEpoch()));
  }
  void SignIn() {
    // Both sides have to know the user: the service gets a signed-in browser, and the window gets
    // the ID and password it sends with a bid.
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
    window->Session().Password = "pw123";
  }
  sim::Auction Auction(const std::string& id, const QDateTime& end, long long price = 1000) {
    sim::Auction a;
    a.id = id;
    a.title = "item " + id;
    a.seller = "bob";
    a.price = a.startPrice = price;
    // Counted back from the service's present time, so a case that plays on another day has to
    // call SetNow before it makes its auctions.
    a.start = service.Clock().Now() - 24h;
    a.end = sim::FromUnixSeconds(end.toSecsSinceEpoch());
    return a;
  }

  bool Settle() {
    // Runs the event loop until no transfer is left, for at most 15 seconds of real time. False
    // means that something was still running then. The frozen clock does not move meanwhile.
    return QTest::qWaitFor([&] { return !window->Engine().Transfers().AnyTransferRunning(); },
                           15000);
  }
  // The tick of time `t`, and everything it started, read.
  void TickAt(const QDateTime& t) {
    // The time is set before the tick, since the tick looks for due reservations at the time it
    // finds. Cases that want to see a bid still in flight call SetNow and Tick themselves and
    // leave out the Settle.
    SetNow(t);
    window->Tick();
    EXPECT_TRUE(Settle());
  }
  // Bid requests that reached the service: "preview ID q=N" / "placebid ID a=TOKEN q=N".
  std::vector<sim::LoggedRequest> BidRequests() const {
    // A bid that runs through adds two entries, its preview and then its place-bid. So the cases
    // below expect 2 after one bid and 4 after two, and entry 2 is the preview of the second bid.
    std::vector<sim::LoggedRequest> bids;
    for (const auto& r : service.Requests())
      if (r.path == "/jp/show/bid_preview" || r.path == "/jp/config/placebid") bids.push_back(r);
    return bids;
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    // The question mark is added only when there is a query, so a plain item page compares equal
    // to its bare path.
    for (const auto& r : service.Requests())
      paths.push_back(r.path + (r.query.empty() ? "" : "?" + r.query));
    return paths;
  }
  TListModel& List(int index) { return window->List(index); }
  void Select(int list, const std::vector<int>& rows) { window->SelectRows(list, rows); }
  // A menu item of the lists, as a click on it.
  void Command(const char* action) { ASSERT_TRUE(window->Trigger(action)) << action; }
  bool StopOffered() { return window->Find<QToolButton>("btnStop").isEnabled(); }
  bool ListsEnabled() { return window->Find<QTabWidget>("PageControl1").isEnabled(); }
  // Answers the bid dialog: notes what it shows, types `bid`, `count` and,
  // when given, the lead time, then confirms or cancels. Message boxes get OK,
  // the login dialog is counted and cancelled.
  void AnswerBidBox(const std::string& bid, const QString& count = QStringLiteral("1"),
                    bool confirm = true,
                    std::optional<std::array<QString, 3>> lead = std::nullopt) {
    // The arguments are captured by value, because the dialog runs long after this call has
    // returned. The answer stays in place for later dialogs too, until a case sets another one.
    fake.answer = [=, this](QDialog& d) {
      if (auto* box = qobject_cast<TBiddingBox*>(&d)) {
        // Noted before anything is typed below, so the entry holds what the window itself put into
        // the dialog.
        boxes.push_back({box->windowTitle(), box->BitBtn1->text(), box->Label1->text(),
                         box->Price->text(), box->Hight->text(), box->Last->text(),
                         box->Finish->text(), box->Unit->text(), box->Auction->text(),
                         box->Wish->text(), box->Label16->text(), box->Pass->text(),
                         box->Hour->text(), box->Min->text(), box->Sec->text(),
                         box->Hour->isEnabled(), !box->CheckBox1->isHidden()});
        // Typed even when the dialog is then cancelled, so a cancel is tested with a complete bid
        // in the fields.
        box->Bid->setText(QStr(bid));
        box->Count->setText(count);
        // Without a lead time the fields keep what the window filled in, which lets a case test
        // the preset one.
        if (lead) {
          box->Hour->setText((*lead)[0]);
          box->Min->setText((*lead)[1]);
          box->Sec->setText((*lead)[2]);
        }
        return confirm ? int(QDialog::Accepted) : int(QDialog::Rejected);
      }
      if (qobject_cast<TLoginBox*>(&d)) {
        ++loginBoxes;
        return int(QDialog::Rejected);
      }
      return int(QMessageBox::Ok);
    };
  }
  void AddWatchRow(const std::string& id, const std::string& end = "-") {
    // The last column is the end time. The default dash stands for an end not read yet, which a
    // bid command has to fetch from the item page first.
    List(kWatch).AppendRow(
        ListRow{"item " + id, {id, "1,000 " + Sj("円"), "-", Sj("3時間"), end}, 0});
  }
  std::uint64_t AddReservation(const std::string& id, const std::string& time,
                               const std::string& amount = "1500",
                               const std::string& state = Sj("入札待ち"), bool quantity = true) {
    // Column order of a reservation: ID, end time, amount, time to fire, state, quantity. The
    // quantity is added separately, because a stored row may lack it and must still fire.
    ListRow r{"item " + id, {id, "07/20 23:30:00", amount, time, state}, 0};
    if (quantity) r.SubItems.push_back("1");
    // Goes straight into the list, past the dialog and its checks, so a case can also place rows
    // that are already past or already done. Returns the key of the new row.
    return List(kReservations).AppendRow(r);
  }
  // Column 4 is the state. Read with at(), so a row that is too short throws and does not read
  // past its end.
  std::string State(int row) { return List(kReservations).Row(row).SubItems.at(4); }
  // The reservation list as its file on disk holds it now.
  std::vector<ListRow> FileRows() { return ParseListFile(window->ListFile(kReservations)); }
};

std::string Param(const sim::LoggedRequest& r, const std::string& name) {
  // With an & at both ends the first and the last parameter are found like the others. For
  // a=1&Bid=15 the text is &a=1&Bid=15& and &Bid= is found at 4. The value starts at 4 + 3 + 2 = 9
  // and ends before the & at 11, which gives 15.
  const std::string q = "&" + r.query + "&";
  const std::size_t at = q.find("&" + name + "=");
  if (at == std::string::npos) return "<none>";
  const std::size_t from = at + name.size() + 2;
  return q.substr(from, q.find('&', from) - from);
}

// The common end time: 15 minutes less is 23:15:00, the second at which the reservations below
// mostly fire.
const QDateTime kEnd(QDate(2026, 7, 20), QTime(23, 30, 0));

// ---- bidding now ----

TEST_F(BiddingWindow, BidNowSendsTheChosenQuantityThenThePreviewsTokenAndRefreshesTheBiddingList) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  sim::Auction many = Auction("c202", kEnd);
  // More than one on offer, so that the dialog shows /5 and a quantity above 1 makes sense.
  many.quantity = 5;
  service.PutAuction(many);
  struct Case {
    const char* id;
    const char* count;
    const char* previewQuantity;
  };
  int bid = 1500;
  // A count that is not a number is sent as 1, whether the auction offers five or one.
  for (const Case& c : {Case{"c202", "3", "3"}, Case{"c202", "a", "1"}, Case{"b101", "a", "1"}}) {
    SCOPED_TRACE(std::string(c.id) + " count " + c.count);
    List(kWatch).Clear();
    AddWatchRow(c.id);
    Select(kWatch, {0});
    boxes.clear();
    fake.shellCalls.clear();
    // The bids are 2000, 2500 and 3000, so the second one on c202 is higher than the price the
    // first has left.
    bid += 500;
    AnswerBidBox(std::to_string(bid), QString::fromLatin1(c.count));
    // The service's log runs on through the rounds. Only what comes after this count belongs to
    // the present bid.
    const std::size_t before = service.Requests().size();
    Command("BidNow");
    ASSERT_TRUE(Settle());
    ASSERT_EQ(boxes.size(), 1u);
    const TBoxSeen& b = boxes[0];
    EXPECT_EQ(b.title, QStr(Sj("入札")));
    EXPECT_EQ(b.ok, QStr(Sj("入札")));
    EXPECT_FALSE(b.leadEnabled);
    EXPECT_EQ(b.auction, QString::fromLatin1(c.id));
    EXPECT_EQ(b.finish, QStringLiteral("07/20 23:30:00"));  // read by the fetch just made
    EXPECT_EQ(b.pass, QStringLiteral("pw123"));
    EXPECT_EQ(b.label16, c.id[0] == 'c' ? QStringLiteral("/5") : QStringLiteral("/1"));

    const auto all = service.Requests();
    std::vector<sim::LoggedRequest> seen(all.begin() + static_cast<long>(before), all.end());
    // Must hold before the entries 0 to 3 are read: item page, preview, place-bid and the bidding
    // list, in that order.
    ASSERT_GE(seen.size(), 4u) << ::testing::PrintToString(Paths());
    EXPECT_EQ(seen[0].path, "/jp/auction/" + std::string(c.id));
    const sim::LoggedRequest& preview = seen[1];
    const sim::LoggedRequest& place = seen[2];
    EXPECT_EQ(preview.path, "/jp/show/bid_preview");
    EXPECT_EQ(Param(preview, "Quantity"), c.previewQuantity);
    EXPECT_EQ(Param(preview, "Bid"), std::to_string(bid));
    EXPECT_EQ(Param(preview, "passwd"), "pw123");
    // The two requests of one bid go to different hosts, both chosen by the server group that the
    // auction ID belongs to.
    EXPECT_EQ(preview.host, HostName(THostRole::ItemPage, ServerGroupOf(c.id)));
    EXPECT_EQ(place.path, "/jp/config/placebid");
    EXPECT_EQ(place.host, HostName(THostRole::Bid, ServerGroupOf(c.id)));
    // Only the preview carries the quantity the user chose. The place-bid says 1 even in the round
    // where the preview asked for 3.
    EXPECT_EQ(Param(place, "Quantity"), "1");
    // The token is the one of this bid's preview page.
    const auto token = ReadBidPreviewToken(
        ConvertEucPage(ReadBytes(window->DataPath(QStringLiteral("bid_pre.html")))));
    ASSERT_TRUE(token);
    // The 4 is the length of &&a= in front of the token. Comparing the tail of the query also
    // proves that nothing follows the token.
    EXPECT_EQ(place.query.substr(place.query.size() - token->size() - 4), "&&a=" + *token);
    EXPECT_EQ(seen[3].path + "?" + seen[3].query, "/jp/show/mystatus?select=bidding");
    // Won with BiddingOK on: the item page opens; a bid made now records
    // nothing and mails nothing.
    EXPECT_EQ(fake.shellCalls.size(), 1u)
        << (fake.shellCalls.empty() ? ""
                                    : fake.shellCalls[0].target.toStdString() + " " +
                                          fake.shellCalls.back().target.toStdString());
    if (!fake.shellCalls.empty()) {
      EXPECT_EQ(fake.shellCalls[0].target, QStr(*ItemPageBrowserUrl(c.id)));
    }
    EXPECT_EQ(List(kReservations).RowCount(), 0);
    EXPECT_TRUE(Mailed().empty());
    // The row can only come from the list refresh that followed the bid, since no case here puts
    // one into the bidding list.
    EXPECT_EQ(List(kBidding).FindRowById(c.id) >= 0, true);
    EXPECT_TRUE(ListsEnabled());
  }
}

TEST_F(BiddingWindow, ATokenHoldingRequestSyntaxGoesEncodedAndTheServiceSeesOneBid) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  // Sent as it is, this token would end at t0k and add a second Bid parameter with a far higher
  // amount.
  const std::string token = "t0k&&Bid=99999999";
  service.Model().With([&](sim::WorldData& w) { w.nextBidToken = token; });
  AddWatchRow("b101");
  Select(kWatch, {0});
  AnswerBidBox("1500");
  const std::size_t before = service.Requests().size();
  Command("BidNow");
  ASSERT_TRUE(Settle());
  const auto all = service.Requests();
  const auto place = std::find_if(all.begin() + static_cast<long>(before), all.end(),
                                  [](const auto& r) { return r.path == "/jp/config/placebid"; });
  ASSERT_NE(place, all.end()) << ::testing::PrintToString(Paths());
  // The text from &&a= to the end of the query is compared whole: each & has become %26 and each =
  // has become %3D, and nothing comes after.
  EXPECT_EQ(place->query.substr(place->query.find("&&a=")), "&&a=t0k%26%26Bid%3D99999999");
  const sim::Params params = sim::Params::Parse(place->query);
  // All values are asked for and not just the first, because a second Bid smuggled in by the token
  // would otherwise go unseen.
  EXPECT_EQ(params.All("Bid"), std::vector<std::string>{"1500"});
  EXPECT_EQ(params.Get("a"), token);
  // The service took the token back as it gave it, and the bid as typed.
  EXPECT_EQ(service.GetAuction("b101")->price, 1500);
  EXPECT_EQ(service.GetAuction("b101")->bidder, "alice");
}

TEST_F(BiddingWindow, CancelSendsNothingAndKeepsTheFetchedDetails) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  AddWatchRow("b101");
  Select(kWatch, {0});
  AnswerBidBox("1500", QStringLiteral("1"), false);
  Command("BidNow");
  ASSERT_TRUE(Settle());
  // The item page is fetched before the dialog opens, so this one request remains even though the
  // bid was cancelled.
  EXPECT_EQ(Paths(), V{"/jp/auction/b101"});
  // The dash the row began with has been replaced by the end read from the page, and the cancel
  // does not undo that.
  EXPECT_EQ(List(kWatch).Row(0).SubItems.at(4), "07/20 23:30:00");
  EXPECT_FALSE(StopOffered());
  EXPECT_TRUE(ListsEnabled());
}

TEST_F(BiddingWindow, BidNowOnASearchRowShowsItsOwnEndTextAndBidCount) {
  SignIn();
  sim::Auction a = Auction("d303", kEnd);
  a.bids = 4;
  service.PutAuction(a);
  List(kSearch).AppendRow(ListRow{"item d303", {"d303", "1,000", "4", Sj("3時間"), "(new)"}, 0});
  List(kSearch).AppendRow(ListRow{"item e404", {"e404", "1,000", "0", Sj("3時間"), "-"}, 0});
  Select(kSearch, {0});
  AnswerBidBox("1500", QStringLiteral("1"), false);
  Command("BidNow");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(boxes.size(), 1u);
  // The page has a real end time by now, but for a search row the dialog shows the text of the row
  // itself. The bid count checked next is likewise column 2 of the row.
  EXPECT_EQ(boxes[0].finish, QStringLiteral("(new)"));
  EXPECT_EQ(boxes[0].hight, QStringLiteral("4"));

  // No such auction: the page says nothing of an end, the column is emptied
  // and the message comes instead of the dialog.
  Select(kSearch, {1});
  Command("BidNow");
  ASSERT_TRUE(Settle());
  // Still the one entry of the first bid: no dialog opened for the auction the service does not
  // know.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(List(kSearch).Row(1).SubItems.at(4), "");
  EXPECT_TRUE(fake.dialogTexts.contains(QStr(Sj("終了時刻が認識できません。"))));
  EXPECT_TRUE(BidRequests().empty());
}

// ---- results ----

TEST_F(BiddingWindow, ResultPagesOpenByTheirMarkersUnderBiddingOKAndReachTheRowAndTheMail) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  window->Settings().BidResultMail = true;
  struct Case {
    const char* page;  // fixture answering the place-bid request; empty: the service's own
    bool biddingOK;
    bool won;
    bool savedPageOpened;
  };
  // A page that carries a bid's markers is opened from its saved copy, won or lost, but only under
  // BiddingOK. The item page opens besides when the bid was won. The service's own answer counts
  // as won without its saved copy being opened.
  const Case cases[] = {
      {"placebid_both.html", true, true, true},
      {"placebid_both.html", false, true, false},
      {"placebid_outbid.html", true, false, true},
      {"", true, true, false},
  };
  int second = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.biddingOK ? " BiddingOK" : " no BiddingOK"));
    service.ClearFaults();
    if (*c.page) {
      sim::Fault f;
      f.kind = sim::Fault::Kind::Page;
      f.location =
          ReadBytes(QStringLiteral(BW_SOURCE_DIR "/tests/fixtures/") + QString::fromLatin1(c.page));
      service.SetFault("/jp/config/placebid", f);
    }
    window->Settings().BiddingOK = c.biddingOK;
    fake.shellCalls.clear();
    mailBase = service.Mails().size();
    List(kReservations).Clear();
    // Each round fires ten seconds after the last: 23:15:00, 23:15:10, 23:15:20 and 23:15:30. The
    // time never steps back, so no round falls into seconds already looked at.
    const QDateTime at = QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)).addSecs(second++ * 10);
    // The counter was raised on the line above, so the amounts run 2100, 2200, 2300 and 2400, each
    // higher than the last.
    AddReservation("b101", at.toString(QStringLiteral("MM/dd hh:mm:ss")).toStdString(),
                   std::to_string(2000 + second * 100));
    // One second early nothing may happen, which shows that the change of state below comes from
    // the tick of the right second.
    TickAt(at.addSecs(-1));
    EXPECT_EQ(State(0), Sj("入札待ち"));
    TickAt(at);
    EXPECT_EQ(State(0), Sj(c.won ? "入札成功" : "入札失敗"));
    EXPECT_EQ(FileRows().at(0).SubItems.at(4), Sj(c.won ? "入札成功" : "入札失敗"));
    std::vector<QString> opened;
    for (const auto& s : fake.shellCalls) opened.push_back(s.target);
    std::vector<QString> want;
    // The order matters in the comparison: the saved answer opens first and the item page after
    // it.
    if (c.savedPageOpened) want.push_back(window->DataPath(QStringLiteral("placebid.html")));
    if (c.won && c.biddingOK) want.push_back(QStr(*ItemPageBrowserUrl("b101")));
    EXPECT_EQ(opened, want);
    const auto mails = Mailed();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].first, "b101");
    EXPECT_EQ(mails[0].second, c.won ? "%C6%FE%BB%A5%C0%AE%B8%F9%A4%B7%A4%DE%A4%B7%A4%BF"
                                     : "%C6%FE%BB%A5%BC%BA%C7%D4%A4%B7%A4%DE%A4%B7%A4%BF");
  }
}

TEST_F(BiddingWindow, FailuresOfEachRequest) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  struct Case {
    const char* what;
    const char* path;
    sim::Fault fault;
    const char* state;  // the row afterwards
    bool placeBidSent;
    bool biddingRefreshed;
  };
  // A page in which another form stands before the bid form. The bid must stop there and not take
  // that form's fields for its own.
  sim::Fault searchFirst;
  searchFirst.kind = sim::Fault::Kind::Page;
  searchFirst.location =
      ReadBytes(QStringLiteral(BW_SOURCE_DIR "/tests/fixtures/bid_preview_search_first.html"));
  // The place-bid decides the state. While it has not been sent the row stays in flight, since no
  // result exists. Once it has been sent and refused, the row is marked as failed and the bidding
  // list is read again.
  const Case cases[] = {
      {"preview refused by the server",
       "/jp/show/bid_preview",
       {sim::Fault::Kind::Status, 500, "", 0ms, 0, -1},
       "入札中",
       false,
       false},
      {"preview cut off",
       "/jp/show/bid_preview",
       {sim::Fault::Kind::Close, 0, "", 0ms, 0, -1},
       "入札中",
       false,
       false},
      {"the first form is no bid form", "/jp/show/bid_preview", searchFirst, "入札中", false,
       false},
      {"place-bid refused by the server",
       "/jp/config/placebid",
       {sim::Fault::Kind::Status, 500, "", 0ms, 0, -1},
       "入札失敗",
       true,
       true},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.ClearFaults();
    service.SetFault(c.path, c.fault);
    // An earlier bid's answers lie in the data folder: they must not be read
    // as this bid's.
    ASSERT_TRUE(
        WriteBytes(window->DataPath(QStringLiteral("bid_pre.html")),
                   ReadBytes(QStringLiteral(BW_SOURCE_DIR "/tests/fixtures/bid_preview.html"))));
    ASSERT_TRUE(
        WriteBytes(window->DataPath(QStringLiteral("placebid.html")),
                   ReadBytes(QStringLiteral(BW_SOURCE_DIR "/tests/fixtures/placebid_both.html"))));
    List(kReservations).Clear();
    // One minute apart, at 22:00:00 to 22:03:00, so each round has a second of its own that no
    // earlier tick has covered.
    const QDateTime at = QDateTime(QDate(2026, 7, 20), QTime(22, 0, 0)).addSecs(60 * i++);
    AddReservation("b101", at.toString(QStringLiteral("MM/dd hh:mm:ss")).toStdString());
    const std::size_t before = service.Requests().size();
    TickAt(at);
    const auto all = service.Requests();
    V seen;
    for (std::size_t k = before; k < all.size(); ++k) seen.push_back(all[k].path);
    EXPECT_EQ(State(0), Sj(c.state));
    // Counted in the requests of this round alone. With the old preview page lying in the folder,
    // a bid that read it would find a token there and send a place-bid.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/jp/config/placebid"), c.placeBidSent ? 1 : 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/jp/show/mystatus"),
              c.biddingRefreshed ? 1 : 0);
    // The old place-bid page has the markers that would open it, so a call here would mean that it
    // was read as this bid's answer.
    EXPECT_TRUE(fake.shellCalls.empty());
    EXPECT_FALSE(StopOffered());
  }
}

// ---- reservations ----

TEST_F(BiddingWindow, ReserveStoresTheTimeAndTheFileAndFiresInThatSecondOnly) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  sim::Auction two = Auction("c202", kEnd);
  two.quantity = 2;
  service.PutAuction(two);
  AddWatchRow("b101");  // end not read yet: the reserve fetches it
  AddWatchRow("c202", "07/20 23:30:00");
  // The lead time in the settings is what the dialog offers at first. The first reserve leaves it
  // alone: 23:30:00 less 15 minutes is 23:15:00.
  window->Settings().BiddingHour = 0;
  window->Settings().BiddingMin = 15;
  window->Settings().BiddingSec = 0;

  Select(kWatch, {0});
  AnswerBidBox("1500", QStringLiteral("1"));
  Command("BidReserve");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStr(Sj("入札予約")));
  EXPECT_EQ(boxes[0].ok, QStr(Sj("予約")));
  EXPECT_TRUE(boxes[0].leadEnabled);
  EXPECT_EQ(boxes[0].finish, QStringLiteral("07/20 23:30:00"));
  EXPECT_EQ((std::array{boxes[0].hour, boxes[0].min, boxes[0].sec}),
            (std::array{QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("0")}));

  // 90 seconds typed as seconds alone.
  window->Engine().Refresh().FetchItemDetail(kWatch, 1);  // its saved page, as the walk leaves it
  ASSERT_TRUE(Settle());
  Select(kWatch, {1});
  // 90 is more than a minute holds, but the fields are simply added up: 23:30:00 less 90 seconds
  // is 23:28:30.
  AnswerBidBox("2500", QStringLiteral("2"), true,
               std::array{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("90")});
  Command("BidReserve");
  ASSERT_TRUE(Settle());

  // The second row keeps its own amount, time and quantity, so nothing of the first dialog has
  // carried over into it.
  const std::vector<std::vector<std::string>> want = {
      {"b101", "07/20 23:30:00", "1500", "07/20 23:15:00", Sj("入札待ち"), "1"},
      {"c202", "07/20 23:30:00", "2500", "07/20 23:28:30", Sj("入札待ち"), "2"},
  };
  ASSERT_EQ(List(kReservations).RowCount(), 2);
  for (int r = 0; r < 2; ++r)
    EXPECT_EQ(List(kReservations).Row(r).SubItems, want[static_cast<std::size_t>(r)]);
  // In the file at once, and the lead time of the last reserve kept.
  const auto stored = FileRows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].SubItems, want[1]);
  EXPECT_EQ(FileMode(window->Engine().Lists().ListFilePath(kReservations)), 0600u);
  // Kept as typed, 0 minutes and 90 seconds, and not turned into 1 minute and 30 seconds.
  EXPECT_EQ(window->Settings().BiddingSec, 90);
  EXPECT_EQ(window->Settings().BiddingMin, 0);

  // Fires in its second, not the one before or after.
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 14, 59)));
  EXPECT_TRUE(BidRequests().empty());
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  // The preview and the place-bid of b101. The c202 row is not due for another 13 and a half
  // minutes and stays waiting.
  ASSERT_EQ(BidRequests().size(), 2u);
  EXPECT_EQ(Param(BidRequests()[0], "ItemID"), "b101");
  EXPECT_EQ(State(0), Sj("入札成功"));
  EXPECT_EQ(State(1), Sj("入札待ち"));
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 1)));
  // A tick one second later adds no request: a row that has fired is not taken again.
  EXPECT_EQ(BidRequests().size(), 2u);
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 28, 30)));
  ASSERT_EQ(BidRequests().size(), 4u);
  // Entries 0 and 1 belong to b101, so entry 2 is the preview of c202 with the quantity from its
  // dialog.
  EXPECT_EQ(Param(BidRequests()[2], "Quantity"), "2");
  EXPECT_EQ(FileRows().at(1).SubItems.at(4), Sj("入札成功"));
}

TEST_F(BiddingWindow, AReservationOverNewYearFiresOnNewYearsEve) {
  SignIn();
  // Moved before the auction is made, since its start is counted back from this time and its end
  // lies in the next year.
  SetNow(QDateTime(QDate(2026, 12, 31), QTime(20, 0, 0)));
  service.PutAuction(Auction("b101", QDateTime(QDate(2027, 1, 1), QTime(0, 10, 0))));
  AddWatchRow("b101");
  Select(kWatch, {0});
  AnswerBidBox("1500");
  Command("BidReserve");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(List(kReservations).RowCount(), 1);
  // 00:10:00 less 15 minutes falls on the day before, and so in the year before. The text holds no
  // year, so the tick has to match it on December 31.
  EXPECT_EQ(List(kReservations).Row(0).SubItems.at(3), "12/31 23:55:00");
  TickAt(QDateTime(QDate(2026, 12, 31), QTime(23, 55, 0)));
  EXPECT_EQ(BidRequests().size(), 2u);
  EXPECT_EQ(State(0), Sj("入札成功"));
}

TEST_F(BiddingWindow, RowsOfOneSecondAllFireTopFirstOneAfterTheOther) {
  SignIn();
  for (const char* id : {"b101", "c202", "d303"}) service.PutAuction(Auction(id, kEnd));
  AddReservation("b101", "07/20 23:15:00", "1500");
  AddReservation("c202", "07/20 23:15:01", "1600");
  AddReservation("d303", "07/20 23:15:00", "1700", Sj("入札待ち"),
                 false);                                             // stored without quantity
  AddReservation("b101", "07/20 23:15:00", "9999", Sj("入札成功"));  // done already
  // The first bid's preview is slow: the second of the same second waits for
  // it, and the one of the next second for both.
  service.SetFault("/jp/show/bid_preview", {sim::Fault::Kind::Stall, 503, "", 1500ms, 0, 1});
  SetNow(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  // Tick without Settle: the states below have to be read while the first bid is still held up.
  window->Tick();
  EXPECT_EQ(State(0), Sj("入札中"));
  // This row's bid has not gone out, it only waits in the queue. It is marked at once all the
  // same, so that a later tick does not take the row a second time.
  EXPECT_EQ(State(2), Sj("入札中"));
  // On disk a moment later, once the bid has gone out.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // The size is tested before row 2 is read, because the file may be looked at before it has
        // been written.
        const auto rows = FileRows();
        return rows.size() == 4 && rows[2].SubItems.at(4) == Sj("入札中");
      },
      1000));
  // The next second comes while the first preview still stalls, so c202 has to join the queue
  // behind d303.
  SetNow(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 1)));
  window->Tick();
  ASSERT_TRUE(Settle());
  V order;
  for (const auto& r : BidRequests())
    order.push_back(r.path.substr(r.path.rfind('/') + 1) + " " + Param(r, "ItemID") + " " +
                    Param(r, "Quantity"));
  // d303 stands below c202 in the list but goes before it, since its second is earlier. Its
  // missing quantity is sent as 1. No bid of 9999 appears, as that row was done already.
  EXPECT_EQ(order, (V{"bid_preview b101 1", "placebid b101 1", "bid_preview d303 1",
                      "placebid d303 1", "bid_preview c202 1", "placebid c202 1"}));
  // Row 3 had this state from the start, the other three got it from their bids.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(State(r), Sj("入札成功")) << r;
}

TEST_F(BiddingWindow, ClockStepsFireEachReservationOnceAndAPastOneNever) {
  SignIn();
  for (const char* id : {"b101", "c202"}) service.PutAuction(Auction(id, kEnd));
  AddReservation("b101", "07/20 23:15:00");
  AddReservation("c202", "07/20 19:00:00");  // already past when made
  // Gives the window a last time it has looked at. The next tick then covers the whole span from
  // here to 23:15:30, in which 23:15:00 lies.
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 14, 50)));
  // A forward step over the second: fired once, late but not lost.
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 30)));
  EXPECT_EQ(BidRequests().size(), 2u);
  EXPECT_EQ(State(0), Sj("入札成功"));
  // A step back over it again: nothing twice.
  for (int s = 55; s < 65; ++s) TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 14, 0)).addSecs(s));
  // The ticks went from 23:14:55 to 23:15:04, one for each second, and so over 23:15:00 again. The
  // two requests are still those of the first passing.
  EXPECT_EQ(BidRequests().size(), 2u);
  // 19:00:00 lay behind before the first tick. The row is not caught up on and stays as it was.
  EXPECT_EQ(State(1), Sj("入札待ち"));
}

TEST_F(BiddingWindow, ChangeShowsTheLeadTimeAndArmsAFiredRowAgain) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  AddWatchRow("b101", "-");
  window->Engine().Refresh().FetchItemDetail(kWatch, 0);  // the saved item page
  ASSERT_TRUE(Settle());
  // A row that has been fired and won, with a time that still lies ahead of the test's 20:00:00,
  // so that a change can arm it again.
  AddReservation("b101", "07/20 23:15:00", "1500", Sj("入札成功"));
  Select(kReservations, {0});
  AnswerBidBox("1800", QStringLiteral("1"));
  Command("BidChange");
  // Checked without a Settle: the item page was saved by the fetch above, so the dialog has opened
  // and closed by the time the command returns.
  ASSERT_EQ(boxes.size(), 1u);
  // Worked out from the two times of the row, 23:30:00 less 23:15:00.
  EXPECT_EQ((std::array{boxes[0].hour, boxes[0].min, boxes[0].sec}),
            (std::array{QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("0")}));
  EXPECT_EQ(boxes[0].title, QStr(Sj("入札予約")));
  const auto& row = List(kReservations).Row(0).SubItems;
  // With the lead time left alone the time to fire stays the same. The amount is the new one, and
  // the state is back to waiting, without which the tick would pass the row over.
  EXPECT_EQ(row, (V{"b101", "07/20 23:30:00", "1800", "07/20 23:15:00", Sj("入札待ち"), "1"}));
  EXPECT_EQ(FileRows().at(0).SubItems, row);
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  EXPECT_EQ(BidRequests().size(), 2u);
  // The amount is read from the row when it fires, so the changed 1800 goes out and not the 1500
  // of the first order.
  EXPECT_EQ(Param(BidRequests()[0], "Bid"), "1800");
}

TEST_F(BiddingWindow, CancelDeletesExactlyTheSelectedRows) {
  for (int i = 1; i <= 6; ++i) AddReservation("b10" + std::to_string(i), "07/20 23:15:00");
  // Rows with a gap between them: if each deletion shifted the indexes of those still to come, the
  // wrong rows would go.
  Select(kReservations, {1, 2, 4});  // rows 2, 3 and 5
  Command("BidCancel");
  V left;
  for (const ListRow& r : List(kReservations).Rows()) left.push_back(r.SubItems[0]);
  EXPECT_EQ(left, (V{"b101", "b104", "b106"}));
  EXPECT_EQ(FileRows().size(), 3u);
  // The rows go without a question, and deleting them sends nothing to the service.
  EXPECT_TRUE(fake.dialogTexts.isEmpty());
  EXPECT_TRUE(service.Requests().empty());
}

// The result finds its row by key: moved by a sort or by deleting rows above
// it, it still gets it; deleted, it gets nothing and no mail goes.
TEST_F(BiddingWindow, AResultReachesItsRowAfterASortAndNoDeletedRow) {
  SignIn();
  window->Settings().BidResultMail = true;
  for (const char* id : {"b101", "c202"}) service.PutAuction(Auction(id, kEnd));
  AddReservation("x1", "07/20 23:00:00", "1", Sj("入札成功"));
  AddReservation("b101", "07/20 23:15:00");
  AddReservation("c202", "07/20 23:16:00");
  for (const char* path : {"/jp/show/bid_preview"})
    service.SetFault(path, {sim::Fault::Kind::Stall, 503, "", 800ms, 0, -1});

  SetNow(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  // Not settled: b101's preview is stalled now, and the list is changed under it.
  window->Tick();
  List(kReservations).Reorder({2, 1, 0});  // b101's row moves to the bottom
  Select(kReservations, {0, 2});           // c202 and x1 go; the bid in flight stays
  Command("BidCancel");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(List(kReservations).RowCount(), 1);
  // The row was at index 1 when its bid left and is at 0 now. A result written by index would have
  // missed it.
  EXPECT_EQ(List(kReservations).Row(0).SubItems.at(0), "b101");
  EXPECT_EQ(State(0), Sj("入札成功"));

  // Deleted while its bid is in flight: the bid goes on, records nothing.
  AddReservation("c202", "07/20 23:15:02");
  // The mail about b101 is already counted in, so whatever Mailed() returns below could only come
  // from the deleted row.
  mailBase = service.Mails().size();
  SetNow(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 2)));
  window->Tick();
  // Index 1 is the c202 row just added, whose bid left with the tick above.
  Select(kReservations, {1});
  Command("BidCancel");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(List(kReservations).RowCount(), 1);
  // Two for b101 and two for c202: deleting the row did not keep its place-bid from going out.
  EXPECT_EQ(BidRequests().size(), 4u);
  EXPECT_TRUE(Mailed().empty());
}

TEST_F(BiddingWindow, ABidMadeNowWhileAReservationIsInFlightWaitsAndThenGoes) {
  SignIn();
  for (const char* id : {"b101", "c202"}) service.PutAuction(Auction(id, kEnd));
  AddReservation("b101", "07/20 23:15:00");
  AddWatchRow("c202", "07/20 23:30:00");
  service.SetFault("/jp/show/bid_preview", {sim::Fault::Kind::Stall, 503, "", 800ms, 0, 1});
  SetNow(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  // Leaves the reservation's preview stalled, so the bid made next finds another one in flight.
  window->Tick();
  Select(kWatch, {0});
  AnswerBidBox("3000");
  Command("BidNow");
  ASSERT_TRUE(Settle());
  V order;
  for (const auto& r : BidRequests())
    order.push_back(r.path.substr(r.path.rfind('/') + 1) + " " + Param(r, "ItemID"));
  // The second preview comes after the first place-bid. The two bids do not mix, and the one made
  // by hand does not overtake the one already running.
  EXPECT_EQ(order, (V{"bid_preview b101", "placebid b101", "bid_preview c202", "placebid c202"}));
  EXPECT_EQ(State(0), Sj("入札成功"));
}

// Stop ends the bid in flight before its place-bid; the bids waiting behind
// it are the user's orders for their seconds and still go.
TEST_F(BiddingWindow, StopEndsTheBidInFlightAndTheWaitingOnesStillGo) {
  SignIn();
  for (const char* id : {"b101", "c202"}) service.PutAuction(Auction(id, kEnd));
  AddReservation("b101", "07/20 23:15:00");
  AddReservation("c202", "07/20 23:15:00");
  // The preview comes slowly; stop is pressed once its whole bid form, token
  // and all, has arrived, while the rest of the page is still on its way.
  service.SetFault("/jp/show/bid_preview", {sim::Fault::Kind::SlowBody, 200, "", 100ms, 200, 1});
  SetNow(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  window->Tick();
  // The saved page is watched as it grows. Once the end of the form is there, the token could be
  // read, so a stop that only took effect by cutting the page short would not hold the place-bid
  // back.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return ReadBytes(window->DataPath(QStringLiteral("bid_pre.html"))).find("</form") !=
               std::string::npos;
      },
      10000));
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  ASSERT_TRUE(window->Click("btnStop"));
  ASSERT_TRUE(Settle());
  V order;
  for (const auto& r : BidRequests())
    order.push_back(r.path.substr(r.path.rfind('/') + 1) + " " + Param(r, "ItemID"));
  // b101 has its preview but no place-bid, while c202, due in the same second, has both.
  EXPECT_EQ(order, (V{"bid_preview b101", "bid_preview c202", "placebid c202"}));
  // No answer to a place-bid exists, so the row is called neither won nor lost and keeps the state
  // it had in flight.
  EXPECT_EQ(State(0), Sj("入札中"));
  EXPECT_EQ(State(1), Sj("入札成功"));
}

// An item page for the dialog while a list chain holds ListThread: after the
// page in flight, before the chain's next one; never two at once.
TEST_F(BiddingWindow, TheDialogsItemPageWaitsForTheListTransferAndGoesFirst) {
  SignIn();
  // With two auctions to a page, the four made below need two pages, so the list transfer has a
  // next page to fetch.
  service.Model().With([](sim::WorldData& w) { w.statusPageSize = 2; });
  for (int i = 0; i < 4; ++i) {
    sim::Auction a = Auction("w" + std::to_string(500 + i), kEnd);
    a.bidder = "alice";
    a.bids = 1;
    a.history.push_back({"alice", 1000, service.Clock().Now() - 1h});
    service.PutAuction(a);
  }
  service.PutAuction(Auction("b101", kEnd));
  window->Settings().NoDetailCheck = true;
  AddWatchRow("b101");
  // The bidding list's first page, in ListThread, is held back.
  service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::Stall, 503, "", 600ms, 0, 1});
  window->Engine().Refresh().RaiseDue(TDue::Bidding);
  // The refresh marked as due starts with the next tick, so the time moves on one second and the
  // tick is given by hand.
  SetNow(fake.now.addSecs(1));
  window->Tick();
  // The first list page has to be on its way before the bid command, otherwise there would be
  // nothing for the item page to wait for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() == 1; }, 5000));
  Select(kWatch, {0});
  AnswerBidBox("1500", QStringLiteral("1"), false);
  Command("BidNow");
  ASSERT_TRUE(Settle());
  const V paths = Paths();
  // Two list pages with the item page between them, and nothing else.
  ASSERT_EQ(paths.size(), 3u) << ::testing::PrintToString(paths);
  EXPECT_EQ(paths[0], "/jp/show/mystatus?select=bidding");
  EXPECT_EQ(paths[1], "/jp/auction/b101");
  EXPECT_NE(paths[2].find("apg=2"), std::string::npos);
  // It waited for the held-back first page instead of running beside it.
  const auto all = service.Requests();
  // Measured in real time, as the test's own clock stands still. The first page is held for 600
  // ms, and 50 ms are allowed for the spread in starting the requests.
  EXPECT_GE(all[1].wallTime - all[0].wallTime, 550ms);
  EXPECT_EQ(boxes.size(), 1u);
  // All four rows are there, so the list went on to its second page after letting the item page go
  // first.
  EXPECT_EQ(List(kBidding).RowCount(), 4);
}

TEST_F(BiddingWindow, StartUpAsksForCredentialsOnceWhenABidWaits) {
  struct Case {
    const char* what;
    const char* state;
    const char* id;
    const char* password;
    int prompts;
  };
  // The login dialog comes when a bid is waiting and the ID or the password is missing. Without a
  // waiting bid even two empty entries raise no question.
  const Case cases[] = {
      {"a waiting bid, no password", "入札待ち", "alice", "", 1},
      {"a waiting bid, no ID", "入札待ち", "", "pw", 1},
      {"a waiting bid, both known", "入札待ち", "alice", "pw", 0},
      {"every bid done", "入札成功", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old window has to be gone before its files are replaced. The new one then finds them
    // when it starts.
    window.reset();
    ASSERT_TRUE(
        WriteBytes(folder.path() + QStringLiteral("/DATA/log6.csv"),
                   "\"item b101\",\"b101\",\"07/20 23:30:00\",\"1500\",\"07/20 23:15:00\",\"" +
                       Sj(c.state) + "\",\"1\"\r\n"));
    ASSERT_TRUE(
        WriteBytes(folder.path() + QStringLiteral("/Bidwarden.ini"),
                   std::string("[Regist]\r\nID=") + c.id + "\r\nPass=" + c.password + "\r\n"));
    loginBoxes = 0;
    // Used here for its branch for the login dialog, which counts it and cancels it. No bid dialog
    // opens in these rounds.
    AnswerBidBox("");
    MakeForm();
    ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
    EXPECT_EQ(loginBoxes, c.prompts);
    // Cancelling the login does not cost the reservation: the row has been read in each round.
    EXPECT_EQ(List(kReservations).RowCount(), 1);
  }
  // Confirmed, the dialog's entries become the session's; nothing is sent.
  window.reset();
  // Here the row has no quantity field, unlike those above, for the check at the end of this case.
  ASSERT_TRUE(
      WriteBytes(folder.path() + QStringLiteral("/DATA/log6.csv"),
                 "\"item b101\",\"b101\",\"07/20 23:30:00\",\"1500\",\"07/20 23:15:00\",\"" +
                     Sj("入札待ち") + "\"\r\n"));
  ASSERT_TRUE(WriteBytes(folder.path() + QStringLiteral("/Bidwarden.ini"), "[Regist]\r\nID=\r\n"));
  fake.answer = [](QDialog& d) {
    if (auto* box = qobject_cast<TLoginBox*>(&d)) {
      box->Edit1->setText(QStringLiteral("alice"));
      box->Edit2->setText(QStringLiteral("pw123"));
      return int(QDialog::Accepted);
    }
    return int(QDialog::Rejected);
  };
  MakeForm();
  ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
  EXPECT_EQ(window->Session().LoginID, "alice");
  EXPECT_EQ(window->Session().Password, "pw123");
  // Entering the ID and password only fills the session. The service hears nothing until the bid's
  // second comes.
  EXPECT_TRUE(service.Requests().empty());
  // A five-field row fires with quantity 1.
  service.SignInBrowser("alice");
  service.PutAuction(Auction("b101", kEnd));
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  ASSERT_EQ(BidRequests().size(), 2u);
  EXPECT_EQ(Param(BidRequests()[0], "Quantity"), "1");
}

// ---- the desktop: the sleep lock and the results' notifications ----

TEST_F(BiddingWindow,
       TheSleepLockIsHeldWhileAReservationWaitsThroughReserveFireChangeCancelAndQuit) {
  SignIn();
  service.PutAuction(Auction("b101", kEnd));
  AddWatchRow("b101", "07/20 23:30:00");
  // Saves the item page that the changes further down read for their dialog.
  window->Engine().Refresh().FetchItemDetail(kWatch, 0);
  ASSERT_TRUE(Settle());
  // The whole history of calls is compared and not just the present state, so a lock taken twice
  // or let go and taken again would show.
  const QStringList take{QStringLiteral("take")};
  const QStringList takeRelease{QStringLiteral("take"), QStringLiteral("release")};
  EXPECT_TRUE(fake.sleepCalls.isEmpty());

  // Reserve: taken.
  Select(kWatch, {0});
  AnswerBidBox("1500");
  Command("BidReserve");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(List(kReservations).RowCount(), 1);
  EXPECT_EQ(fake.sleepCalls, take);
  EXPECT_EQ(fake.sleepWhy, QStringLiteral("入札予約があります"));
  // Fired and won: let go as the result is written.
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  ASSERT_EQ(State(0), Sj("入札成功"));
  // The result has ended the only waiting reservation, so the release comes with it and not at
  // some later tick.
  EXPECT_EQ(fake.sleepCalls, takeRelease);

  // Change arms it again: taken; cancel: let go.
  Select(kReservations, {0});
  AnswerBidBox("1800");
  Command("BidChange");
  EXPECT_EQ(State(0), Sj("入札待ち"));
  // Its second (23:15:00) is behind now: nothing waits ahead.
  EXPECT_EQ(fake.sleepCalls, takeRelease);
  // A lead time of 5 minutes gives 23:25:00, which is ahead of the present 23:15:00, so now there
  // is something to stay awake for.
  AnswerBidBox("1800", QStringLiteral("1"), true,
               std::array{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0")});
  Command("BidChange");
  EXPECT_EQ(List(kReservations).Row(0).SubItems.at(3), "07/20 23:25:00");
  // The third call is the take for this change. The change before it added none, because its time
  // was not ahead.
  EXPECT_EQ(fake.sleepCalls.size(), 3);
  EXPECT_TRUE(fake.sleepHeld);
  Select(kReservations, {0});
  Command("BidCancel");
  EXPECT_EQ(fake.sleepCalls.size(), 4);
  EXPECT_FALSE(fake.sleepHeld);

  // Quit with one waiting: let go at the close.
  AddReservation("b101", "07/20 23:29:00");
  // The row was put straight into the list, with no command and no tick: the change of the list is
  // enough to take the lock.
  EXPECT_TRUE(fake.sleepHeld);
  EXPECT_TRUE(window->Close());
  EXPECT_FALSE(fake.sleepHeld);
  // Taken by the reserve, the second change and the added row, and let go by the result, the
  // cancel and the close. Equal counts mean that no take was left open.
  EXPECT_EQ(fake.sleepCalls.count(QStringLiteral("take")), 3);
  EXPECT_EQ(fake.sleepCalls.count(QStringLiteral("release")), 3);
}

TEST_F(BiddingWindow, EachBidResultReachesTheDesktopWithItsTitleAndAClickOpensTheItem) {
  SignIn();
  window->Settings().BiddingOK = false;  // only the notification opens anything
  for (const char* id : {"b101", "c202"}) service.PutAuction(Auction(id, kEnd));
  AddReservation("b101", "07/20 23:15:00", "1500");
  AddReservation("c202", "07/20 23:16:00", "1500");
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 15, 0)));
  // Set after the first bid is through, so that only the second one is refused.
  service.SetFault("/jp/config/placebid", {sim::Fault::Kind::Status, 500, "", 0ms, 0, -1});
  TickAt(QDateTime(QDate(2026, 7, 20), QTime(23, 16, 0)));
  ASSERT_EQ(State(0), Sj("入札成功"));
  ASSERT_EQ(State(1), Sj("入札失敗"));
  // One for each bid, in the order of their results. It has to hold before the two entries are
  // read.
  ASSERT_EQ(fake.notifications.size(), 2u);
  EXPECT_EQ(fake.notifications[0].summary, QStringLiteral("入札成功"));
  EXPECT_EQ(fake.notifications[0].body, QStringLiteral("item b101\n入札額 1500"));
  EXPECT_EQ(fake.notifications[1].summary, QStringLiteral("入札失敗"));
  EXPECT_EQ(fake.notifications[1].body, QStringLiteral("item c202\n入札額 1500"));
  EXPECT_TRUE(fake.shellCalls.empty());
  // The second one is clicked, so an item page that belonged to the first or the newest bid by
  // chance would be told apart by its ID.
  fake.notifications[1].clicked();
  ASSERT_EQ(fake.shellCalls.size(), 1u);
  EXPECT_EQ(fake.shellCalls[0].target, QStr(*ItemPageBrowserUrl("c202")));
}

}  // namespace
}  // namespace bw
