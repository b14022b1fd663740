// The real binary without the right to set the clock, against the real
// bidwarden-sim whose time server runs ten minutes and 0.345 s ahead of the PC.
// The set fails, the program keeps the offset, and its cache rule goes by
// the corrected clock: an auction that has ended by the service's time is
// fetched again although its page is saved; with the PC's time it is not.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>
#include <unistd.h>
#include <csignal>

#include "engine/readers/EucText.h"
#include "engine/readers/ItemPage.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListFile.h"
#include "support/RealProgram.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

// Real minus monotonic time: moves only when someone sets the clock.
double ClockStep() {
  timespec r{}, m{};
  clock_gettime(CLOCK_REALTIME, &r);
  clock_gettime(CLOCK_MONOTONIC, &m);
  return static_cast<double>(r.tv_sec - m.tv_sec) +
         static_cast<double>(r.tv_nsec - m.tv_nsec) / 1e9;
}

class ClockE2E : public ::testing::Test {
protected:
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  std::unique_ptr<TRealSim> service;
  std::string simLog;
  QString prog, httpPort, sntpPort;

  void SetUp() override {
    ASSERT_TRUE(program.Ready());
    prog = program.Folder();
    ASSERT_TRUE(QDir().mkpath(program.Data()));
    service = std::make_unique<TRealSim>(QStringLiteral(BW_SIM), program.Root(),
                                         R"({"sntpOffsetSeconds": 600.345,
                                             "auctions": [{"id": "x1", "price": 1000, "endsIn": 300}]})",
                                         QStringList{QStringLiteral("--log")});
    ASSERT_TRUE(service->Ready());
    program.TrustAuthority(service->CaFile());
    httpPort = QString::number(service->HttpPort());
    sntpPort = QString::number(service->SntpPort());

    // The auction's page, saved as an earlier run would have.
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sf"), QStringLiteral("-x"),
                QStringLiteral("http://127.0.0.1:") + httpPort, QStringLiteral("--cacert"),
                service->CaFile(), QString::fromStdString(ItemPageUrl("x1")), QStringLiteral("-o"),
                prog + QStringLiteral("/DATA/x1.html")});
    ASSERT_TRUE(curl.waitForFinished(10000));
    ASSERT_EQ(curl.exitCode(), 0);
    // The row with the end time its page gives, as a detail walk leaves it.
    const ItemPageResult page =
        ParseItemPage(ConvertEucPage(ReadBytes(prog + QStringLiteral("/DATA/x1.html"))));
    ASSERT_TRUE(page.endTimeRead);
    const std::string endTime = page.detail.Rows[TItemDetail::kEndTime];
    ASSERT_FALSE(endTime.empty());
    ASSERT_TRUE(WriteBytes(prog + QStringLiteral("/DATA/log0.csv"),
                           FormatListLine(ListRow{"item", {"x1", "1000", "-", "0", endTime}, 0})));
  }

  // Runs the program for one detail walk of the watch list (3 s after the
  // start; item pages need a signed-in ID) and says whether it asked the
  // service for the item page.
  bool RunAndFetched(bool autoAdjust) {
    SCOPED_TRACE(autoAdjust ? "adjusting" : "not adjusting");
    EXPECT_TRUE(WriteBytes(
        prog + QStringLiteral("/Bidwarden.ini"),
        "[Proxy]\r\nName=127.0.0.1\r\nPort=" + httpPort.toStdString() +
            "\r\nAlive=1\r\n[Option]\r\nConnectCheck=0\r\nAutoAdjust=" + (autoAdjust ? "1" : "0") +
            "\r\nHostName=127.0.0.1\r\nHostPort=" + sntpPort.toStdString() +
            "\r\nSNTPTimeOut=3\r\nCacheUse=1\r\nWatchInitTime=0\r\nBiddingInitTime=0\r\n"
            "WatchDetailInitTime=3\r\nBiddingCountDown=0\r\nBiddingPrice1=0\r\n"
            "BiddingPrice2=0\r\n[Regist]\r\nID=e2e_user\r\n"));
    const auto started = program.Start();
    QProcess& client = *started;
    QProcess& sim = service->Process();
    // What the sim logged before (the saved page's own fetch) is not this run's.
    sim.waitForReadyRead(100);
    sim.readAllStandardOutput();
    simLog.clear();
    const auto fetched = [&] { return simLog.find("/jp/auction/x1") != std::string::npos; };
    // The walk comes 3 s in; the rest is room for a loaded machine.
    (void)QTest::qWaitFor(
        [&] {
          sim.waitForReadyRead(50);
          simLog += sim.readAllStandardOutput().toStdString();
          return fetched();
        },
        10000);
    kill(static_cast<pid_t>(client.processId()), SIGTERM);
    EXPECT_TRUE(client.waitForFinished(15000));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    simLog += sim.readAllStandardOutput().toStdString();
    return fetched();
  }
};

TEST_F(ClockE2E, WithoutTheRightToSetTheClockTheProgramRunsByTheMeasuredOffset) {
  const double stepBefore = ClockStep();
  // By the service's clock the auction ended five minutes ago: no cache.
  EXPECT_TRUE(RunAndFetched(true)) << simLog;
  // The set failed, and nothing else moved the PC clock either.
  EXPECT_NEAR(ClockStep(), stepBefore, 0.5);
  // By the PC's clock it runs for five minutes yet: the saved page is used.
  EXPECT_FALSE(RunAndFetched(false)) << simLog;
}

}  // namespace
}  // namespace bw
