// The quiet window's question as every start and completion of a list page,
// detail step, rating or search page asks it: the engine's own
// QuietWindowOpen (the real clock, the reservation list's index, the bid
// queue) with 10 to 100,000 reservation rows waiting, beside what a scan of
// every row per question would cost.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "engine/bidding/ReservationRules.h"
#include "ground/CivilTime.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/BenchSupport.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

const std::string& Waiting() {
  static const std::string text = Sj("入札待ち");
  return text;
}

// `count` rows waiting, a second apart from an hour ahead: the window is shut,
// as it is nearly always.
std::vector<ListRow> Reservations(int count) {
  const std::int64_t now = CivilSecondsOf(QDateTime::currentDateTime());
  std::vector<ListRow> rows;
  for (int i = 0; i < count; ++i) {
    const std::string id = "r" + std::to_string(i);
    rows.push_back({"item " + id,
                    {id, ClockTextOfSeconds(now + 7200 + i), "1500",
                     ClockTextOfSeconds(now + 3600 + i), Waiting(), "1"},
                    0});
  }
  return rows;
}

struct TFixture {
  QTemporaryDir folder;
  TBenchOutside outside;
  std::unique_ptr<test::TWindowDriver> window;
  TFixture() {
    window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->HoldTick();
  }
  TEngine& Engine() { return window->Engine(); }
};

std::unique_ptr<TFixture>& FixtureSlot() {
  static std::unique_ptr<TFixture> f;
  return f;
}

TFixture& Fixture(int rows) {
  if (!FixtureSlot()) FixtureSlot() = std::make_unique<TFixture>();
  TListModel& list = FixtureSlot()->window->List(ListIndex::Reservations);
  if (list.RowCount() != rows) {
    list.Clear();
    list.AppendRows(Reservations(rows));
  }
  return *FixtureSlot();
}

void BM_QuietWindowOpen(benchmark::State& state) {
  const TQuietWindow& quiet = Fixture(static_cast<int>(state.range(0))).Engine().Quiet();
  if (quiet.QuietWindowOpen()) state.SkipWithError("the window should be shut");
  for (auto _ : state) benchmark::DoNotOptimize(quiet.QuietWindowOpen());
}

// The same question answered by reading every row, as without the index.
void BM_ScanEveryRow(benchmark::State& state) {
  TEngine& engine = Fixture(static_cast<int>(state.range(0))).Engine();
  const TListModel& list = *engine.Lists().Model(ListIndex::Reservations);
  for (auto _ : state) {
    const QDateTime now = engine.World().Now();
    const std::int64_t nowMs = CivilMillisecondsOf(now);
    bool open = false;
    for (const ListRow& r : list.Rows()) {
      if (r.SubItems[TReservationColumn::kState] != Waiting()) continue;
      const auto t = NearestClockSeconds(r.SubItems[TReservationColumn::kTime], nowMs / 1000);
      if (t && *t >= nowMs / 1000 && *t * 1000 - nowMs <= 3000) open = true;
    }
    benchmark::DoNotOptimize(open);
  }
}

BENCHMARK(BM_QuietWindowOpen)->Arg(10)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ScanEveryRow)->Arg(10)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  return bw::RunBenchmarks(argc, argv, [] { bw::FixtureSlot().reset(); });
}
