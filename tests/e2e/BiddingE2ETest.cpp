// The real bidwarden against the real bidwarden-sim: reservation rows a few
// seconds ahead in the list file fire by themselves, each once and in its
// second, and their results are in the list file the moment they arrive,
// so a kill -9 right after loses none.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "engine/transfer/Endpoints.h"
#include "ground/ListFile.h"
#include "ground/SjisText.h"
#include "support/RealProgram.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

constexpr const char* kScenario = R"({
 "accounts": [{"id": "e2e_user", "password": "e2e-pass"}],
 "browserSignedIn": "e2e_user",
 "auctions": [
  {"id": "b1001", "price": 1000, "endsIn": 3600},
  {"id": "1003", "price": 3000, "endsIn": 3600},
  {"id": "c1002", "price": 2000, "endsIn": 3600, "quantity": 3}
 ]
})";

TEST(BiddingE2E, ReservationsFireOnceInTheirSecondAndTheirResultsSurviveAKill) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const QString prog = program.Folder();
  ASSERT_TRUE(QDir().mkpath(program.Data()));

  TRealSim service{QStringLiteral(BW_SIM), program.Root(), kScenario, {QStringLiteral("--log")}};
  ASSERT_TRUE(service.Ready());
  program.TrustAuthority(service.CaFile());
  QProcess& sim = service.Process();

  // Two rows in one second, a third two seconds later with quantity 2, and
  // one long done that must not fire again.
  const QDateTime first = QDateTime::currentDateTime().addSecs(7);
  const std::string waiting = Sj("入札待ち");
  std::string rows;
  for (const ListRow& r : std::vector<ListRow>{
           {"t b1001", {"b1001", "-", "1500", ListTimeText(first), waiting, "1"}, 0},
           {"t 1003", {"1003", "-", "3500", ListTimeText(first), waiting, "1"}, 0},
           {"t c1002", {"c1002", "-", "2500", ListTimeText(first.addSecs(2)), waiting, "2"}, 0},
           {"t old", {"b1001", "-", "9999", ListTimeText(first), Sj("入札成功"), "1"}, 0},
       })
    AppendListLine(rows, r);
  ASSERT_TRUE(WriteBytes(prog + QStringLiteral("/DATA/log6.csv"), rows));
  ASSERT_TRUE(WriteBytes(prog + QStringLiteral("/Bidwarden.ini"),
                         QuietBidSettings(service.HttpPort(), "BidResultMail=0\r\n")));

  const auto started = program.Start();
  QProcess& client = *started;

  // Until every result is in the list file; then the hardest end at once.
  const QString listFile = prog + QStringLiteral("/DATA/log6.csv");
  std::string log;
  const auto results = [&] {
    std::map<std::string, std::string> state;
    for (const ListRow& r : ParseListFile(ReadBytes(listFile)))
      if (r.SubItems.size() > 4 && r.SubItems[2] != "9999") state[r.SubItems[0]] = r.SubItems[4];
    return state;
  };
  const std::string won = Sj("入札成功");
  const bool done = QTest::qWaitFor(
      [&] {
        sim.waitForReadyRead(20);
        log += sim.readAllStandardOutput().toStdString();
        const auto s = results();
        return s.size() == 3 && s.at("b1001") == won && s.at("1003") == won && s.at("c1002") == won;
      },
      30000);
  ::kill(static_cast<pid_t>(client.processId()), SIGKILL);
  ASSERT_TRUE(client.waitForFinished(5000));
  QTest::qWait(200);
  log += sim.readAllStandardOutput().toStdString();
  sim.terminate();
  sim.waitForFinished(5000);
  ASSERT_TRUE(done) << log;

  // After the kill the file is whole: four rows, the old one untouched.
  const auto stored = ParseListFile(ReadBytes(listFile));
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[3].SubItems.at(4), won);
  EXPECT_EQ(FileMode(listFile), 0600u);

  // Each auction: one preview on its group's item-page host, one place-bid
  // on its group's bid host with the token of that preview, in its second.
  struct Want {
    const char* id;
    int group;
    const char* quantity;
    QDateTime second;
  };
  for (const Want& w : {Want{"b1001", 2, "1", first}, Want{"1003", 1, "1", first},
                        Want{"c1002", 3, "2", first.addSecs(2)}}) {
    SCOPED_TRACE(w.id);
    const auto previews =
        SimLogLines(log, "/jp/show/bid_preview?ItemID=" + std::string(w.id) + "&&");
    const auto places =
        SimLogLines(log, "/jp/config/placebid?comment=&&itemStyles=&&ItemID=" + std::string(w.id) +
                             "&&");
    ASSERT_EQ(previews.size(), 1u) << log;
    ASSERT_EQ(places.size(), 1u) << log;
    EXPECT_NE(previews[0].line.find("GET https://" + HostName(THostRole::ItemPage, w.group) + "/"),
              std::string::npos)
        << previews[0].line;
    EXPECT_NE(previews[0].line.find("&&Quantity=" + std::string(w.quantity) + "&&"),
              std::string::npos);
    EXPECT_NE(places[0].line.find("GET https://" + HostName(THostRole::Bid, w.group) + "/"),
              std::string::npos)
        << places[0].line;
    EXPECT_NE(places[0].line.find("&&Quantity=1&&"), std::string::npos);
    EXPECT_NE(places[0].line.find(" -> 200 (e2e_user)"), std::string::npos);
    // The second row of a second goes once the first one's bid has ended.
    const double second = static_cast<double>(w.second.toSecsSinceEpoch());
    EXPECT_GE(previews[0].at, second);
    EXPECT_LT(previews[0].at, second + (std::string(w.id) == "1003" ? 1.5 : 1.0));
    EXPECT_GT(places[0].at, previews[0].at);
  }
  // Nothing else was bid: the old row stayed as it was.
  EXPECT_EQ(SimLogLines(log, "/jp/show/bid_preview").size(), 3u);
}

}  // namespace
}  // namespace bw
