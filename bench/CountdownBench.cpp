// What the next bid's countdown and the rehearsal's look for due rows add to
// each tick, with 10 to 100,000 reservations waiting (a second apart, from an
// hour ahead, so nothing is due for rehearsal): the engine's own Tick calls,
// beside what a scan of every row for the next waiting second would cost.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/bidding/ReservationRules.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "support/BenchSupport.h"
#include "support/FakeFace.h"

namespace bw {
namespace {

const std::string& Waiting() {
  static const std::string text = Sj("入札待ち");
  return text;
}

struct TFixture {
  QTemporaryDir folder;
  TBenchOutside outside;
  test::TFakeFace face;
  std::unique_ptr<TEngine> engine;
  int rows = -1;
  TFixture() {
    engine = std::make_unique<TEngine>(outside, BesideProgramFolder(folder.path()), face);
    TSettingsData window;
    engine->ReadSettings(window);
    engine->Run().Settings().ConnectCheck = false;
  }
  void Rows(int count) {
    if (rows == count) return;
    rows = count;
    const std::int64_t now = CivilSecondsOf(QDateTime::currentDateTime());
    std::vector<ListRow> list;
    for (int i = 0; i < count; ++i) {
      const std::string id = "r" + std::to_string(i);
      list.push_back({"item " + id,
                      {id, ClockTextOfSeconds(now + 7200 + i), "1500",
                       ClockTextOfSeconds(now + 3600 + i), Waiting(), "1"},
                      0});
    }
    TListModel& model = *engine->Lists().Model(ListIndex::Reservations);
    model.Clear();
    model.AppendRows(std::move(list));
    engine->KeepAwake().Start();  // follows the list from here on
  }
};

TFixture& Fixture(int rows) {
  static std::unique_ptr<TFixture> f = std::make_unique<TFixture>();
  f->Rows(rows);
  return *f;
}

// A new second each call, as each tick brings: the text changes every time.
void BM_CountdownTick(benchmark::State& state) {
  TFixture& f = Fixture(static_cast<int>(state.range(0)));
  const QDateTime start = QDateTime::currentDateTime();
  int second = 0;
  for (auto _ : state) f.engine->Countdown().Tick(start.addSecs(second++ % 3000));
  if (f.engine->Countdown().Text().empty()) state.SkipWithError("no countdown shown");
}

void BM_RehearsalTick(benchmark::State& state) {
  TFixture& f = Fixture(static_cast<int>(state.range(0)));
  f.engine->Run().Settings().RehearsalMin = 3;
  const QDateTime now = QDateTime::currentDateTime();
  for (auto _ : state) f.engine->Rehearsal().Tick(now);
  if (f.engine->Rehearsal().Running()) state.SkipWithError("a rehearsal started");
}

// The next waiting second found by reading every row, as without the index.
void BM_ScanEveryRowForTheNext(benchmark::State& state) {
  TFixture& f = Fixture(static_cast<int>(state.range(0)));
  const TListModel& model = *f.engine->Lists().Model(ListIndex::Reservations);
  const std::int64_t now = CivilSecondsOf(QDateTime::currentDateTime());
  for (auto _ : state) {
    std::optional<std::int64_t> next;
    for (const ListRow& r : model.Rows()) {
      if (r.SubItems[TReservationColumn::kState] != Waiting()) continue;
      const auto t = NearestClockSeconds(r.SubItems[TReservationColumn::kTime], now);
      if (t && *t > now && (!next || *t < *next)) next = t;
    }
    benchmark::DoNotOptimize(next);
  }
}

BENCHMARK(BM_CountdownTick)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RehearsalTick)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanEveryRowForTheNext)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
