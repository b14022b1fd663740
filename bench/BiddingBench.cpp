// Scheduled bids as the window fires them, with the real one-second tick and
// the in-process sim:
// - fire latency: from the wall-clock second of a reservation to its bid
//   preview arriving at the sim, and from the preview to the place-bid
//   request, over --rows reservations (one a second), idle or beside
//   --busy spinning threads; the list holds 10,000 rows, so every fire also
//   writes a list file of 10,000 rows in the tick before the next one;
// - the trigger step of one tick over 10,000 rows (no row due: the usual tick);
// - the list-file write of 10,000 reservation rows that follows every change.
//
// The place-bid step runs from the sim's preview answer (made and about to
// go) to the place-bid request's arrival; the time the sim took to make the
// answer is its own, and is reported beside it.
//
// --busy-elsewhere runs the spinning threads in another program of a session
// of its own instead: every core busy with other work, as a build beside the
// desktop is.
//
//   bench_bidding [--rows=N] [--list=ROWS] [--busy=THREADS] [--busy-elsewhere=THREADS] [benchmark
//   flags]
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "support/BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Sim.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

int gRows = 200;
int gBusy = 0;
int gBusyElsewhere = 0;
int kListRows = 10000;  // --list=N

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

std::string ClockText(const QDateTime& t) {
  return t.toString(QStringLiteral("MM/dd HH:mm:ss")).toStdString();
}

// `due` rows at consecutive seconds from `first`, then rows waiting for a
// day far off, up to kListRows.
void FillReservations(TListModel& list, const QDateTime& first, int due) {
  const std::string waiting = Sj("入札待ち");
  std::vector<ListRow> rows;
  for (int i = 0; i < kListRows; ++i) {
    const bool isDue = i < due;
    const QDateTime at = isDue ? first.addSecs(i) : first.addDays(40).addSecs(i);
    rows.push_back({Sj("【新品】予約の品 ") + std::to_string(i),
                    {"b" + std::to_string(100000 + i), ClockText(at.addSecs(900)),
                     std::to_string(2000 + i), ClockText(at), waiting, "1"},
                    0});
  }
  list.AppendRows(std::move(rows));
}

struct TForm {
  QTemporaryDir folder;
  TBenchOutside outside;
  std::unique_ptr<test::TWindowDriver> window;
  explicit TForm(std::uint16_t proxyPort) {
    window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    TAppSettings& s = window->Settings();
    s.ConnectCheck = false;
    s.Alive = true;
    s.Name = "127.0.0.1";
    s.Port = proxyPort;  // a loopback port nobody listens on when no sim runs
    s.BiddingOK = false;
    s.BidResultMail = false;
    window->Session().LoginID = "bench";
    window->Session().Password = "pw";
  }
  TListModel& Reservations() { return window->List(ListIndex::Reservations); }
  TEngine& Engine() { return window->Engine(); }
};

void BM_FireLatency(benchmark::State& state) {
  for (auto _ : state) {
    sim::Sim service;
    std::string error;
    if (!service.Start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    service.AddAccount("bench", "pw");
    service.SignInBrowser("bench");
    for (int i = 0; i < gRows; ++i) {
      sim::Auction a;
      a.id = "b" + std::to_string(100000 + i);
      a.title = "item";
      a.seller = "seller";
      a.price = a.startPrice = 1000;
      a.start = service.Clock().Now() - 24h;
      a.end = service.Clock().Now() + 24h;
      service.PutAuction(a);
    }
    TForm f(service.HttpPort());
    const QDateTime first = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3);
    FillReservations(f.Reservations(), first, gRows);
    // When the tick reached the trigger, past its second.
    std::vector<double> triggerMs;
    f.Engine().Reservations().TriggerSeen = [&](std::string_view) {
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      triggerMs.push_back(static_cast<double>(us % 1000000) / 1000.0);
    };

    std::optional<bw::TBusyCores> busy;
    busy.emplace(gBusy);
    std::optional<bw::TBusyProgram> busyElsewhere;
    busyElsewhere.emplace(gBusyElsewhere);
    QEventLoop loop;
    QTimer::singleShot((gRows + 5) * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    busy.reset();
    busyElsewhere.reset();

    // µs since 1970 by auction ID
    std::map<std::string, std::int64_t> previewAt, previewAnsweredAt, placeAt;
    for (const auto& r : service.Requests()) {
      const std::size_t at = r.query.find("ItemID=");
      if (at == std::string::npos) continue;
      const std::string id = r.query.substr(at + 7, r.query.find('&', at) - at - 7);
      const std::int64_t us = r.wallTime.time_since_epoch().count();
      if (r.path == "/jp/show/bid_preview") {
        previewAt.emplace(id, us);
        previewAnsweredAt.emplace(id, r.answerTime.time_since_epoch().count());
      }
      if (r.path == "/jp/config/placebid") placeAt.emplace(id, us);
    }
    std::vector<double> fireMs, placeMs, simAnswerMs;
    int missing = 0;
    for (int i = 0; i < gRows; ++i) {
      const std::string id = "b" + std::to_string(100000 + i);
      const auto p = previewAt.find(id);
      if (p == previewAt.end()) {
        ++missing;
        continue;
      }
      fireMs.push_back(static_cast<double>(p->second - (first.toSecsSinceEpoch() + i) * 1000000) /
                       1000.0);
      const std::int64_t answered = previewAnsweredAt.at(id);
      simAnswerMs.push_back(static_cast<double>(answered - p->second) / 1000.0);
      if (const auto q = placeAt.find(id); q != placeAt.end())
        placeMs.push_back(static_cast<double>(q->second - answered) / 1000.0);
    }
    int won = 0;
    for (const ListRow& r : f.Reservations().Rows()) won += r.SubItems[4] == Sj("入札成功");
    state.counters["reservations"] = gRows;
    // Every fire after the first finds its hosts' connections open.
    state.counters["full_handshakes"] = static_cast<double>(service.Http().Handshakes().full);
    state.counters["resumed_handshakes"] = static_cast<double>(service.Http().Handshakes().resumed);
    state.counters["list_rows"] = kListRows;
    state.counters["busy_threads"] = gBusy;
    state.counters["busy_elsewhere_threads"] = gBusyElsewhere;
    state.counters["fired"] = static_cast<double>(fireMs.size());
    state.counters["not_fired"] = missing;
    state.counters["won"] = won;
    state.counters["fire_min_ms"] = Percentile(fireMs, 0);
    state.counters["fire_median_ms"] = Percentile(fireMs, 0.5);
    state.counters["fire_p90_ms"] = Percentile(fireMs, 0.9);
    state.counters["fire_p99_ms"] = Percentile(fireMs, 0.99);
    state.counters["fire_max_ms"] = Percentile(fireMs, 1);
    state.counters["trigger_median_ms"] = Percentile(triggerMs, 0.5);
    state.counters["trigger_p99_ms"] = Percentile(triggerMs, 0.99);
    state.counters["place_median_ms"] = Percentile(placeMs, 0.5);
    state.counters["place_p99_ms"] = Percentile(placeMs, 0.99);
    state.counters["place_max_ms"] = Percentile(placeMs, 1);
    state.counters["sim_preview_answer_median_ms"] = Percentile(simAnswerMs, 0.5);
    f.window.reset();
    service.Stop();
  }
}
BENCHMARK(BM_FireLatency)->Iterations(1)->Unit(benchmark::kSecond);

// The usual tick: no row of 10,000 is due in this second.
void BM_TriggerStep(benchmark::State& state) {
  TForm f(9);
  const QDateTime first = QDateTime::currentDateTime().addDays(2);
  FillReservations(f.Reservations(), first, kListRows);
  const std::string none = ClockText(first.addSecs(-1));
  for (auto _ : state) f.Engine().Reservations().FireDueReservation(none);
  state.counters["rows"] = kListRows;
}
BENCHMARK(BM_TriggerStep)->Unit(benchmark::kMicrosecond);

// What every reserve, change, cancel, fire and result writes: the main
// thread's part (the bytes taken and handed over), and until the file is on
// disk (the writer's thread: write, fsync, rename).
void BM_ReservationListWrite(benchmark::State& state) {
  const bool toDisk = state.range(0) != 0;
  TForm f(9);
  FillReservations(f.Reservations(), QDateTime::currentDateTime().addDays(2), kListRows);
  TListStore& lists = f.Engine().Lists();
  for (auto _ : state) {
    if (!lists.SaveListFile(ListIndex::Reservations)) state.SkipWithError("write failed");
    if (toDisk) lists.FlushWrites();
  }
  lists.FlushWrites();
  state.counters["rows"] = kListRows;
  state.SetLabel(toDisk ? "until on disk" : "main thread");
}
BENCHMARK(BM_ReservationListWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  bw::RunSpinnerIfAsked(argc, argv);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0)
      bw::gRows = std::max(1, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--list=", 7) == 0)
      bw::kListRows = std::max(1, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--busy=", 7) == 0)
      bw::gBusy = std::max(0, std::atoi(argv[i] + 7));
    else if (std::strncmp(argv[i], "--busy-elsewhere=", 17) == 0)
      bw::gBusyElsewhere = std::max(0, std::atoi(argv[i] + 17));
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
