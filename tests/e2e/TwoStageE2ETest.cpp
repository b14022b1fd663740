// The real bidwarden against the real bidwarden-sim, bidding in two stages:
// each reservation's preview reaches the sim PreviewLead seconds ahead, and
// in its second only its place-bid does.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <string>
#include <vector>

#include "ground/ListFile.h"
#include "ground/SjisText.h"
#include "support/RealProgram.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

// The three ids are the ones the reservation rows below name, and each row bids 500 above the
// price given here (1500 on 1000, 3500 on 3000, 2500 on 2000).
constexpr const char* kScenario = R"({
 "accounts": [{"id": "e2e_user", "password": "e2e-pass"}],
 "browserSignedIn": "e2e_user",
 "auctions": [
  {"id": "b1001", "price": 1000, "endsIn": 3600},
  {"id": "1003", "price": 3000, "endsIn": 3600},
  {"id": "c1002", "price": 2000, "endsIn": 3600}
 ]
})";

TEST(TwoStageE2E, EachReservationsSecondGetsOnlyItsPlaceBid) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const QString prog = program.Folder();
  ASSERT_TRUE(QDir().mkpath(program.Data()));
  TRealSim service{QStringLiteral(BW_SIM), program.Root(), kScenario, {QStringLiteral("--log")}};
  ASSERT_TRUE(service.Ready());
  program.TrustAuthority(service.CaFile());
  QProcess& sim = service.Process();

  // Two rows in one second and one two seconds later, far enough ahead for
  // the start-up and the previews ten seconds before.
  const QDateTime first = QDateTime::currentDateTime().addSecs(15);
  const std::string waiting = Sj("入札待ち");
  std::string rows;
  for (const ListRow& r : std::vector<ListRow>{
           {"t b1001", {"b1001", "-", "1500", ListTimeText(first), waiting, "1"}, 0},
           {"t 1003", {"1003", "-", "3500", ListTimeText(first), waiting, "1"}, 0},
           {"t c1002", {"c1002", "-", "2500", ListTimeText(first.addSecs(2)), waiting, "1"}, 0},
       })
    AppendListLine(rows, r);
  const QString listFile = prog + QStringLiteral("/DATA/log6.csv");
  ASSERT_TRUE(WriteBytes(listFile, rows));
  // Written once the sim is up, since its port goes into the settings, and before the program
  // starts. PreviewLead=10 is the lead that the preview bounds at the end count on.
  ASSERT_TRUE(
      WriteBytes(prog + QStringLiteral("/Bidwarden.ini"),
                 QuietBidSettings(service.HttpPort(), "BidResultMail=0\r\nPreviewLead=10\r\n")));

  const auto started = program.Start();
  std::string log;
  const std::string won = Sj("入札成功");
  // The list file on disk tells when the bids are through: the wait ends once all three rows read
  // as won. The last row is due about 17 s after `first` was set up, so 40 s leaves room for slow
  // answers.
  const bool done = QTest::qWaitFor(
      [&] {
        sim.waitForReadyRead(20);
        log += sim.readAllStandardOutput().toStdString();
        int results = 0;
        // The file is parsed afresh on each pass; the size check keeps a row with fewer columns
        // from being read past its end.
        for (const ListRow& r : ParseListFile(ReadBytes(listFile)))
          results += r.SubItems.size() > 4 && r.SubItems[4] == won;
        return results == 3;
      },
      40000);
  // The program is ended and the log drained before `done` is checked, so a timeout still prints
  // everything the sim wrote.
  started->terminate();
  ASSERT_TRUE(started->waitForFinished(10000));
  log += sim.readAllStandardOutput().toStdString();
  ASSERT_TRUE(done) << log;

  struct Want {
    const char* id;
    QDateTime second;
  };
  for (const Want& w :
       {Want{"b1001", first}, Want{"1003", first}, Want{"c1002", first.addSecs(2)}}) {
    SCOPED_TRACE(w.id);
    const auto previews =
        SimLogLines(log, "/jp/show/bid_preview?ItemID=" + std::string(w.id) + "&&");
    const auto places =
        SimLogLines(log, "/jp/config/placebid?comment=&&itemStyles=&&ItemID=" + std::string(w.id) +
                             "&&");
    // Exactly one of each: a repeated request fails here, and an empty list stops the test before
    // [0] is read.
    ASSERT_EQ(previews.size(), 1u) << log;
    ASSERT_EQ(places.size(), 1u) << log;
    // Milliseconds are dropped: for a time of 12:00:15.640 the preview must come from 12:00:05 up
    // to 12:00:06, and the place-bid from 12:00:15 up to 12:00:16.
    const double second = static_cast<double>(w.second.toSecsSinceEpoch());
    EXPECT_GE(previews[0].at, second - 10);
    EXPECT_LT(previews[0].at, second - 9);
    EXPECT_GE(places[0].at, second);
    EXPECT_LT(places[0].at, second + 1);
  }
  // No token was left in the data folder.
  EXPECT_TRUE(QDir(program.Data()).entryList({QStringLiteral("bid_pre*")}).isEmpty());
}

}  // namespace
}  // namespace bw
