// A search of 20 result pages as the window runs it, against the in-process
// sim: from the search command to the end of the busy state, every page read
// into the search list. Wall time, requests and the time per page.
#include <benchmark/benchmark.h>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <chrono>

#include "Sim.h"
#include "ground/ListModel.h"
#include "support/BenchSupport.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr int kPageSize = 50;
constexpr int kPages = 20;

// The event loop as the program runs it (asleep until something arrives),
// left when the busy state ends; a light timer only looks for that end.
bool RunUntilIdle(test::TWindowDriver& window) {
  auto& stop = window.Find<QToolButton>("btnStop");
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (!stop.isEnabled()) loop.exit(0);
  });
  QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
  look.start(2);
  return loop.exec() == 0;
}

void BM_SearchTwentyPages(benchmark::State& state) {
  sim::Sim service;
  if (!service.Start()) {
    state.SkipWithError("sim did not start");
    return;
  }
  service.Model().With([](sim::WorldData& w) { w.searchPageSize = kPageSize; });
  const auto now = service.Clock().Now();
  for (int i = 0; i < kPageSize * kPages; ++i) {
    sim::Auction a;
    a.id = "s" + std::to_string(10000 + i);
    a.title = "bench guitar " + std::to_string(i);
    a.seller = "seller";
    a.price = a.startPrice = 1000 + i;
    a.start = now - 24h;
    a.end = now + 48h + std::chrono::minutes(i);
    a.isNew = i % 7 == 0;
    service.PutAuction(a);
  }
  QTemporaryDir folder;
  TBenchOutside outside;
  test::TWindowDriver window(outside, folder.path());
  window.HoldTick();
  TAppSettings& settings = window.Settings();
  settings.ConnectCheck = false;
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = service.HttpPort();
  window.SetText("Find", QStringLiteral("guitar"));
  std::size_t requests = 0;
  double seconds = 0;
  for (auto _ : state) {
    const std::size_t before = service.Requests().size();
    const auto start = std::chrono::steady_clock::now();
    if (!window.Click("btnFind")) state.SkipWithError("search disabled");
    if (!RunUntilIdle(window)) state.SkipWithError("search hung");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    requests = service.Requests().size() - before;
  }
  if (window.List(5).RowCount() != kPageSize * kPages) state.SkipWithError("rows missing");
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["rows"] = window.List(5).RowCount();
  state.counters["ms_per_page"] =
      seconds * 1000.0 / static_cast<double>(state.iterations()) / kPages;
  service.Stop();
}

BENCHMARK(BM_SearchTwentyPages)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
