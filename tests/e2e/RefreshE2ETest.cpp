// The real bidwarden against the real bidwarden-sim: start-up refreshes of all
// five lists and the detail walks, then SIGTERM; the list files and the sim's
// request log tell what happened.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/RealProgram.h"
#include "support/TestFiles.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "engine/transfer/Endpoints.h"
#include "ground/ListFile.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// Watched: one auction per server group; bid on, selling, won and closed.
constexpr const char* kScenario = R"({
 "accounts": [{"id": "e2e_user", "password": "e2e-pass"}],
 "browserSignedIn": "e2e_user",
 "statusPageSize": 2,
 "auctions": [
  {"id": "b1001", "price": 1000, "endsIn": 3600, "watchedBy": ["e2e_user"]},
  {"id": "c1002", "price": 2000, "endsIn": 7200, "watchedBy": ["e2e_user"]},
  {"id": "1003", "price": 3000, "endsIn": 5400, "watchedBy": ["e2e_user"]},
  {"id": "d1004", "price": 4000, "endsIn": 1800, "bidders": ["other", "e2e_user"]},
  {"id": "1005", "price": 5000, "endsIn": 9000, "seller": "e2e_user"},
  {"id": "1006", "price": 6000, "endsIn": -600, "bidders": ["e2e_user"]},
  {"id": "1007", "price": 7000, "endsIn": -900, "seller": "e2e_user", "bidders": ["other"]}
 ]
})";

TEST(RefreshE2E, StartUpRefreshesFillTheListFilesFromTheSim) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const QString prog = program.Folder();

  // The sim, on free ports, logging every request to its standard output.
  TRealSim service{QStringLiteral(BW_SIM), program.Root(), kScenario, {QStringLiteral("--log")}};
  ASSERT_TRUE(service.Ready());
  program.TrustAuthority(service.CaFile());
  QProcess& sim = service.Process();

  // Every start-up refresh on, the detail walks a few seconds in, nothing
  // that would open a browser.
  ASSERT_TRUE(
      WriteBytes(prog + QStringLiteral("/Bidwarden.ini"),
                 "[Proxy]\r\nName=127.0.0.1\r\nPort=" + std::to_string(service.HttpPort()) +
                     "\r\nAlive=1\r\n"
                     "[Option]\r\nConnectCheck=0\r\nStartUp1=1\r\nStartUp2=1\r\nStartUp3=1\r\n"
                     "StartUp4=1\r\nStartUp5=1\r\nWatchInitTime=0\r\nBiddingInitTime=0\r\n"
                     "WatchDetailInitTime=7\r\nBiddingDetailInitTime=7\r\nBiddingCountDown=0\r\n"
                     "BiddingPrice1=0\r\nBiddingPrice2=0\r\n"
                     "[Regist]\r\nID=e2e_user\r\n"));

  const auto started = program.Start();
  QProcess& client = *started;

  // Until the walk is over: it fetches one page at a time, so an item page
  // asked for after the first request of each row's means every row's page
  // has been read into its row (the next walk, a few seconds on, is that
  // request).
  std::string log;
  const auto walkOver = [&] {
    std::size_t last = 0;
    for (const char* id : {"b1001", "c1002", "1003", "d1004"}) {
      const std::size_t at = log.find("/jp/auction/" + std::string(id) + " ->");
      if (at == std::string::npos) return false;
      last = std::max(last, at);
    }
    const std::size_t lineEnd = log.find('\n', last);
    return lineEnd != std::string::npos && log.find("/jp/auction/", lineEnd) != std::string::npos;
  };
  const bool walked = QTest::qWaitFor(
      [&] {
        sim.waitForReadyRead(50);
        log += sim.readAllStandardOutput().toStdString();
        return walkOver();
      },
      60000);
  kill(static_cast<pid_t>(client.processId()), SIGTERM);
  ASSERT_TRUE(client.waitForFinished(15000));
  EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
  log += sim.readAllStandardOutput().toStdString();
  sim.terminate();
  sim.waitForFinished(5000);
  ASSERT_TRUE(walked) << log;

  // The list files: every auction in its list, watch and bidding rows with
  // the end time of their item page.
  const QString data = prog + QStringLiteral("/DATA");
  const auto ids = [&](int list) {
    std::map<std::string, ListRow> rows;
    for (ListRow& r : ParseListFile(ReadBytes(data + QStringLiteral("/log%1.csv").arg(list))))
      rows[r.SubItems.at(0)] = r;
    return rows;
  };
  const QRegularExpression endTime(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d:00$"));
  const auto watch = ids(0);
  ASSERT_EQ(watch.size(), 3u) << log;
  for (const char* id : {"b1001", "c1002", "1003"}) {
    ASSERT_TRUE(watch.count(id)) << id;
    EXPECT_TRUE(endTime.match(QString::fromLatin1(watch.at(id).SubItems.at(4))).hasMatch())
        << id << " " << watch.at(id).SubItems.at(4);
  }
  const auto bidding = ids(1);
  ASSERT_EQ(bidding.size(), 1u);
  EXPECT_TRUE(endTime.match(QString::fromLatin1(bidding.at("d1004").SubItems.at(4))).hasMatch());
  EXPECT_EQ(ids(2).count("1005"), 1u);
  EXPECT_EQ(ids(3).count("1006"), 1u);
  EXPECT_EQ(ids(4).count("1007"), 1u);

  // The sim's log: the status pages on the user host, the watch list in two
  // pages, the item pages on the host of their server group, all taken as
  // the signed-in user.
  const std::string user = "https://" + HostName(THostRole::User);
  for (const char* q : {"select=watchlist&&watchclosed=0", "select=bidding", "select=selling",
                        "select=won", "select=closed"})
    EXPECT_NE(log.find("GET " + user + "/jp/show/mystatus?" + std::string(q) +
                       " -> 200 (e2e_user)"),
              std::string::npos)
        << q << "\n"
        << log;
  EXPECT_NE(log.find("apg=2"), std::string::npos) << log;  // the second watch-list page
  const std::vector<std::pair<const char*, int>> groups{{"b1001", 2},
                                                        {"c1002", 3},
                                                        {"1003", 1},
                                                        {"d1004", 4}};
  for (const auto& [id, group] : groups)
    EXPECT_NE(log.find("GET https://" + HostName(THostRole::ItemPage, group) + "/jp/auction/" + id +
                       " -> 200 (e2e_user)"),
              std::string::npos)
        << id << "\n"
        << log;
  // Won and closed auctions have no detail walk.
  EXPECT_EQ(log.find("/jp/auction/1006"), std::string::npos);
}

}  // namespace
}  // namespace bw
