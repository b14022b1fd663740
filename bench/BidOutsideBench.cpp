// Scheduled bids measured from outside, the real bidwarden beside the floor
// (bench_bid_floor): both bid in the same seconds through the same
// bidwarden-sim executable, and the sim's request log tells when each
// preview arrived. Bidwarden's reservation list holds 10,000 rows (--list),
// --rows of them due one a second; the floor sends its own preview in each
// of those seconds on a connection it opened long before.
//
//   BM_BidFromOutside/busy/delay/stages: busy 1 spins a thread on every core
//   for the whole run; delay is the sim's --connect-delay in ms; stages 1
//   bids in two stages (PreviewLead=10), so the decisive request is the
//   place-bid. Counters: the latency of each decisive request after its
//   second (ms), median, p99 and max, for Bidwarden and the floor (its
//   preview), how many went, and the seconds in which Bidwarden sent more
//   than that one request.
//
//   bench_bid_outside [--rows=N] [--list=ROWS] [benchmark flags]
#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QDir>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ground/ListFile.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"
#include "support/BenchSupport.h"
#include "support/RealProgram.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

int gRows = 200;
int gListRows = 10000;
constexpr int kOwnFirst = 100000, kFloorFirst = 200000;
// Start-up with its list, and the two ticks before a timer is armed.
constexpr int kLeadSeconds = 12;

std::string Scenario() {
  std::string auctions;
  for (int i = 0; i < gRows; ++i)
    for (int base : {kOwnFirst, kFloorFirst})
      auctions += std::string(auctions.empty() ? "" : ",\n") + R"({"id": "b)" +
                  std::to_string(base + i) + R"(", "price": 1000, "endsIn": 86400})";
  return R"({"accounts": [{"id": "e2e_user", "password": "e2e-pass"}], "browserSignedIn": "e2e_user",
"auctions": [)" +
         auctions + "]}";
}

// The demo's quiet settings, in one stage or in two (the preview ten seconds ahead).
std::string Settings(int httpPort, bool twoStages) {
  std::string ini = QuietBidSettings(httpPort, "BidResultMail=0\r\n");
  if (twoStages) {
    const std::string one = "PreviewLead=0\r\n";
    ini.replace(ini.find(one), one.size(), "PreviewLead=10\r\n");
  }
  return ini;
}

std::string ClockText(long long unixSeconds) {
  return QDateTime::fromSecsSinceEpoch(unixSeconds)
      .toString(QStringLiteral("MM/dd HH:mm:ss"))
      .toStdString();
}

// --rows due one a second from `first`, the rest of the list waiting for a
// day far off.
std::string ReservationList(long long first) {
  const std::string waiting = Sj("入札待ち");
  std::string out;
  for (int i = 0; i < gListRows; ++i) {
    const bool due = i < gRows;
    const long long at = due ? first + i : first + 40LL * 86400 + i;
    AppendListLine(out, ListRow{Sj("予約の品 ") + std::to_string(i),
                                {"b" + std::to_string(kOwnFirst + i), ClockText(at + 900),
                                 std::to_string(2000 + i), ClockText(at), waiting, "1"},
                                0});
  }
  return out;
}

void BM_BidFromOutside(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  const int delay = static_cast<int>(state.range(1));
  const bool stages = state.range(2) != 0;
  for (auto _ : state) {
    TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
    QStringList simArgs{QStringLiteral("--log")};
    if (delay > 0) simArgs << QStringLiteral("--connect-delay") << QString::number(delay);
    TRealSim service{QStringLiteral(BW_SIM), program.Root(), Scenario(), simArgs};
    if (!program.Ready() || !service.Ready() || !QDir().mkpath(program.Data())) {
      state.SkipWithError("program folder or sim not ready");
      return;
    }
    program.TrustAuthority(service.CaFile());
    // Two stages also want the early previews' ten seconds after start-up.
    const long long first = QDateTime::currentSecsSinceEpoch() + kLeadSeconds + (stages ? 10 : 0);
    if (!WriteBytes(program.Data() + QStringLiteral("/log6.csv"), ReservationList(first)) ||
        !WriteBytes(program.Ini(), Settings(service.HttpPort(), stages))) {
      state.SkipWithError("files not written");
      return;
    }
    const auto client = program.Start();
    QProcess floor;
    floor.start(QStringLiteral(BW_FLOOR),
                {QString::number(service.HttpPort()), service.CaFile(), QString::number(first),
                 QString::number(gRows), QStringLiteral("b"), QString::number(kFloorFirst)});
    QProcess& sim = service.Process();
    std::string log;
    std::optional<TBusyCores> load;
    const auto until = std::chrono::system_clock::from_time_t(first + gRows + 3);
    while (std::chrono::system_clock::now() < until) {
      if (busy && !load &&
          std::chrono::system_clock::now() > std::chrono::system_clock::from_time_t(first - 3))
        load.emplace(static_cast<int>(std::thread::hardware_concurrency()));
      sim.waitForReadyRead(50);
      log += sim.readAllStandardOutput().toStdString();
    }
    load.reset();
    floor.waitForFinished(10000);
    client->terminate();
    client->waitForFinished(10000);
    log += sim.readAllStandardOutput().toStdString();

    // By auction number, seconds since 1970: the decisive request of each
    // (Bidwarden's place-bid in two stages), and every bid request in its second.
    std::map<int, double> arrived;
    std::map<int, int> inItsSecond;
    const auto read = [&](const char* path, bool decisiveForOwn) {
      for (const TSimLogLine& l : SimLogLines(log, path)) {
        const std::size_t at = l.line.find("ItemID=b");
        if (at == std::string::npos) continue;
        const int id = std::atoi(l.line.c_str() + at + 8);
        const bool own = id >= kOwnFirst && id < kFloorFirst;
        if (own && l.at >= static_cast<double>(first + (id - kOwnFirst)) &&
            l.at < static_cast<double>(first + (id - kOwnFirst) + 1))
          ++inItsSecond[id];
        if (own ? decisiveForOwn : std::strcmp(path, "/jp/show/bid_preview") == 0)
          arrived.emplace(id, l.at);
      }
    };
    read("/jp/show/bid_preview", !stages);
    read("/jp/config/placebid", stages);
    int crowded = 0;
    for (const auto& [id, n] : inItsSecond) crowded += n > 1 ? 1 : 0;
    std::vector<double> own, floorMs;
    for (int i = 0; i < gRows; ++i) {
      if (const auto it = arrived.find(kOwnFirst + i); it != arrived.end())
        own.push_back((it->second - static_cast<double>(first + i)) * 1000.0);
      if (const auto it = arrived.find(kFloorFirst + i); it != arrived.end())
        floorMs.push_back((it->second - static_cast<double>(first + i)) * 1000.0);
    }
    state.counters["reservations"] = gRows;
    state.counters["list_rows"] = gListRows;
    state.counters["busy_threads"] = busy ? std::thread::hardware_concurrency() : 0;
    state.counters["connect_delay_ms"] = delay;
    state.counters["two_stages"] = stages ? 1 : 0;
    state.counters["bw_seconds_with_more_requests"] = crowded;
    state.counters["bw_sent"] = static_cast<double>(own.size());
    state.counters["bw_median_ms"] = SortedPercentile(own, 0.5);
    state.counters["bw_p99_ms"] = SortedPercentile(own, 0.99);
    state.counters["bw_max_ms"] = SortedPercentile(own, 1);
    state.counters["floor_sent"] = static_cast<double>(floorMs.size());
    state.counters["floor_median_ms"] = SortedPercentile(floorMs, 0.5);
    state.counters["floor_p99_ms"] = SortedPercentile(floorMs, 0.99);
    state.counters["floor_max_ms"] = SortedPercentile(floorMs, 1);
    const double floorMedian = SortedPercentile(floorMs, 0.5);
    state.counters["bw_over_floor_median"] =
        floorMedian > 0 ? SortedPercentile(own, 0.5) / floorMedian : 0;
  }
}
BENCHMARK(BM_BidFromOutside)
    ->ArgNames({"busy", "delay", "stages"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 100, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0)
      bw::gRows = std::max(1, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--list=", 7) == 0)
      bw::gListRows = std::max(1, std::atoi(argv[i] + 7));
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
