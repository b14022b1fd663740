// What became of a bid, where the person looks: the result line of each bid
// in the log (a refusal with the service's own sentence), its line in
// DATA/bids.csv with the times of its requests, the last attempt in the
// reservation row's tooltip and in the bid dialog, and pages that cannot be
// opened said in the log. The real window against the in-process sim; time
// moves only when the test says.
#include <sys/stat.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim.h"
#include "engine/bidding/BidRecordRules.h"
#include "ground/FileBytes.h"
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/SimWindow.h"
#include "window/dialogs/BiddingBox.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// Positions of the lists as the window's List and ListFile take them.
constexpr int kWatch = 0, kReservations = 6;
// The same day is spelled out in the expected texts and in the reservation rows, so changing it
// here means changing them too.
const QDate kDay(2026, 7, 20);
QDateTime At(int h, int m, int s) { return QDateTime(kDay, QTime(h, m, s)); }

// Every moment reached, in their order, within a bid's few seconds.
void ExpectPlausibleTimes(const TBidAttempt& a, int reached = kMomentCount) {
  // Starting from 0 makes a time before the bid's second fail as well.
  std::int64_t last = 0;
  for (int m = 0; m < kMomentCount; ++m) {
    // Moments from `reached` on must have no value: with `reached` 2, only the preview's two times
    // may be there.
    if (m >= reached) {
      EXPECT_FALSE(a.Ms[m]) << "moment " << m << " of " << a.AuctionId;
      continue;
    }
    // This guards the dereference below. It leaves only this helper, so the calling test goes on
    // after a failure here.
    ASSERT_TRUE(a.Ms[m]) << "moment " << m << " of " << a.AuctionId;
    // Equal times are allowed, since two moments can fall into the same millisecond.
    EXPECT_GE(*a.Ms[m], last) << "moment " << m << " of " << a.AuctionId;
    EXPECT_LT(*a.Ms[m], 15000) << "moment " << m << " of " << a.AuctionId;
    last = *a.Ms[m];
  }
}

class BidRecordWindow : public test::TSimWindowTest {
protected:
  void SetUp() override {
    // Set before the base class's SetUp, so that the world it builds on already stands two seconds
    // before the reservations' 23:15:00.
    fake.now = At(23, 14, 58);
    TSimWindowTest::SetUp();
    Quieten();
    service.SignInBrowser("alice");
    service.PutAuction(Auction("b101", 1000));
    // The high price is what gets the bid of 100 on b102 refused.
    service.PutAuction(Auction("b102", 25500));
  }
  // Nothing comes due but the bids; no browser opens.
  void Quieten() {
    // These settings belong to one window. A test that makes a new window has to call Quieten
    // again, or refreshes and mails could mix with the bids.
    TAppSettings& s = window->Settings();
    s.WatchInitTime = s.BiddingInitTime = s.SellingInitTime = 0;
    s.WatchDetailInitTime = s.BiddingDetailInitTime = 0;
    s.BiddingPrice1 = s.BiddingPrice2 = s.BidUpdateMail = false;
    s.BidResultMail = false;
    s.BiddingOK = false;
    window->Engine().Refresh().ResetRefreshCountdowns();
    window->Session().LoginID = "alice";
    window->Session().Password = "pw123";
  }
  sim::Auction Auction(const std::string& id, long long price) {
    sim::Auction a;
    a.id = id;
    a.title = "item " + id;
    a.seller = "bob";
    // The current price and the starting price are equal, as for an auction without bids.
    a.price = a.startPrice = price;
    a.start = service.Clock().Now() - 24h;
    a.end = service.Clock().Now() + 30min;
    return a;
  }
  // The row goes straight into the model, past any dialog. The second time, 23:15:00, is the one
  // the bid fires at; the first is the auction's end.
  void Reserve(const std::string& id, const std::string& amount) {
    window->List(kReservations)
        .AppendRow(ListRow{"item " + id,
                           {id, "07/20 23:45:00", amount, "07/20 23:15:00", Sj("入札待ち"), "1"},
                           0});
  }
  // Both conditions are needed for a bid of two requests: a moment without a running transfer does
  // not yet mean that the queue is done with its bids. The wait runs the event loop, without which
  // no reply would arrive.
  bool Settle() {
    TEngine& e = window->Engine();
    return QTest::qWaitFor(
        [&] { return !e.Transfers().AnyTransferRunning() && !e.Bidding().Queue().InFlight(); },
        15000);
  }
  // The program and the sim each have their own clock, so both are moved to the same time before
  // the tick. The call returns once the bids fired by the tick are done.
  void TickAt(const QDateTime& t) {
    fake.now = t;
    service.Clock().Set(sim::FromUnixSeconds(t.toSecsSinceEpoch()));
    window->Tick();
    EXPECT_TRUE(Settle());
  }
  // The log's line that begins with `head` (UTF-8), empty when none.
  std::string LogLine(const char* head) {
    // The text is searched anywhere in the line and the result is cut from there on, so whatever
    // the log puts in front does not matter. The first match wins.
    for (const QString& line : window->LogText().split(QLatin1Char('\n')))
      if (const qsizetype at = line.indexOf(QStr(Sj(head))); at >= 0) return SjBytes(line.mid(at));
    return {};
  }
  // The record file as it is once every line handed over has landed.
  std::string RecordBytes() {
    // Lines are written in the background; without the flush the file could be read before the
    // last one is in it.
    window->Engine().Bidding().Record().Flush();
    return ReadFileBytes(
               QFile::encodeName(window->DataPath(QStringLiteral("bids.csv"))).toStdString())
        .Bytes;
  }
  std::vector<TBidAttempt> Recorded() {
    std::vector<TBidAttempt> lines;
    ForEachLine(RecordBytes(), [&](std::string_view line) {
      // The header and any malformed line give no attempt and drop out here, so the counts in the
      // tests are counts of readable records.
      if (auto a = ReadBidRecordLine(line)) lines.push_back(*a);
    });
    return lines;
  }
  std::string ToolTip(int row) {
    TListModel& model = window->List(kReservations);
    return SjBytes(model.data(model.index(row, 0), Qt::ToolTipRole).toString());
  }
};

// Both reservations are due in the same second, so one tick fires both. b101 at 1500 beats its
// price of 1000, while b102 at 100 stays below 25500 and gets the service's refusal.
TEST_F(BidRecordWindow, AWonAndARefusedReservationEachLeaveTheirLineAndRecord) {
  Reserve("b101", "1500");
  Reserve("b102", "100");
  TickAt(At(23, 14, 59));
  // Not even the header is written before the first bid.
  EXPECT_TRUE(RecordBytes().empty()) << "nothing fired yet";
  TickAt(At(23, 15, 0));

  EXPECT_EQ(LogLine("入札結果: 成功 b101"), Sj("入札結果: 成功 b101 1500円 (07/20 23:15:00)"));
  const std::string sentence =
      Sj("申し訳ありません。入札額が低すぎます。25,500円以上で入札してください。");
  EXPECT_EQ(LogLine("入札結果: 失敗 b102"),
            Sj("入札結果: 失敗 b102 100円 (07/20 23:15:00) ") + sentence);

  const std::string bytes = RecordBytes();
  EXPECT_EQ(bytes.substr(0, BidRecordHeader().size()), BidRecordHeader());
  const std::vector<TBidAttempt> lines = Recorded();
  ASSERT_EQ(lines.size(), 2u) << bytes;
  const TBidAttempt& won = lines[0];
  const TBidAttempt& refused = lines[1];
  EXPECT_EQ(won.AuctionId, "b101");
  EXPECT_EQ(won.When, "2026/07/20 23:15:00");
  EXPECT_EQ(won.Second, "07/20 23:15:00");
  EXPECT_EQ(won.Result, TBidResult::Won);
  EXPECT_EQ(refused.AuctionId, "b102");
  EXPECT_EQ(refused.Amount, "100");
  EXPECT_EQ(refused.Result, TBidResult::Failed);
  EXPECT_EQ(refused.Reason, sentence);
  ExpectPlausibleTimes(won);
  ExpectPlausibleTimes(refused);
  // Both count from their second: the one that waited its turn shows it.
  EXPECT_GE(*refused.Ms[kPreviewOut], *won.Ms[kPlaceBidBack]);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(window->DataPath(QStringLiteral("bids.csv"))), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The rows tell their last attempt, and so do they after a restart, from
  // the record.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(window->List(kReservations).RowCount(), 2);
    EXPECT_NE(ToolTip(0).find(Sj("前回の入札: 2026/07/20 23:15:00 成功")), std::string::npos)
        << run;
    EXPECT_NE(ToolTip(1).find(Sj("前回の入札: 2026/07/20 23:15:00 失敗 ") + sentence),
              std::string::npos)
        << run;
    // The old window must be closed before the next one is made: the assignment below builds the
    // new window first and only then destroys the old one.
    window->CloseQuietly();
    window = test::MakeSimWindow(fake, folder.path(), service);
    Quieten();
  }
  // The list file keeps its form: six sub-items and no word of the record.
  EXPECT_EQ(ParseListFile(window->ListFile(kReservations))[1].SubItems.size(), 6u);
  EXPECT_EQ(window->ListFile(kReservations).find(Sj("前回")), std::string::npos);
}

TEST_F(BidRecordWindow, ABidNowShowsTheLastAttemptInItsDialogAndIsRecordedAsNow) {
  // This first bid is refused and leaves the attempt that the dialog is to show afterwards.
  Reserve("b102", "100");
  TickAt(At(23, 15, 0));
  window->List(kWatch).AppendRow(
      ListRow{"item b102", {"b102", "25,500 " + Sj("円"), "-", Sj("30分"), "-"}, 0});

  QString shown;
  bool visible = false;
  // Called in place of a person for each modal dialog: the bid box is read, filled in with 30000,
  // above the price of 25,500, and accepted; any other dialog gets OK.
  fake.answer = [&](QDialog& d) {
    if (auto* box = qobject_cast<TBiddingBox*>(&d)) {
      shown = box->LastBid->text();
      // isHidden asks whether the label itself was hidden. isVisible would also be false when just
      // the dialog around it is not on the screen.
      visible = !box->LastBid->isHidden();
      box->Bid->setText(QStringLiteral("30000"));
      return int(QDialog::Accepted);
    }
    return int(QMessageBox::Ok);
  };
  // Only the program's clock moves, by 7 s, and no tick runs; the record must therefore show
  // 23:15:07 as the bid's own second.
  fake.now = At(23, 15, 7);
  window->SelectRow(kWatch, 0);
  window->Engine().Bidding().BidNowClick();
  EXPECT_TRUE(Settle());

  EXPECT_TRUE(visible);
  EXPECT_TRUE(shown.startsWith(QStr(Sj("前回の入札: 2026/07/20 23:15:00 失敗 申し訳ありません。"))))
      << shown.toStdString();
  EXPECT_EQ(LogLine("入札結果: 成功 b102"), Sj("入札結果: 成功 b102 30000円 (今すぐ入札)"));
  const std::vector<TBidAttempt> lines = Recorded();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Second, "now");
  EXPECT_EQ(lines[1].When, "2026/07/20 23:15:07");
  EXPECT_EQ(lines[1].Amount, "30000");
  EXPECT_EQ(lines[1].Result, TBidResult::Won);
  ExpectPlausibleTimes(lines[1]);
}

TEST_F(BidRecordWindow, ABidWhoseRequestFailsSaysSoAndIsRecorded) {
  // A port nothing listens on any more.
  QTcpServer gone;
  // Listening lets the system pick a free port. The number is read before the close, because a
  // closed server no longer reports it, and connections to it are refused afterwards.
  ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
  window->Settings().Port = static_cast<int>(gone.serverPort());
  gone.close();
  Reserve("b101", "1500");
  TickAt(At(23, 15, 0));

  const std::string line = LogLine("入札結果: 失敗 b101");
  // rfind from position 0 tests the beginning only, since the error text that follows comes from
  // the network layer and is not fixed.
  EXPECT_EQ(line.rfind(Sj("入札結果: 失敗 b101 1500円 (07/20 23:15:00) 通信エラー: "), 0), 0u)
      << line;
  const std::vector<TBidAttempt> lines = Recorded();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Result, TBidResult::Failed);
  EXPECT_EQ(lines[0].Reason.rfind(Sj("通信エラー: "), 0), 0u);
  // A failed preview still counts as come back, so two moments are there and the place-bid's two
  // are missing.
  ExpectPlausibleTimes(lines[0], 2);  // no place-bid went
}

// The fake world, but the desktop opens nothing.
class TNothingOpens final : public TOutside {
public:
  // Only a reference is kept, so the fake must outlive this object.
  explicit TNothingOpens(TFakeOutside& world) : world(world) {}
  QDateTime Now() override { return world.Now(); }
  int RunModal(QDialog& dialog) override { return world.RunModal(dialog); }
  bool OpenWithShell(const QString& target, const QString& program) override {
    // The call is still passed on, so that the fake records its target for the test; only its
    // answer is replaced by a failure.
    world.OpenWithShell(target, program);
    return false;
  }
  QString HtmlProgram() override { return world.HtmlProgram(); }
  void SetSystemClock(std::chrono::microseconds shift, bool interactive,
                      TClockSetDone done) override {
    world.SetSystemClock(shift, interactive, std::move(done));
  }
  bool IsConnected() override { return world.IsConnected(); }
  void TakeSleepInhibitor(const QString& who, const QString& why,
                          std::function<void(const QString&)> refused) override {
    world.TakeSleepInhibitor(who, why, std::move(refused));
  }
  void ReleaseSleepInhibitor() override { world.ReleaseSleepInhibitor(); }
  void ShowNotification(const QString& summary, const QString& body,
                        std::function<void()> clicked) override {
    world.ShowNotification(summary, body, std::move(clicked));
  }

private:
  TFakeOutside& world;
};

TEST(PagesNotOpened, TheHelpPageAndTheBrowserSaySoInTheLogAndThePanel) {
  sim::Sim service;
  QTemporaryDir folder;
  TFakeOutside fake;
  TNothingOpens world(fake);
  test::StartFrozenSim(service, fake.now);
  {
    // The window lives in an inner block and is gone before the service stops.
    auto window = test::MakeSimWindow(world, folder.path(), service);
    const QString help = folder.path() + QStringLiteral("/index.html");
    // The log may hold other lines as well, but the panel must show exactly this one.
    const auto said = [&](const std::string& line) {
      EXPECT_TRUE(window->LogText().contains(QStr(line))) << line;
      EXPECT_EQ(window->Panel(1), QStr(line));
    };

    ASSERT_TRUE(window->Click("btnHelp"));
    said(Sj("ヘルプ ") + SjBytes(help) + Sj(" がありません"));
    // With the file missing, the desktop is not asked at all.
    EXPECT_TRUE(fake.shellCalls.empty());

    // An empty file is enough: it only has to exist for the click to get as far as the desktop,
    // which then refuses.
    QFile page(help);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    ASSERT_TRUE(window->Click("btnHelp"));
    said(Sj("ヘルプ ") + SjBytes(help) + Sj(" を開けません"));

    window->List(kWatch).AppendRow(ListRow{"item b101", {"b101", "1,000", "-", "-", "-"}, 0});
    window->SelectRow(kWatch, 0);
    window->Engine().Browser().InfoClick();
    // One call for the help page and one for the browser. The check also makes sure that there is
    // a last call to read below.
    ASSERT_EQ(fake.shellCalls.size(), 2u);
    said(Sj("ブラウザで ") + SjBytes(fake.shellCalls.back().target) + Sj(" を開けません"));
  }
  service.Stop();
}

}  // namespace
}  // namespace bw
