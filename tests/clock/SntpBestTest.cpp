// Several exchanges in one query against the stand-in's time server on
// loopback: each answer delayed, dropped or preceded by a forgery as the
// case plans it. A one-sided delay of d shows as d/2 in an exchange's offset,
// so the offset kept tells which exchange won.
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "OffsetBound.h"
#include "Sim.h"
#include "engine/clock/SntpFilter.h"
#include "engine/clock/SntpQuery.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kAhead = 2345000;

class SntpBest : public ::testing::Test {
protected:
  sim::Sim service;
  TSntpQuery query;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    service.Sntp().SetOffset(std::chrono::microseconds(kAhead));
  }
  std::string Port() const { return std::to_string(service.SntpPort()); }
  std::size_t Received() { return service.Sntp().Requests().size(); }

  TSntpResult Run(int timeout, std::function<bool()> hold = {}) {
    std::optional<TSntpResult> result;
    query.Start(
        "127.0.0.1", Port(), timeout, [&](const TSntpResult& r) { result = r; }, kSntpExchanges,
        std::move(hold));
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    return result.value_or(TSntpResult{});
  }
  // Every message but the notice that the server's own port was taken.
  static std::vector<std::string> Told(const TSntpResult& r) {
    std::vector<std::string> told;
    for (const std::string& m : r.messages)
      if (m != Sj("受信ポート番号の指定に失敗")) told.push_back(m);
    return told;
  }
};

sim::SntpAnswerStep After(std::chrono::milliseconds d) { return {d, false}; }
const sim::SntpAnswerStep kDropped{0us, true};

TEST_F(SntpBest, TheShortestRoundTripIsKeptWhereverItComes) {
  struct Case {
    const char* what;
    std::vector<sim::SntpAnswerStep> plan;
    std::chrono::milliseconds winner, runnerUp;
  };
  const Case cases[] = {
      {"second of four", {After(80ms), After(20ms), After(60ms), After(70ms)}, 20ms, 60ms},
      {"last of four", {After(60ms), After(50ms), After(40ms), After(10ms)}, 10ms, 40ms},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.Sntp().PlanAnswers(c.plan);
    const TSntpResult r = Run(5);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.exchanges, 4);
    EXPECT_TRUE(Told(r).empty());
    const std::int64_t d = std::chrono::microseconds(c.winner).count();
    const TSntpMeasure& m = r.measure;
    EXPECT_TRUE(OffsetWithinHalfRoundTrip(kAhead - d / 2, m, d));
    EXPECT_LT(m.roundTripMicros, std::chrono::microseconds(c.runnerUp).count());
    EXPECT_EQ(r.boundMicros, (m.roundTripMicros + 1) / 2);
    // The server's requests all came, and the next case's plan is its own.
    sent += 4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Received() == sent; }, 5000));
  }
}

TEST_F(SntpBest, LostAndForgedAnswersDoNotSinkTheOtherExchanges) {
  // A forged packet before every real answer; the first and last answers lost.
  service.Sntp().SetSpoof(sim::SntpSpoof::WrongOriginate);
  service.Sntp().PlanAnswers({kDropped, After(30ms), After(0ms), kDropped});
  QElapsedTimer clock;
  clock.start();
  const TSntpResult r = Run(5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.exchanges, 4);
  ASSERT_EQ(r.answered.size(), 2u);
  EXPECT_EQ(r.ignoredAnswers, 2);
  EXPECT_TRUE(Told(r).empty());
  EXPECT_TRUE(OffsetWithinHalfRoundTrip(kAhead, r.measure));
  EXPECT_LT(r.measure.roundTripMicros, 30000);
  // The log says some failed, for whoever wonders why fewer answered.
  // (Beside the line of the port the server holds on loopback.)
  std::vector<std::string> failed;
  for (const std::string& line : r.logLines)
    if (line != Sj("受信ポート番号の指定に失敗")) failed.push_back(line);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].find(Sj("タイムアウトしました")), std::string::npos);
  // A lost last answer is not waited for beyond what could still win: the
  // first lost one cost its second, the time-out of five was not used up.
  EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(SntpBest, TheTimeOutBoundsAllTheExchangesTogether) {
  service.Sntp().SetSilent(true);
  struct Case {
    int timeout;
    std::size_t requests;
    qint64 atLeastMs;
  };
  // One second's wait for each request while none answered; the one that
  // meets the time-out is the last. Zero: one request, one look.
  const Case cases[] = {{2, 2, 1950}, {0, 1, 0}};
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout);
    QElapsedTimer clock;
    clock.start();
    const TSntpResult r = Run(c.timeout);
    const qint64 waited = clock.elapsed();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Told(r), std::vector<std::string>{Sj("Error: タイムアウトしました")});
    EXPECT_EQ(r.exchanges, static_cast<int>(c.requests));
    EXPECT_GE(waited, c.atLeastMs);
    EXPECT_LT(waited, c.timeout * 1000 + 1500);
    sent += c.requests;
    QTest::qWait(200);
    EXPECT_EQ(Received(), sent);
  }
}

TEST_F(SntpBest, AHoldStopsTheQueryBeforeItsNextRequest) {
  struct Case {
    int heldAt;  // the request the hold stops
    int sent;
  };
  std::size_t received = 0;
  for (const Case c : {Case{2, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.heldAt);
    int asked = 0;
    const TSntpResult r = Run(5, [&] { return asked++ == c.heldAt; });
    EXPECT_TRUE(r.held);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.exchanges, c.sent);
    EXPECT_TRUE(Told(r).empty());
    received += static_cast<std::size_t>(c.sent);
    QTest::qWait(100);
    EXPECT_EQ(Received(), received);
  }
}

}  // namespace
}  // namespace bw
