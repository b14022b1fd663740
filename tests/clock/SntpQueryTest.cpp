// The exchange against the stand-in's time server on loopback: real sockets,
// real waits, the event loop running throughout.
#include "engine/clock/SntpQuery.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include "OffsetBound.h"
#include "Sim.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// Offsets are held to half the round trip each exchange measured: loopback
// on a loaded machine may take milliseconds, but never hides a fault that
// way. Precision is the benchmark's to measure.

class SntpQueryTest : public ::testing::Test {
protected:
  sim::Sim service{[] {
    sim::SimOptions o;
    return o;
  }()};
  TSntpQuery query;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
  }
  std::string Port() const { return std::to_string(service.SntpPort()); }

  TSntpResult Run(const std::string& host, const std::string& port, int timeout) {
    std::optional<TSntpResult> result;
    query.Start(host, port, timeout, [&](const TSntpResult& r) { result = r; });
    // `done` is never run inside Start.
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    return result.value_or(TSntpResult{});
  }
  std::size_t Received() { return service.Sntp().Requests().size(); }
};

const std::string& BindFailed() {
  static const std::string text = Sj("受信ポート番号の指定に失敗");
  return text;
}

TEST_F(SntpQueryTest, MeasuresAKnownOffsetWithFractionsWhileThePortIsTakenByTheServer) {
  for (auto offset : {2345000us, -500000us}) {
    service.Sntp().SetOffset(offset);
    const TSntpResult r = Run("127.0.0.1", Port(), 5);
    ASSERT_TRUE(r.ok);
    // The server holds the port on loopback, so ours cannot be bound: logged
    // (it stopped nothing, so the user is not asked to read it), and the
    // exchange completes all the same.
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.logLines, std::vector<std::string>{BindFailed()});
    EXPECT_TRUE(OffsetWithinHalfRoundTrip(offset.count(), r.measure));
    EXPECT_GE(r.measure.roundTripMicros, 0);
    EXPECT_LT(r.measure.roundTripMicros, 500000);
    EXPECT_EQ(r.ignoredAnswers, 0);
  }
  // The request was the 48-byte client packet with our send time in it.
  const auto seen = service.Sntp().Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].packet.size(), 48u);
  EXPECT_EQ(seen[0].packet[0], '\x23');
  EXPECT_EQ(seen[0].packet.substr(1, 39), std::string(39, '\0'));
  EXPECT_NE(seen[0].packet.substr(40, 8), std::string(8, '\0'));
}

TEST_F(SntpQueryTest, AOneSidedDelayShowsAsHalfItsLengthAndASymmetricOneAsNothing) {
  service.Sntp().SetOffset(2345000us);
  service.Sntp().SetDelays(0us, 100000us);
  TSntpResult r = Run("127.0.0.1", Port(), 5);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(OffsetWithinHalfRoundTrip(2345000 - 50000, r.measure, 100000));

  service.Sntp().SetDelays(50000us, 50000us);
  r = Run("127.0.0.1", Port(), 5);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(OffsetWithinHalfRoundTrip(2345000, r.measure, 100000));
}

TEST_F(SntpQueryTest, AForgedOrStrayPacketIsIgnoredAndTheRealAnswerTaken) {
  service.Sntp().SetOffset(-500000us);
  for (auto spoof :
       {sim::SntpSpoof::OtherPort, sim::SntpSpoof::WrongOriginate, sim::SntpSpoof::ClientMode,
        sim::SntpSpoof::Stratum0, sim::SntpSpoof::Leap3, sim::SntpSpoof::ZeroTimes,
        sim::SntpSpoof::Version2, sim::SntpSpoof::Version5}) {
    service.Sntp().SetSpoof(spoof);
    const TSntpResult r = Run("127.0.0.1", Port(), 5);
    ASSERT_TRUE(r.ok) << static_cast<int>(spoof);
    EXPECT_EQ(r.ignoredAnswers, 1) << static_cast<int>(spoof);
    // The forged packet is a day ahead; the real one half a second behind.
    EXPECT_TRUE(OffsetWithinHalfRoundTrip(-500000, r.measure)) << static_cast<int>(spoof);
  }
  // A forged packet alone is no answer at all.
  service.Sntp().SetSpoof(sim::SntpSpoof::WrongOriginate, false);
  const TSntpResult r = Run("127.0.0.1", Port(), 1);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.messages.back(), Sj("Error: タイムアウトしました"));
}

TEST_F(SntpQueryTest, ASilentServerTimesOutWithoutHoldingUpTheEventLoop) {
  service.Sntp().SetSilent(true);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] { ++ticks; });
  ticker.start(50);
  QElapsedTimer clock;
  clock.start();
  const TSntpResult r = Run("127.0.0.1", Port(), 1);
  const qint64 waited = clock.elapsed();
  EXPECT_FALSE(r.ok);
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages.back(), Sj("Error: タイムアウトしました"));
  EXPECT_GE(waited, 950);
  EXPECT_LT(waited, 5000);
  EXPECT_GE(ticks, 10);  // the timer kept running all through the wait
  EXPECT_EQ(Received(), 1u);
}

TEST_F(SntpQueryTest, ATimeOutOfZeroSendsAndLooksOnceWithoutWaiting) {
  // A silent server, so that no answer can slip in however late this thread
  // runs; "without waiting" is shown by the outcome being decided inside
  // Start: it is delivered by the posted events alone, before any timer or
  // socket notice could have run.
  service.Sntp().SetSilent(true);
  std::optional<TSntpResult> result;
  query.Start("127.0.0.1", Port(), 0, [&](const TSntpResult& r) { result = r; });
  EXPECT_FALSE(result.has_value());
  EXPECT_FALSE(query.Running());
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->ok);
  EXPECT_EQ(result->messages.back(), Sj("Error: タイムアウトしました"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Received() == 1; }, 20000));
}

TEST_F(SntpQueryTest, BadPortsAndHostsFailBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    std::string host, port;
    const char* message;
  };
  const Case cases[] = {
      {"port not a number", "127.0.0.1", "12x", "Error: ポート番号が数字ではありません"},
      {"port empty", "127.0.0.1", "", "Error: ポート番号が数字ではありません"},
      {"port out of range", "127.0.0.1", "70000", "Error: ポート番号が数字ではありません"},
      {"host of 256 characters", std::string(256, 'a'), Port(), "Error: ホストアドレス取得失敗"},
      {"host of 100000 characters", std::string(100000, '1'), Port(),
       "Error: ホストアドレス取得失敗"},
      {"empty host", "", Port(), "Error: ホストアドレス取得失敗"},
  };
  for (const Case& c : cases) {
    const TSntpResult r = Run(c.host, c.port, 1);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.messages, std::vector<std::string>{Sj(c.message)}) << c.what;
  }
  QTest::qWait(100);
  EXPECT_EQ(Received(), 0u);
}

TEST_F(SntpQueryTest, AHostNameIsLookedUpWithoutBlocking) {
  service.Sntp().SetOffset(1000000us);
  const TSntpResult r = Run("localhost", Port(), 5);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(OffsetWithinHalfRoundTrip(1000000, r.measure));
}

TEST_F(SntpQueryTest, AStartWhileOneRunsAbandonsTheFirstWithoutItsCompletion) {
  service.Sntp().SetSilent(true);
  bool firstDone = false;
  query.Start("127.0.0.1", Port(), 5, [&](const TSntpResult&) { firstDone = true; });
  service.Sntp().SetSilent(false);
  const TSntpResult r = Run("127.0.0.1", Port(), 5);
  EXPECT_TRUE(r.ok);
  QTest::qWait(50);
  EXPECT_FALSE(firstDone);
}

}  // namespace
}  // namespace bw
