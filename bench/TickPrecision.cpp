// How close to its aimed second the window's tick lands, with every core kept
// busy, and whether the reservation trigger is handed every second once.
//
//   bench_tick_precision [--seconds=N] [--busy=THREADS] [--stall-ms=MS] [benchmark flags]
//
// N defaults to 20 (run by hand with --seconds=600 for the ten-minute figure);
// THREADS defaults to the number of cores. MS > 0 blocks the main thread for
// that long every tenth second, to show what a late tick looks like here.
//
// Each tick is aimed at the second after the one the previous tick read (it
// re-arms itself first thing). Lateness is counted from that aimed second, so
// a tick more than a second late shows as more than 1000 ms, not as a small
// lateness on the next second. A second handed to the trigger in a tick of a
// later second is a catch-up; a second never handed is a miss.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "support/BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemOutside.h"
#include "support/WindowDriver.h"

namespace {

int gSeconds = 20;
int gBusy = 0;
int gStallMs = 0;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The second a trigger text "MM/dd HH:mm:ss" stands for, near `nearSecond`
// (the text has no year; the tick's own second is never far).
std::int64_t SecondOfText(std::string_view text, std::int64_t nearSecond) {
  const QDateTime near = QDateTime::fromSecsSinceEpoch(nearSecond);
  const QDateTime t =
      QDateTime::fromString(QString::fromLatin1(text.data(), static_cast<int>(text.size())),
                            QStringLiteral("MM/dd HH:mm:ss"));
  return QDateTime(QDate(near.date().year(), t.date().month(), t.date().day()), t.time())
      .toSecsSinceEpoch();
}

void BM_TickPrecision(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir folder;
    bw::TSystemOutside outside;
    bw::test::TWindowDriver window(outside, folder.path());
    bw::TEngine& engine = window.Engine();

    // Per tick: the second it read, when its trigger step ran, and the
    // seconds it handed over.
    struct TTick {
      std::int64_t second = 0;
      std::int64_t atMicros = 0;
      std::vector<std::int64_t> handed;
    };
    std::vector<TTick> ticks;
    engine.Reservations().TriggerSeen = [&](std::string_view text) {
      const std::int64_t at = NowMicros();
      const std::int64_t tickSecond = *engine.Tick().LastTickSecond();
      if (ticks.empty() || ticks.back().second != tickSecond) ticks.push_back({tickSecond, at, {}});
      ticks.back().handed.push_back(SecondOfText(text, tickSecond));
    };

    std::optional<bw::TBusyCores> busy;
    busy.emplace(gBusy);

    QTimer stall;
    if (gStallMs > 0) {
      QObject::connect(&stall, &QTimer::timeout, &window.Window(),
                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(gStallMs)); });
      stall.start(10000);
    }

    QEventLoop loop;
    QTimer::singleShot(gSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    busy.reset();

    // The first tick's aim is the constructor's; every later tick was aimed
    // at the second after the one its predecessor read.
    std::vector<double> lateMs;
    std::map<std::int64_t, int> timesHanded;
    std::int64_t catchUps = 0;
    double handedLateMaxMs = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const TTick& t = ticks[i];
      if (i > 0) {
        const std::int64_t aimed = ticks[i - 1].second + 1;
        lateMs.push_back(static_cast<double>(t.atMicros - aimed * 1000000) / 1000.0);
      }
      for (std::int64_t s : t.handed) {
        ++timesHanded[s];
        if (s < t.second) ++catchUps;
        handedLateMaxMs =
            std::max(handedLateMaxMs, static_cast<double>(t.atMicros - s * 1000000) / 1000.0);
      }
    }
    std::int64_t missed = 0, repeated = 0;
    if (!ticks.empty())
      for (std::int64_t s = ticks.front().second; s <= ticks.back().second; ++s) {
        const auto it = timesHanded.find(s);
        if (it == timesHanded.end())
          ++missed;
        else
          repeated += it->second - 1;
      }

    state.counters["ticks"] = static_cast<double>(ticks.size());
    state.counters["late_median_ms"] = Percentile(lateMs, 0.5);
    state.counters["late_p99_ms"] = Percentile(lateMs, 0.99);
    state.counters["late_max_ms"] = Percentile(lateMs, 1.0);
    state.counters["late_min_ms"] = Percentile(lateMs, 0.0);
    state.counters["catch_ups"] = static_cast<double>(catchUps);
    state.counters["handed_late_max_ms"] = handedLateMaxMs;
    state.counters["seconds_missed"] = static_cast<double>(missed);
    state.counters["seconds_repeated"] = static_cast<double>(repeated);
    state.counters["busy_threads"] = gBusy;
    state.counters["stall_ms"] = gStallMs;
  }
}
BENCHMARK(BM_TickPrecision)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  gBusy = static_cast<int>(std::thread::hardware_concurrency());
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0)
      gSeconds = std::max(1, std::atoi(argv[i] + 10));
    else if (std::strncmp(argv[i], "--busy=", 7) == 0)
      gBusy = std::max(0, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--stall-ms=", 11) == 0)
      gStallMs = std::max(0, std::atoi(argv[i] + 11));
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
