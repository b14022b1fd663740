// Clock error after one adjustment: the real exchange (TSntpQuery) against
// the in-process stand-in's time server on loopback, whose offset is known.
// Each case runs 100 adjustments of one exchange or of the program's four
// (the shortest round trip kept) and reports |measured - true offset|, and
// how often it was beyond the bound the log shows (half the round trip).
//   bench_clock [--busy=THREADS] [--adjustments=N] [benchmark flags]
// --busy spins that many threads meanwhile (default 0: an idle machine).
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "Sim.h"
#include "engine/clock/SntpQuery.h"
#include "support/BenchSupport.h"

namespace {

int gBusy = 0;
int gAdjustments = 100;

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::lround(q * static_cast<double>(v.size() - 1)))];
}

// Arguments: the server's offset and a delay on the way back only, in
// microseconds, and the exchanges of one adjustment.
void BM_ClockErrorAfterOneAdjustment(benchmark::State& state) {
  const long long offset = state.range(0);
  const long long oneSided = state.range(1);
  const int exchanges = static_cast<int>(state.range(2));
  bw::sim::SimOptions options;
  bw::sim::Sim service(options);
  std::string error;
  if (!service.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  service.Sntp().SetOffset(std::chrono::microseconds(offset));
  service.Sntp().SetDelays(std::chrono::microseconds(0), std::chrono::microseconds(oneSided));
  const std::string port = std::to_string(service.SntpPort());

  std::optional<bw::TBusyCores> busy;
  busy.emplace(gBusy);

  std::vector<double> errorMs, roundTripMs, boundMs;
  int failed = 0, beyondBound = 0;
  for (auto _ : state) {
    bw::TSntpQuery query;
    for (int i = 0; i < gAdjustments; ++i) {
      // The event loop sleeps while the exchange waits, as the program's does.
      std::optional<bw::TSntpResult> result;
      QEventLoop loop;
      query.Start(
          "127.0.0.1", port, 5,
          [&](const bw::TSntpResult& r) {
            result = r;
            loop.quit();
          },
          exchanges);
      QTimer::singleShot(10000, &loop, &QEventLoop::quit);
      if (!result) loop.exec();
      if (!result || !result->ok) {
        ++failed;
        continue;
      }
      const long long wrong = std::llabs(result->measure.offsetMicros - offset);
      errorMs.push_back(static_cast<double>(wrong) / 1000.0);
      roundTripMs.push_back(static_cast<double>(result->measure.roundTripMicros) / 1000.0);
      boundMs.push_back(static_cast<double>(result->boundMicros) / 1000.0);
      // The stamps' microsecond rounding is all the slack the bound gets.
      beyondBound += wrong > result->boundMicros + 2;
    }
  }
  busy.reset();

  state.counters["adjustments"] = static_cast<double>(errorMs.size());
  state.counters["failed"] = failed;
  state.counters["error_median_ms"] = Percentile(errorMs, 0.5);
  state.counters["error_p95_ms"] = Percentile(errorMs, 0.95);
  state.counters["error_max_ms"] = Percentile(errorMs, 1.0);
  state.counters["round_trip_median_ms"] = Percentile(roundTripMs, 0.5);
  state.counters["bound_median_ms"] = Percentile(boundMs, 0.5);
  state.counters["bound_p95_ms"] = Percentile(boundMs, 0.95);
  state.counters["beyond_bound"] = beyondBound;
  state.counters["busy_threads"] = gBusy;
}
BENCHMARK(BM_ClockErrorAfterOneAdjustment)
    ->ArgNames({"offset_us", "one_sided_us", "exchanges"})
    ->Args({2345000, 0, 1})
    ->Args({2345000, 0, 4})
    ->Args({-500000, 0, 1})
    ->Args({-500000, 0, 4})
    ->Args({2345000, 20000, 1})
    ->Args({2345000, 20000, 4})
    ->Args({-500000, 20000, 1})
    ->Args({-500000, 20000, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--busy=", 7) == 0)
      gBusy = std::max(0, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--adjustments=", 14) == 0)
      gAdjustments = std::max(1, std::atoi(argv[i] + 14));
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
