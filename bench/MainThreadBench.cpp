// How long the main thread goes without giving the event loop back: the real
// window with its real one-second tick against the in-process sim, the eight
// lists holding the benchmark's argument in rows each (the five status lists
// fetched in pages of 50, the search, reservation and closed watch lists
// filled at the start), every status list refreshed each minute, every saved
// item and rating page there to be read, and a reservation due every 20 s
// among the reservation rows.
//
// A probe timer wants the loop every millisecond; how late it comes is the
// longest the loop was kept from it (one handler, one timer, one completion,
// the tick's own wait for its second included). Reported over the whole run
// (busy_max_ms) and inside the quiet windows (busy_max_quiet_ms): from 3 s
// before a waiting reservation's second until its place-bid request reached
// the sim. A stretch in which no event but the probe's own began is the loop
// asleep and its thread woken late by the machine: it counts apart
// (woken_late_max_ms). The on_cpu_ figures also leave out the time the main
// thread stood ready without a processor, which a busy machine adds. The
// stretches past 16 ms, and the longest stretch of each quiet window, are
// printed with the event that began them and the one that ran longest in
// them.
//
//   bench_main_thread [--minutes=M] [benchmark flags]
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Pages.h"
#include "Sim.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/refresh/RefreshCycle.h"
#include "ground/CivilTime.h"
#include "ground/FileBytes.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/BenchSupport.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;

int gMinutes = 3;
constexpr int kPageRows = 50;
constexpr int kReservationEvery = 20;  // s
constexpr int kQuietLeadMs = 3000;
// ext4 allows 65,000 links to one file: each saved page is shared by this
// many rows' names at most.
constexpr int kLinksPerPage = 50000;

// Nanoseconds the calling thread has waited on a run queue, ready but
// without a processor, from the scheduler's own count.
class TRunQueueWait final {
public:
  TRunQueueWait() {
    const std::string path = "/proc/self/task/" + std::to_string(::gettid()) + "/schedstat";
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~TRunQueueWait() {
    if (fd >= 0) ::close(fd);
  }
  TRunQueueWait(const TRunQueueWait&) = delete;
  TRunQueueWait& operator=(const TRunQueueWait&) = delete;
  std::int64_t Ns() const {
    char text[128];
    const ssize_t n = fd < 0 ? -1 : ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = 0;
    long long run = 0, wait = 0;
    return std::sscanf(text, "%lld %lld", &run, &wait) == 2 ? wait : 0;
  }

private:
  int fd = -1;
};

std::int64_t WallMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One stretch the probe was kept waiting: from its last run to this one.
struct TStretch {
  std::int64_t fromUs = 0, toUs = 0;  // wall clock
  double lateMs = 0;                  // beyond the probe's own millisecond
  double waitedMs = 0;    // of it, waiting for a processor (another program's, not ours)
  double heaviestMs = 0;  // the longest event in it, start to the next start
  QString heaviest;       // that event: receiver's class, name, event type
  QString first;          // the event that began it
  bool ran = false;       // some event besides the probe's own began in it
};

// Sees every event the main thread delivers; notes which ran longest since
// the probe last ran (nested events, a paint inside a handler, split it: the
// figure is a pointer, the probe's lateness is the measure).
class TEventClock final : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    const TSteady::time_point now = TSteady::now();
    const double ms = std::chrono::duration<double, std::milli>(now - lastStart).count();
    if (ms > heaviestMs) {
      heaviestMs = ms;
      heaviest = lastName;
    }
    lastStart = now;
    lastName = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') +
               receiver->objectName() + QStringLiteral(" event ") +
               QString::number(int(event->type()));
    if (receiver != probe && !ran) {
      first = lastName;
      ran = true;
    }
    return false;
  }
  void Reset() {
    heaviestMs = 0;
    heaviest.clear();
    first.clear();
    ran = false;
  }
  // Its timer's events are the probe's own: a stretch with no other event
  // in it is the thread woken late, not the program busy.
  const QObject* probe = nullptr;
  bool ran = false;
  TSteady::time_point lastStart = TSteady::now();
  QString lastName;
  double heaviestMs = 0;
  QString heaviest;
  QString first;
};

sim::Auction MakeAuction(const std::string& id, sim::TimePoint now, int i) {
  sim::Auction a;
  a.id = id;
  a.title = "ベンチの品 " + id + " ギター アンプ";
  a.seller = "seller" + std::to_string(i % 97);
  a.price = a.startPrice = 1000 + i % 5000;
  a.start = now - 48h;
  a.end = now + 3h + std::chrono::seconds(i);
  return a;
}

// The five status lists of `rows` auctions each, the reservations' auctions,
// and the user.
void FillService(sim::Sim& service, int rows, int reservations) {
  service.AddAccount("bench", "pw");
  service.SignInBrowser("bench");
  const sim::TimePoint now = service.Clock().Now();
  std::vector<std::string> watched;
  service.Model().With([&](sim::WorldData& w) {
    w.statusPageSize = kPageRows;
    for (int list = 0; list < 5; ++list)
      for (int i = 0; i < rows; ++i) {
        sim::Auction a =
            MakeAuction(std::string(1, "wbsxc"[list]) + std::to_string(10000000 + i), now, i);
        if (list == 1) {  // bid on
          a.bidder = "bench";
          a.bids = 1;
          a.history.push_back({"bench", a.price, now - 30h});
        }
        if (list == 2 || list == 4) a.seller = "bench";
        if (list >= 3) {  // won, closed
          a.end = now - 1h - std::chrono::seconds(i);
          a.bidder = list == 3 ? "bench" : "other";
          a.bids = 1;
          a.feedback = "良い";
        }
        if (list == 0) watched.push_back(a.id);
        w.auctions.emplace(a.id, a);
      }
    for (int i = 0; i < reservations; ++i) {
      sim::Auction a = MakeAuction("r" + std::to_string(10000000 + i), now, i);
      a.price = a.startPrice = 1000;
      w.auctions.emplace(a.id, a);
    }
  });
  service.Watch("bench", watched);
}

// Every row of list `list` gets its saved page (item page, or the rating page
// "v<ID>.html" of a won or closed auction), as a day of detail walks and
// rating fetches leaves them: one page of the sim's made for every
// kLinksPerPage rows, linked under each row's name.
void SavePages(sim::Sim& service, const QString& data, int list, int rows) {
  const char prefix = "wbsxc"[list];
  const bool rating = list >= 3;
  std::string page, first;
  for (int i = 0; i < rows; ++i) {
    const std::string id = std::string(1, prefix) + std::to_string(10000000 + i);
    const std::string name = (rating ? "v" : "") + id + ".html";
    const std::string path = QFile::encodeName(data).toStdString() + "/" + name;
    if (i % kLinksPerPage == 0) {
      page = service.Model().With([&](const sim::WorldData& w) {
        const sim::PageContext c{
            w, service.Clock().Now(), "page.auctions.yahoo.co.jp", "bench", {}, false};
        const sim::Auction& a = w.auctions.at(id);
        return rating ? sim::FeedbackPage(c, a, a.seller) : sim::ItemPage(c, a);
      });
      WriteFileAtomically(path, page);
      first = path;
    } else if (::link(first.c_str(), path.c_str()) != 0) {
      WriteFileAtomically(path, page);
    }
  }
}

std::string ClockText(const QDateTime& t) {
  return t.toString(QStringLiteral("MM/dd HH:mm:ss")).toStdString();
}

// `due` reservations every kReservationEvery seconds from `first`, the rest
// of `rows` waiting for a day far off.
std::vector<ListRow> ReservationRows(const QDateTime& first, int due, int rows) {
  const std::string waiting = Sj("入札待ち");
  std::vector<ListRow> out;
  for (int i = 0; i < rows; ++i) {
    const bool isDue = i < due;
    const QDateTime at =
        isDue ? first.addSecs(i * kReservationEvery) : first.addDays(40).addSecs(i);
    out.push_back({Sj("【新品】予約の品 ") + std::to_string(i),
                   {(isDue ? "r" : "q") + std::to_string(10000000 + i), ClockText(at.addSecs(900)),
                    "2000", ClockText(at), waiting, "1"},
                   0});
  }
  return out;
}

void BM_MainThreadBusy(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int due = gMinutes * 60 / kReservationEvery - 1;
  for (auto _ : state) {
    sim::Sim service;
    std::string error;
    if (!service.Start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    FillService(service, rows, due);
    QTemporaryDir folder;
    const QString data = folder.path() + QStringLiteral("/DATA");
    std::filesystem::create_directory(QFile::encodeName(data).toStdString());
    std::filesystem::permissions(QFile::encodeName(data).toStdString(),
                                 std::filesystem::perms::owner_all);
    for (int list = 0; list < 5; ++list)
      if (list != ListIndex::Selling) SavePages(service, data, list, rows);
    const std::string ini =
        "[Proxy]\r\nName=127.0.0.1\r\nPort=" + std::to_string(service.HttpPort()) +
        "\r\nAlive=1\r\n[Option]\r\nConnectCheck=0\r\nWatchInitTime=60\r\nBiddingInitTime=60\r\n"
        "SellingInitTime=60\r\nWatchDetailInitTime=0\r\nBiddingDetailInitTime=0\r\n"
        "StartUp1=1\r\nStartUp2=1\r\nStartUp3=1\r\nStartUp4=1\r\nStartUp5=1\r\n"
        "BiddingOK=0\r\nBiddingPrice1=1\r\nBiddingPrice2=1\r\nBidResultMail=0\r\n"
        "[Regist]\r\nID=bench\r\nPass=pw\r\n";
    WriteFileAtomically(QFile::encodeName(folder.path()).toStdString() + "/Bidwarden.ini", ini);

    TBenchOutside outside;
    auto window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->Session().LoginID = "bench";
    window->Session().Password = "pw";
    window->Window().show();
    const QDateTime first = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 25);
    window->List(ListIndex::Reservations).AppendRows(ReservationRows(first, due, rows));
    for (const int list : {ListIndex::Search, ListIndex::ClosedWatch})
      window->List(list).AppendRows(MakeBenchRows(rows));

    // The won and closed lists have no interval of their own: raised each
    // minute, as the refresh button would.
    QTimer minute;
    minute.setObjectName(QStringLiteral("minute"));
    minute.setInterval(60000);
    QObject::connect(&minute, &QTimer::timeout, &window->Window(), [&] {
      window->Engine().Refresh().RaiseDue(TDue::Won);
      window->Engine().Refresh().RaiseDue(TDue::Closed);
    });
    minute.start();

    // The quiet windows come from the reservation rows and the clock, as the
    // program itself would find them: every row waiting for a second within
    // the run.
    const QDateTime runStart = QDateTime::currentDateTime();
    const std::int64_t runEnd = runStart.toSecsSinceEpoch() + gMinutes * 60;
    std::vector<std::pair<std::string, std::int64_t>> waiting;  // auction ID, epoch second
    for (const ListRow& r : window->List(ListIndex::Reservations).Rows()) {
      if (r.SubItems[TReservationColumn::kState] != Sj("入札待ち")) continue;
      const auto civil =
          NearestClockSeconds(r.SubItems[TReservationColumn::kTime], CivilSecondsOf(runStart));
      const std::int64_t second =
          civil ? runStart.toSecsSinceEpoch() + (*civil - CivilSecondsOf(runStart)) : 0;
      if (civil && second < runEnd)
        waiting.emplace_back(r.SubItems[TReservationColumn::kAuctionId], second);
    }

    TEventClock events;
    qApp->installEventFilter(&events);
    std::vector<TStretch> stretches;
    QTimer probe;
    events.probe = &probe;
    probe.setObjectName(QStringLiteral("probe"));
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    const TRunQueueWait runQueue;
    std::int64_t lastUs = WallMicros(), lastWaitNs = runQueue.Ns();
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
      const std::int64_t now = WallMicros(), waitNs = runQueue.Ns();
      const double late = static_cast<double>(now - lastUs) / 1000.0 - 1.0;
      if (late > 0.5)
        stretches.push_back({lastUs, now, late, static_cast<double>(waitNs - lastWaitNs) / 1e6,
                             events.heaviestMs, events.heaviest, events.first, events.ran});
      events.Reset();
      lastUs = WallMicros();
      lastWaitNs = waitNs;
    });
    probe.start();
    QEventLoop loop;
    QTimer::singleShot(gMinutes * 60000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    qApp->removeEventFilter(&events);

    // The quiet windows, each from 3 s before its second to its place-bid.
    std::map<std::string, std::int64_t> placeAt;
    int pages = 0;
    for (const auto& r : service.Requests()) {
      pages += r.path == "/jp/show/mystatus";
      const std::size_t at = r.query.find("ItemID=");
      if (r.path != "/jp/config/placebid" || at == std::string::npos) continue;
      placeAt.emplace(r.query.substr(at + 7, r.query.find('&', at) - at - 7),
                      r.wallTime.time_since_epoch().count());
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> windows;
    int notPlaced = 0;
    for (const auto& [id, second] : waiting) {
      if (second > QDateTime::currentSecsSinceEpoch()) continue;
      const auto placed = placeAt.find(id);
      if (placed == placeAt.end()) ++notPlaced;
      // A bid that never went: its window is held to 5 s past its second.
      windows.emplace_back((second * 1000 - kQuietLeadMs) * 1000,
                           placed == placeAt.end() ? (second + 5) * 1000000 : placed->second);
    }
    // Each figure twice: as the loop saw it, and less the time the thread
    // stood ready without a processor (the machine's other programs).
    struct TFigures {
      double longest = 0, longestQuiet = 0, wokenLate = 0;
      int over16 = 0, quietOver5 = 0;
      std::vector<const TStretch*> shown, quietShown;
    };
    const auto figures = [&](double (*ms)(const TStretch&)) {
      TFigures f;
      for (const TStretch& s : stretches) {
        if (!s.ran) {
          f.wokenLate = std::max(f.wokenLate, ms(s));
          continue;
        }
        f.longest = std::max(f.longest, ms(s));
        if (ms(s) > 16) {
          ++f.over16;
          f.shown.push_back(&s);
        }
      }
      for (const auto& [from, to] : windows) {
        const TStretch* worst = nullptr;
        for (const TStretch& s : stretches)
          if (s.ran && s.toUs > from && s.fromUs < to && (!worst || ms(s) > ms(*worst))) worst = &s;
        if (!worst) continue;
        f.longestQuiet = std::max(f.longestQuiet, ms(*worst));
        f.quietOver5 += ms(*worst) > 5;
        f.quietShown.push_back(worst);
      }
      return f;
    };
    const TFigures seen = figures([](const TStretch& s) { return s.lateMs; });
    const TFigures onCpu = figures([](const TStretch& s) { return s.lateMs - s.waitedMs; });
    const std::int64_t startUs = runStart.toMSecsSinceEpoch() * 1000;
    const auto print = [&](std::vector<const TStretch*> list) {
      std::sort(list.begin(), list.end(),
                [](const TStretch* a, const TStretch* b) { return a->lateMs > b->lateMs; });
      for (std::size_t i = 0; i < std::min<std::size_t>(list.size(), 12); ++i)
        std::fprintf(stderr,
                     "  %7.1f ms (%.1f ms of it waiting for a processor) at +%.3f s; began with "
                     "%s; longest from one "
                     "event to the next %.1f ms: %s\n",
                     list[i]->lateMs, list[i]->waitedMs,
                     static_cast<double>(list[i]->fromUs - startUs) / 1e6,
                     qPrintable(list[i]->first), list[i]->heaviestMs,
                     qPrintable(list[i]->heaviest));
    };
    std::fprintf(stderr, "%d rows: %d stretches past 16 ms; the longest:\n", rows, seen.over16);
    print(seen.shown);
    std::fprintf(stderr, "%d rows: %d quiet windows past 5 ms; the longest stretch of each:\n",
                 rows, seen.quietOver5);
    print(seen.quietShown);

    state.counters["rows_per_list"] = rows;
    state.counters["list_pages_read"] = pages;
    state.counters["busy_max_ms"] = seen.longest;
    state.counters["busy_max_quiet_ms"] = seen.longestQuiet;
    state.counters["stretches_over_16ms"] = seen.over16;
    state.counters["quiet_windows"] = static_cast<double>(windows.size());
    state.counters["quiet_windows_over_5ms"] = seen.quietOver5;
    state.counters["on_cpu_busy_max_ms"] = onCpu.longest;
    state.counters["on_cpu_busy_max_quiet_ms"] = onCpu.longestQuiet;
    state.counters["on_cpu_stretches_over_16ms"] = onCpu.over16;
    state.counters["on_cpu_quiet_windows_over_5ms"] = onCpu.quietOver5;
    state.counters["bids_not_placed"] = notPlaced;
    // Stretches in which nothing of the program's ran: the loop was asleep
    // and its thread was not woken on time (the machine, not the program).
    state.counters["woken_late_max_ms"] = seen.wokenLate;
    window.reset();
    service.Stop();
  }
}
BENCHMARK(BM_MainThreadBusy)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--minutes=", 10) == 0)
      bw::gMinutes = std::max(1, std::atoi(argv[i] + 10));
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
