// A full refresh as the window runs it, against the in-process sim: five
// lists of 100 rows, then the detail walks over the watch and bidding lists,
// driven by the real one-second tick; with CacheUse off and on. Then the
// window idle between refreshes (CPU of the client's threads, the sim's left
// out) and with 1,000 rows in every list (RSS).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "support/BenchSupport.h"

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Sim.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 100;

void FillService(sim::Sim& service) {
  service.AddAccount("bench", "pw");
  service.SignInBrowser("bench");
  service.Model().With([](sim::WorldData& w) { w.statusPageSize = 50; });
  const auto now = service.Clock().Now();
  std::vector<std::string> watched;
  // 100 per list: watched, bid on, selling, won, closed.
  for (int list = 0; list < 5; ++list)
    for (int i = 0; i < kRows; ++i) {
      sim::Auction a;
      a.id = "a" + std::to_string(list * 1000 + i);
      a.title = "bench item " + a.id;
      a.seller = list == 2 || list == 4 ? "bench" : "seller" + std::to_string(i % 9);
      a.price = a.startPrice = 1000 + i;
      a.start = now - 48h;
      a.end = list >= 3 ? now - 1h : now + std::chrono::minutes(60 + i);
      if (list == 1 || list == 3 || list == 4) {
        const std::string bidder = list == 4 ? "other" : "bench";
        a.bidder = bidder;
        a.bids = 1;
        a.history.push_back({bidder, a.price, now - 30h});
      }
      if (list == 0) watched.push_back(a.id);
      service.PutAuction(a);
    }
  service.Watch("bench", watched);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of each live thread of the in-process sim (named "sim-…"),
// by thread ID, from the scheduler's nanosecond count.
std::map<std::string, double> SimThreadCpu() {
  std::map<std::string, double> cpu;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("sim-", 0) != 0) continue;
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0;
    if (schedstat >> ns) cpu[task.path().filename().string()] = ns / 1e9;
  }
  return cpu;
}

// CPU seconds of the process less its sim threads, so that the figure is
// the client's alone. A sim thread that ended within the span would count as
// the client's; the idle window below ends none.
struct TClientCpu {
  double process = CpuSeconds();
  std::map<std::string, double> sim = SimThreadCpu();

  double SimSecondsSince() const {
    double spent = 0;
    for (const auto& [tid, seconds] : SimThreadCpu()) {
      const auto before = sim.find(tid);
      spent += seconds - (before == sim.end() ? 0.0 : before->second);
    }
    return spent;
  }
};

// One refresh of everything, twice: the second is measured (with CacheUse on
// it may take the item pages the first one saved).
void BM_FullRefresh(benchmark::State& state) {
  const bool cacheUse = state.range(0) != 0;
  for (auto _ : state) {
    sim::Sim service;
    if (!service.Start()) {
      state.SkipWithError("sim did not start");
      return;
    }
    FillService(service);
    QTemporaryDir folder;
    TBenchOutside outside;
    test::TWindowDriver window(outside, folder.path());
    TAppSettings& settings = window.Settings();
    settings.ConnectCheck = false;
    settings.Alive = true;
    settings.Name = "127.0.0.1";
    settings.Port = service.HttpPort();
    settings.CacheUse = cacheUse;
    settings.BiddingCountDown = false;
    window.Session().LoginID = "bench";
    auto& stop = window.Find<QToolButton>("btnStop");
    const auto refreshAll = [&] {
      if (!window.Click("btnRefresh")) return -1.0;
      const auto start = std::chrono::steady_clock::now();
      const bool idle = QTest::qWaitFor([&] { return !stop.isEnabled(); }, 120000);
      const double s =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return idle ? s : -1.0;
    };
    state.PauseTiming();
    refreshAll();
    const std::size_t before = service.Requests().size();
    state.ResumeTiming();
    const double seconds = refreshAll();
    state.PauseTiming();
    const auto all = service.Requests();
    std::size_t items = 0;
    for (std::size_t i = before; i < all.size(); ++i)
      items += all[i].path.rfind("/jp/auction/", 0) == 0;
    state.counters["wall_s"] = seconds;
    state.counters["requests"] = static_cast<double>(all.size() - before);
    state.counters["item_requests"] = static_cast<double>(items);
    state.counters["watch_rows"] = window.List(0).RowCount();
    state.counters["bidding_rows"] = window.List(1).RowCount();

    // Idle between refreshes: the tick alone, for ten seconds, the event
    // loop sleeping between ticks. The sim's threads are left out.
    const TClientCpu cpu0;
    const auto idle0 = std::chrono::steady_clock::now();
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    idle.exec();
    const double idleWall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - idle0).count();
    const double simSeconds = cpu0.SimSecondsSince();
    const double processSeconds = CpuSeconds() - cpu0.process;
    state.counters["idle_cpu_percent"] = 100.0 * (processSeconds - simSeconds) / idleWall;
    state.counters["idle_sim_cpu_percent"] = 100.0 * simSeconds / idleWall;
    service.Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullRefresh)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Resident memory of the running window with 1,000 rows in each of the
// eight lists (no sim in this process).
void BM_MemoryWith1000RowsPerList(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir folder;
    TBenchOutside outside;
    const double base = ResidentMB();
    test::TWindowDriver window(outside, folder.path());
    window.Window().show();
    static const std::string title =
        Sj("【美品】ロレックス デイトジャスト 腕時計 メンズ 箱・保証書付き");
    static const std::string yen = Sj(" 円");
    for (int list = 0; list < 8; ++list) {
      std::vector<ListRow> rows;
      for (int i = 0; i < 1000; ++i)
        rows.push_back(
            {title + " " + std::to_string(i),
             {"x" + std::to_string(100000000 + list * 10000 + i), std::to_string(1000 + i) + yen,
              "bidder_" + std::to_string(i % 97), "-", "12/24 21:30:00"},
             0});
      if (list == 6)
        for (ListRow& r : rows) r.SubItems.push_back(Sj("入札待ち"));
      window.List(list).AppendRows(std::move(rows));
    }
    QTest::qWait(500);
    state.counters["rss_mb"] = ResidentMB();
    state.counters["rss_before_window_mb"] = base;
  }
}
BENCHMARK(BM_MemoryWith1000RowsPerList)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
