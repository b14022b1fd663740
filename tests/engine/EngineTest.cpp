// The engine alone, under QCoreApplication and without a widget linked: a
// fake face in place of the window, the in-process sim in place of the
// service. A reservation fires in its second and its result reaches the
// list file.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Sim.h"
#include "engine/Engine.h"
#include "ground/ListFile.h"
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
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 15000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

TEST(Engine, AReservationFiresInItsSecondAndItsResultReachesTheListFile) {
  test::TQuietWorld world;
  world.now = QDateTime(QDate(2026, 7, 20), QTime(23, 14, 58));
  sim::Sim service;
  std::string error;
  ASSERT_TRUE(service.Start(&error)) << error;
  service.AddAccount("alice", "pw123");
  service.SignInBrowser("alice");
  service.Clock().Set(sim::FromUnixSeconds(world.now.toSecsSinceEpoch()));
  service.Clock().Freeze();
  sim::Auction auction;
  auction.id = "b101";
  auction.title = "item b101";
  auction.seller = "bob";
  auction.start = service.Clock().Now() - 24h;
  auction.end = sim::FromUnixSeconds(world.now.addSecs(900).toSecsSinceEpoch());
  service.PutAuction(auction);

  // The reservation list file as a run before this one left it: one row due
  // two seconds from now.
  QTemporaryDir folder;
  const QString data = folder.path() + QStringLiteral("/DATA");
  ASSERT_TRUE(QDir().mkpath(data));
  const QDateTime due = world.now.addSecs(2);
  std::string rows;
  AppendListLine(rows,
                 ListRow{"item b101",
                         {"b101", "07/20 23:30:00", "1500", ListTimeText(due), Sj("入札待ち"), "1"},
                         0});
  ASSERT_TRUE(WriteFileAtomically(data + QStringLiteral("/log6.csv"), rows));

  test::TFakeFace face;
  TEngine engine(world, BesideProgramFolder(folder.path()), face);
  TSettingsData window;
  engine.ReadSettings(window);
  TAppSettings& settings = engine.Run().Settings();
  settings.ConnectCheck = false;
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = service.HttpPort();
  settings.BidResultMail = false;
  settings.BiddingOK = false;
  engine.Run().Session().LoginID = "alice";
  engine.Run().Session().Password = std::string_view("pw123");
  engine.Start();
  engine.ArmTick();
  engine.Tick().Timer1.stop();
  engine.Tick().Rearm = false;

  const auto bidRequests = [&] {
    int n = 0;
    for (const auto& r : service.Requests())
      if (r.path == "/jp/show/bid_preview" || r.path == "/jp/config/placebid") ++n;
    return n;
  };
  // The second before: nothing goes.
  world.now = due.addSecs(-1);
  engine.Tick().Timer1Timer();
  RunUntil([&] { return !engine.Transfers().AnyTransferRunning(); });
  EXPECT_EQ(bidRequests(), 0);

  // Its second: the preview and the place-bid, and the row's result on disk.
  world.now = due;
  engine.Tick().Timer1Timer();
  const std::string won = Sj("入札成功");
  const QString listFile = engine.Lists().ListFilePath(6);
  const auto stored = [&] {
    engine.Lists().FlushWrites();
    const std::vector<ListRow> file = ParseListFile(ReadFileBytes(listFile).Bytes);
    return file.size() == 1 && file[0].SubItems.size() > 4 ? file[0].SubItems[4] : std::string();
  };
  EXPECT_TRUE(RunUntil([&] { return stored() == won; })) << face.LogText();
  EXPECT_EQ(bidRequests(), 2);
  EXPECT_EQ(engine.Lists().Model(6)->Row(0).SubItems.at(4), won);
  ASSERT_TRUE(service.GetAuction("b101"));
  EXPECT_EQ(service.GetAuction("b101")->bidder, "alice");

  const std::vector<std::string> unsaved = engine.Close(window);
  EXPECT_TRUE(unsaved.empty());
  service.Stop();
}

}  // namespace
}  // namespace bw
