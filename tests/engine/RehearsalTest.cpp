// The rehearsal before a scheduled bid, the engine alone against the sim: a
// reservation due in two and a half minutes is rehearsed at the next tick,
// and each way the bid would fail (logged out, outbid, host down, clock off)
// gives its problem in the log, a desktop notice and the row's tooltip,
// while the row keeps its state and the sim sees no preview and no
// place-bid. The countdown names the row in status panel 0 meanwhile.
#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Sim.h"
#include "engine/Engine.h"
#include "ground/ListFile.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "support/FakeFace.h"
#include "support/QuietWorld.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// Lets events run until `done` or 15 s have passed.
template <typename Done>
bool RunUntil(Done done) {
  return QTest::qWaitFor(done, 15000);
}

// The sim with the user's account and auctions of group 2 (their own
// item-page and bid hosts), and the engine started on a reservation list
// file, its tick driven by hand.
struct TBench {
  test::TQuietWorld world;
  sim::Sim service;
  QTemporaryDir folder;
  test::TFakeFace face;
  std::unique_ptr<TEngine> engine;
  TSettingsData window;
  std::string rows;  // the reservation list file

  std::string ClockText(int fromNow) const { return ListTimeText(world.now.addSecs(fromNow)); }
  void Auction(const std::string& id, int dueIn, const char* amount) {
    sim::Auction a;
    a.id = id;
    a.title = "item " + id;
    a.seller = "bob";
    a.price = 20000;
    a.start = service.Clock().Now() - 24h;
    a.end = sim::FromUnixSeconds(world.now.addSecs(900).toSecsSinceEpoch());
    service.PutAuction(a);
    AppendListLine(rows,
                   ListRow{a.title,
                           {id, ClockText(900), amount, ClockText(dueIn), Sj("入札待ち"), "1"},
                           0});
  }
  bool StartSim() {
    std::string error;
    if (!service.Start(&error)) return false;
    service.AddAccount("alice", "pw123");
    service.SignInBrowser("alice");
    service.Clock().Set(sim::FromUnixSeconds(world.now.toSecsSinceEpoch()));
    service.Clock().Freeze();
    return true;
  }
  TAppSettings& Open() {
    const QString data = folder.path() + QStringLiteral("/DATA");
    QDir().mkpath(data);
    WriteFileAtomically(data + QStringLiteral("/log6.csv"), rows);
    engine = std::make_unique<TEngine>(world, BesideProgramFolder(folder.path()), face);
    engine->ReadSettings(window);
    TAppSettings& settings = engine->Run().Settings();
    settings.ConnectCheck = false;
    settings.Alive = true;
    settings.Name = "127.0.0.1";
    settings.Port = service.HttpPort();
    settings.AutoAdjust = true;
    settings.HostName = "127.0.0.1";
    settings.HostPort = std::to_string(service.SntpPort());
    settings.SNTPTimeOut = 2;
    settings.BidResultMail = false;
    settings.BiddingOK = false;
    settings.PreviewLead =
        0;  // one stage: a preview counted here would be the bid's, not the rehearsal's
    engine->Run().Session().LoginID = "alice";
    engine->Run().Session().Password = std::string_view("pw123");
    return settings;
  }
  void Run() {
    engine->Start();
    engine->ArmTick();
    engine->Tick().Timer1.stop();
    engine->Tick().Rearm = false;
  }
  bool Settle() {
    return RunUntil([&] {
      return !engine->Rehearsal().Running() && !engine->Transfers().AnyTransferRunning() &&
             !engine->Clock().Running();
    });
  }
  ~TBench() {
    if (engine) engine->Close(window);
    service.Stop();
  }
};

struct TCase {
  const char* name;
  std::function<void(sim::Sim&, TAppSettings&)> arrange;
  int dueIn;  // seconds from now to the reservation's second
  bool rehearses;
  const char* problem;  // UTF-8, in the notice and the tooltip; nullptr: none
};

class Rehearsal : public ::testing::TestWithParam<TCase> {};

TEST_P(Rehearsal, FindsWhatWouldMakeTheBidFailWithoutBidding) {
  const TCase& c = GetParam();
  TBench bench;
  ASSERT_TRUE(bench.StartSim());
  bench.Auction("b101", c.dueIn, "25000");
  TAppSettings& settings = bench.Open();
  ASSERT_EQ(settings.RehearsalMin, 3);
  c.arrange(bench.service, settings);
  bench.Run();
  TEngine& engine = *bench.engine;
  sim::Sim& service = bench.service;
  test::TFakeFace& face = bench.face;
  const test::TQuietWorld& world = bench.world;
  const std::string waiting = Sj("入札待ち");

  engine.Tick().Timer1Timer();
  EXPECT_EQ(Utf8FromSjis(face.panels[0]), c.dueIn >= 60 ? "次の入札 あと 2分30秒 「item b101」"
                                                        : "次の入札 あと 10秒 「item b101」");
  EXPECT_TRUE(bench.Settle());
  // A second tick rehearses nothing again.
  const std::size_t requestsAfterOne = service.Requests().size();
  engine.Tick().Timer1Timer();
  RunUntil([&] { return !engine.Transfers().AnyTransferRunning(); });
  EXPECT_EQ(service.Requests().size(), requestsAfterOne);

  int bids = 0, rehearsed = 0;
  for (const auto& r : service.Requests()) {
    if (r.path == "/jp/show/bid_preview" || r.path == "/jp/config/placebid") ++bids;
    if (r.path == "/jp/show/mystatus") ++rehearsed;
  }
  EXPECT_EQ(bids, 0);
  EXPECT_EQ(rehearsed, c.rehearses ? 1 : 0);
  const TListModel& list = *engine.Lists().Model(ListIndex::Reservations);
  EXPECT_EQ(list.Row(0).SubItems.at(4), waiting);
  // The tooltip as it is shown: its text, out of the plain-text wrapping.
  QString tip = list.data(list.index(0, 0), Qt::ToolTipRole).toString();
  tip.remove(QStringLiteral("<p style='white-space:pre'>")).remove(QStringLiteral("</p>"));
  const QString log = QString::fromStdString(Utf8FromSjis(face.LogText()));

  std::vector<QString> problemNotices;
  for (const QString& n : world.notices)
    if (n.startsWith(QStringLiteral("予約入札が失敗しそうです\n"))) problemNotices.push_back(n);
  if (!c.problem) {
    EXPECT_TRUE(problemNotices.empty()) << problemNotices.front().toStdString();
    EXPECT_EQ(tip, QStringLiteral("item b101"));
    if (c.rehearses) {
      EXPECT_TRUE(log.contains(QStringLiteral("入札の予行: 問題ありません (b101)")))
          << log.toStdString();
      // Both hosts of the group answered, each with its round trip.
      EXPECT_TRUE(log.contains(QStringLiteral("ホスト page2."))) << log.toStdString();
      EXPECT_TRUE(log.contains(QStringLiteral("ミリ秒"))) << log.toStdString();
    }
  } else {
    const QString problem = QString::fromUtf8(c.problem);
    ASSERT_EQ(problemNotices.size(), 1u) << log.toStdString();
    EXPECT_TRUE(
        problemNotices[0].startsWith(QStringLiteral("予約入札が失敗しそうです\nitem b101\n")));
    EXPECT_TRUE(problemNotices[0].contains(problem)) << problemNotices[0].toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("予行: ")) && tip.contains(problem))
        << tip.toStdString();
    const bool logged = std::any_of(face.log.begin(), face.log.end(), [&](const std::string& l) {
      const QString line = QString::fromStdString(Utf8FromSjis(l));
      return line.startsWith(QStringLiteral("入札の予行で問題 (b101): ")) && line.contains(problem);
    });
    EXPECT_TRUE(logged) << log.toStdString();
  }
}

// A rehearsal due while another reservation's bid is near waits until that
// bid's place-bid has gone: none of its requests comes before it.
TEST(RehearsalNearABid, WaitsUntilTheBidBeforeItHasGone) {
  TBench bench;
  ASSERT_TRUE(bench.StartSim());
  bench.Auction("b102", 15, "30000");   // inside the cut-off: never rehearsed itself
  bench.Auction("b101", 150, "25000");  // its rehearsal is due at once
  // The time server's correction would move the seconds counted below.
  bench.Open().AutoAdjust = false;
  bench.Run();
  TEngine& engine = *bench.engine;
  const QDateTime start = bench.world.now;
  engine.Tick().Timer1Timer();
  EXPECT_EQ(Utf8FromSjis(bench.face.panels[0]), "次の入札 あと 15秒 「item b102」");
  ASSERT_TRUE(bench.Settle());
  const auto requests = [&](const std::string& path) {
    std::vector<sim::LoggedRequest> found;
    for (const auto& r : bench.service.Requests())
      if (r.path == path) found.push_back(r);
    return found;
  };
  EXPECT_TRUE(requests("/jp/show/mystatus").empty());

  // The first bid's second: it fires, and the rehearsal goes once its
  // place-bid has gone.
  bench.world.now = start.addSecs(15);
  engine.Tick().Timer1Timer();
  ASSERT_TRUE(RunUntil([&] { return requests("/jp/config/placebid").size() == 1; }));
  ASSERT_TRUE(bench.Settle());
  bench.world.now = start.addSecs(16);
  engine.Tick().Timer1Timer();
  ASSERT_TRUE(bench.Settle());
  EXPECT_EQ(Utf8FromSjis(bench.face.panels[0]), "次の入札 あと 2分14秒 「item b101」");

  const auto placeBids = requests("/jp/config/placebid");
  const auto items = requests("/jp/auction/b101");
  ASSERT_EQ(placeBids.size(), 1u);
  EXPECT_NE(placeBids[0].query.find("ItemID=b102"), std::string::npos) << placeBids[0].query;
  ASSERT_EQ(items.size(), 1u) << bench.face.LogText();
  EXPECT_GT(items[0].seq, placeBids[0].seq);
  EXPECT_EQ(requests("/jp/show/bid_preview").size(), 1u);
  EXPECT_NE(bench.face.LogText().find(Sj("入札の予行: 問題ありません (b101)")), std::string::npos)
      << Utf8FromSjis(bench.face.LogText());
}

const TCase kCases[] = {
    {"Valid", [](sim::Sim&, TAppSettings&) {}, 150, true, nullptr},
    {"LoggedOut", [](sim::Sim& s, TAppSettings&) { s.SignInBrowser(""); }, 150, true,
     "ログインしていません"},
    {"Outbid", [](sim::Sim& s, TAppSettings&) { s.RivalBid("b101", "carol", 26000); }, 150, true,
     "現在価格 26,000円 が入札額 25,000円 以上です"},
    {"HostDown",
     [](sim::Sim& s, TAppSettings&) {
       sim::Fault close;
       close.kind = sim::Fault::Kind::Close;
       s.SetFault("/jp/auction/*", close);
       s.SetFault("/", close);
     },
     150, true, "ホスト page2.auctions.yahoo.co.jp が応答しません"},
    {"ClockOff", [](sim::Sim& s, TAppSettings&) { s.Sntp().SetOffset(1500s); }, 150, true,
     "秒ずれたまま合わせられません"},
    {"TimeServerSilent", [](sim::Sim&, TAppSettings& settings) { settings.HostPort = "9"; }, 150,
     true, "時刻サーバーが応答しない"},
    // Inside the cut-off a rehearsal could reach the quiet window: none.
    {"TooNearItsSecond", [](sim::Sim&, TAppSettings&) {}, 10, false, nullptr},
    {"Off", [](sim::Sim&, TAppSettings& settings) { settings.RehearsalMin = 0; }, 150, false,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, Rehearsal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bw
