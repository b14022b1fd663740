// How close to the wall-clock second the window's tick lands, with every core
// kept busy, and whether the reservation trigger ever misses a second.
//
//   bench_tick_precision [--seconds=N] [--busy=THREADS] [benchmark flags]
//
// N defaults to 20 (run by hand with --seconds=600 for the ten-minute figure);
// THREADS defaults to the number of cores.
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/Main.h"
#include "platform/SystemOutside.h"

namespace {

int gSeconds = 20;
int gBusy = 0;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void BM_TickPrecision(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir folder;
    bw::TSystemOutside outside;
    bw::TMainForm form(outside, folder.path());

    // Per tick: how far past its second it ran (the trigger's call for the
    // tick's own second), and every second the trigger was handed.
    std::vector<double> lateMs;
    std::vector<std::int64_t> seconds;
    form.Later.FireDueReservationSeen = [&](std::string_view text) {
      const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
      const std::int64_t tickSecond = *form.Tick.LastTickSecond();
      if (text == form.Tick.ClockText())
        lateMs.push_back(static_cast<double>(nowMs - tickSecond * 1000));
      const QDateTime t = QDateTime::fromString(QString::fromLatin1(text.data(), text.size()),
                                                QStringLiteral("MM/dd HH:mm:ss"));
      seconds.push_back(QDateTime(QDate(QDate::currentDate().year(), t.date().month(),
                                        t.date().day()),
                                  t.time())
                            .toSecsSinceEpoch());
    };

    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < gBusy; ++i)
      busy.emplace_back([&stop] {
        volatile unsigned long x = 0;
        while (!stop.load(std::memory_order_relaxed)) x = x + 1;
      });

    QEventLoop loop;
    QTimer::singleShot(gSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    for (auto& t : busy) t.join();

    // Every second from the first tick's to the last must reach the trigger
    // exactly once, in order.
    std::int64_t missed = 0, repeated = 0;
    for (std::size_t i = 1; i < seconds.size(); ++i) {
      const std::int64_t gap = seconds[i] - seconds[i - 1];
      if (gap > 1) missed += gap - 1;
      if (gap < 1) ++repeated;
    }

    state.counters["ticks"] = static_cast<double>(lateMs.size());
    state.counters["late_median_ms"] = Percentile(lateMs, 0.5);
    state.counters["late_p99_ms"] = Percentile(lateMs, 0.99);
    state.counters["late_max_ms"] = Percentile(lateMs, 1.0);
    state.counters["late_min_ms"] = Percentile(lateMs, 0.0);
    state.counters["seconds_missed"] = static_cast<double>(missed);
    state.counters["seconds_repeated"] = static_cast<double>(repeated);
    state.counters["busy_threads"] = gBusy;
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
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
