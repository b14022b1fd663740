// A simulated day of use: the real window driven second by second through a
// settable clock against the in-process sim, with 1,000 reservations at random
// seconds (a tenth sharing a second with another), the list refreshes running
// all along, faults injected at random (a stalled or cut answer, 404, 5xx, a
// slow or closed answer, a clock step of 3 s either way) and the window torn
// down a few times without its close, as a crash leaves it, then started again
// from the files on disk. Counts what fired, what was reported missed, what was
// lost or doubled, whether the reservation file matched the list at each crash,
// and resident memory at the start, after the first hour and at the end of the
// day, split into library pages and private memory, and by mapping.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Sim.h"
#include "engine/bidding/ReservationRules.h"
#include "ground/CivilTime.h"
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "support/BenchSupport.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr int kReservations = 1000;
constexpr std::int64_t kDay = 86400;

// The world with a clock the bench sets; boxes are answered OK, dialogs cancelled.
class TDayOutside final : public TOutside {
public:
  QDateTime now;
  int notifications = 0;
  int boxes = 0;
  QDateTime Now() override { return now; }
  int RunModal(QDialog& dialog) override {
    ++boxes;
    return qobject_cast<QMessageBox*>(&dialog) ? int(QMessageBox::Ok) : int(QDialog::Rejected);
  }
  bool OpenWithShell(const QString&, const QString&) override { return true; }
  QString HtmlProgram() override { return {}; }
  void SetSystemClock(std::chrono::microseconds, bool, TClockSetDone done) override {
    if (done) done(QStringLiteral("not in a benchmark"));
  }
  bool IsConnected() override { return true; }
  void TakeSleepInhibitor(const QString&, const QString&,
                          std::function<void(const QString&)>) override {}
  void ReleaseSleepInhibitor() override {}
  void ShowNotification(const QString&, const QString&, std::function<void()>) override {
    ++notifications;
  }
};

struct TPlanned {
  std::string id;
  std::int64_t second;  // epoch second of its reservation time
};

std::string Param(const sim::LoggedRequest& r, const std::string& name) {
  const std::string q = "&" + r.query + "&";
  const std::size_t at = q.find("&" + name + "=");
  if (at == std::string::npos) return {};
  const std::size_t from = at + name.size() + 2;
  return q.substr(from, q.find('&', from) - from);
}

std::string ClockText(const QDateTime& t) { return ClockTextOfSeconds(CivilSecondsOf(t)); }

// Bytes the allocator has handed out and not had back: unlike resident memory
// it does not count freed blocks malloc keeps, so the two apart tell a leak from
// a fragmented heap.
double HeapInUseMB() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Resident memory of one kind from /proc/self/status ("RssAnon:" is the heap,
// stacks and other private pages; "RssFile:" the pages of the binary and the
// libraries read in as code paths run, which are the system's page cache).
double ResidentKindMB(const char* key) {
  double kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, key, n) == 0) kb = std::atof(line + n);
    std::fclose(f);
  }
  return kb / 1024.0;
}

// One sample of the process's memory.
struct TMemory {
  double rss = 0, anon = 0, file = 0, heap = 0;
  static TMemory Now() {
    return {ResidentMB(), ResidentKindMB("RssAnon:"), ResidentKindMB("RssFile:"), HeapInUseMB()};
  }
  TMemory operator-(const TMemory& o) const {
    return {rss - o.rss, anon - o.anon, file - o.file, heap - o.heap};
  }
};

// rss_<what>_mb, rss_anon_<what>_mb, rss_file_<what>_mb, heap_in_use_<what>_mb.
void CountMemory(benchmark::State& state, const std::string& what, const TMemory& m) {
  state.counters["rss_" + what + "_mb"] = m.rss;
  state.counters["rss_anon_" + what + "_mb"] = m.anon;
  state.counters["rss_file_" + what + "_mb"] = m.file;
  state.counters["heap_in_use_" + what + "_mb"] = m.heap;
}

// Resident kB by mapping: the file's path, or the kind of private mapping.
// Two of these apart say which libraries and fonts the day reads in and
// which private mappings grow.
using TMappings = std::map<std::string, long>;
TMappings ResidentByMapping() {
  TMappings kb;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, name;
  while (std::getline(smaps, line)) {
    const std::string first = line.substr(0, line.find(' '));
    if (first.empty()) continue;
    if (first.back() != ':') {  // a mapping's own line: range perms offset device inode [path]
      std::istringstream fields(line);
      std::string range, perms, offset, device, inode;
      fields >> range >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      if (name.empty()) name = "[anonymous: heap arenas, stacks]";
    } else if (first == "Rss:") {
      kb[name] += std::atol(line.c_str() + first.size());
    }
  }
  return kb;
}

// The mappings that grew or shrank by at least 256 kB, largest first.
void PrintMappingChange(const char* what, const TMappings& from, const TMappings& to) {
  std::vector<std::pair<long, std::string>> changed;
  TMappings all = from;
  all.insert(to.begin(), to.end());
  for (const auto& [name, unused] : all) {
    const auto at = [&](const TMappings& m) {
      const auto i = m.find(name);
      return i == m.end() ? 0L : i->second;
    };
    const long change = at(to) - at(from);
    if (change >= 256 || change <= -256) changed.emplace_back(change, name);
  }
  std::sort(changed.begin(), changed.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::fprintf(stderr, "resident kB by mapping, %s (changes of 256 kB or more):\n", what);
  for (const auto& [change, name] : changed)
    std::fprintf(stderr, "  %+7ld %s\n", change, name.c_str());
}

// Only the lines the tally reads; a whole day's log kept here would be the
// bench's memory counted as the window's.
void KeepMissedLines(std::string& kept, const QString& log) {
  const QString marker = QStr(Sj("予約時刻を過ぎた予約: "));
  for (const QStringView line : QStringView(log).split(u'\n'))
    if (line.contains(marker)) kept += line.toString().toStdString() + "\n";
}

void BM_DayLong(benchmark::State& state) {
  for (auto _ : state) {
    std::mt19937 random(20261220);
    const double heapBeforeSim = HeapInUseMB();
    auto simOwner = std::make_unique<sim::Sim>();
    sim::Sim& service = *simOwner;
    std::string error;
    if (!service.Start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const QDateTime dayStart(QDate(2026, 7, 20), QTime(0, 0, 0));
    TDayOutside world;
    world.now = dayStart;
    service.Clock().Set(sim::FromUnixSeconds(dayStart.toSecsSinceEpoch()));
    service.Clock().Freeze();
    service.AddAccount("bench", "pw");
    service.SignInBrowser("bench");

    // The reservations and their auctions; every tenth shares a second with an earlier one.
    std::vector<TPlanned> planned;
    std::uniform_int_distribution<std::int64_t> secondOfDay(300, kDay - 1200);
    std::uniform_int_distribution<int> lead(60, 900);
    std::string listFile;
    for (int i = 0; i < kReservations; ++i) {
      const std::string id = std::string(1, "abcd"[i % 4]) + std::to_string(100000 + i);
      const std::int64_t second = i % 10 == 9 ? planned[random() % planned.size()].second
                                              : dayStart.toSecsSinceEpoch() + secondOfDay(random);
      planned.push_back({id, second});
      const QDateTime at = QDateTime::fromSecsSinceEpoch(second);
      const QDateTime end = at.addSecs(lead(random));
      sim::Auction a;
      a.id = id;
      a.title = "day item " + id;
      a.seller = "seller";
      a.price = a.startPrice = 1000;
      a.start = sim::FromUnixSeconds(dayStart.toSecsSinceEpoch() - 86400);
      a.end = sim::FromUnixSeconds(end.toSecsSinceEpoch());
      service.PutAuction(a);
      AppendListLine(listFile, ListRow{"day item " + id,
                                       {id, ClockText(end).substr(0, 12) + "00", "2000",
                                        ClockText(at), Sj("入札待ち"), "1"},
                                       0});
    }
    // Lists to refresh all day: 30 watched, 20 bid on.
    std::vector<std::string> watched;
    for (int i = 0; i < 50; ++i) {
      sim::Auction a;
      a.id = "w" + std::to_string(1000 + i);
      a.title = "watched " + a.id;
      a.seller = "seller";
      a.price = a.startPrice = 500 + i;
      a.start = sim::FromUnixSeconds(dayStart.toSecsSinceEpoch() - 86400);
      a.end = sim::FromUnixSeconds(dayStart.toSecsSinceEpoch() + 2 * kDay);
      if (i >= 30) {
        a.bidder = "bench";
        a.bids = 1;
      } else {
        watched.push_back(a.id);
      }
      service.PutAuction(a);
    }
    service.Watch("bench", watched);

    QTemporaryDir folder;
    WriteBytes(folder.path() + QStringLiteral("/DATA/log6.csv"), listFile);
    const std::string ini =
        "[Proxy]\r\nName=127.0.0.1\r\nPort=" + std::to_string(service.HttpPort()) +
        "\r\nAlive=1\r\n[Option]\r\nConnectCheck=0\r\nWatchInitTime=900\r\nBiddingInitTime=900\r\n"
        "WatchDetailInitTime=3600\r\nBiddingDetailInitTime=3600\r\nStartUp1=1\r\nStartUp2=1\r\n"
        "BiddingOK=0\r\nBiddingPrice1=0\r\nBiddingPrice2=0\r\n[Regist]\r\nID=bench\r\nPass=pw\r\n";
    WriteBytes(folder.path() + QStringLiteral("/Bidwarden.ini"), ini);

    // Every auction's count is there before the first window, so that the
    // tally's growth does not count as the window's either.
    std::map<std::string, int> previews, placeBids;
    for (const TPlanned& p : planned) previews[p.id] = placeBids[p.id] = 0;
    // The sim's model and the bench's own plan, made before the first window.
    const double simStartMB = HeapInUseMB() - heapBeforeSim;
    std::unique_ptr<test::TWindowDriver> window;
    std::string logs;  // every window's missed reports
    const auto start = [&] {
      window = std::make_unique<test::TWindowDriver>(world, folder.path());
      window->HoldTick();
    };
    const auto transfersRunning = [&] { return window->Engine().Transfers().AnyTransferRunning(); };
    start();
    const TMemory cold = TMemory::Now();
    const TMappings mappingsCold = ResidentByMapping();
    // The warm start: after the first simulated hour the first transfers,
    // lists and glyphs have read in what a run reads in once; growth from
    // here on is what a leak would show.
    TMemory warm, firstMinute;
    TMappings mappingsWarm;

    // Three crashes at random moments, each down for 5 to 30 minutes.
    std::set<std::int64_t> crashAt;
    while (crashAt.size() < 3)
      crashAt.insert(3600 + static_cast<std::int64_t>(random() % (kDay - 7200)));
    std::vector<std::pair<std::int64_t, std::int64_t>> downtimes;  // epoch seconds, both ends open
    int crashes = 0, fileIntact = 0, faults = 0, steps = 0, stuck = 0;
    const char* const faultPaths[] = {"/jp/show/bid_preview", "/jp/config/placebid",
                                      "/jp/show/mystatus"};
    std::uniform_int_distribution<int> percent(0, 99);

    // What reached the service, by auction, tallied each hour; the sim's own
    // log is emptied then, so that its growth does not count as the window's.
    std::size_t requests = 0;
    const auto tally = [&] {
      for (const auto& r : service.Requests()) {
        if (r.path == "/jp/show/bid_preview") ++previews[Param(r, "ItemID")];
        if (r.path == "/jp/config/placebid") ++placeBids[Param(r, "ItemID")];
      }
      requests += service.Requests().size();
      service.Http().ClearRequests();
    };
    std::vector<double> hourlyRss, hourlyHeap, hourlyAnon;

    std::int64_t offset = 0;  // clock steps
    for (std::int64_t s = 0; s < kDay; ++s) {
      world.now = dayStart.addSecs(s + offset);
      service.Clock().Set(sim::FromUnixSeconds(world.now.toSecsSinceEpoch()));
      window->Tick();
      QCoreApplication::processEvents();
      if (transfersRunning() && !QTest::qWaitFor([&] { return !transfersRunning(); }, 60000))
        ++stuck;

      // The cold sample is taken before the window was first drawn; most of
      // what the first hour reads in comes with the first paint and lists.
      if (s == 59) firstMinute = TMemory::Now();
      if (s % 3600 == 3599) {
        tally();
        const TMemory hour = TMemory::Now();
        hourlyRss.push_back(hour.rss);
        hourlyHeap.push_back(hour.heap);
        hourlyAnon.push_back(hour.anon);
        if (s == 3599) {
          warm = hour;
          mappingsWarm = ResidentByMapping();
        }
      }
      if (s % 60 == 0 && percent(random) < 20) {  // a fault about every five minutes
        sim::Fault f;
        switch (random() % 6) {
          case 0: f = {sim::Fault::Kind::Stall, 0, "", 300ms, 0, 1}; break;
          case 1: f = {sim::Fault::Kind::CutBody, 200, "", 0ms, 100, 1}; break;
          case 2: f = {sim::Fault::Kind::Status, 404, "", 0ms, 0, 1}; break;
          case 3: f = {sim::Fault::Kind::Status, 503, "", 0ms, 0, 1}; break;
          case 4: f = {sim::Fault::Kind::SlowBody, 200, "", 2ms, 512, 1}; break;
          default: f = {sim::Fault::Kind::Close, 0, "", 0ms, 0, 1}; break;
        }
        service.SetFault(faultPaths[random() % 3], f);
        ++faults;
      }
      if (s % 60 == 30 && percent(random) < 3) {  // a clock step about every half hour
        offset += random() % 2 ? 3 : -3;
        ++steps;
      }
      if (crashAt.count(s)) {
        // Torn down without its close; the reservation file is what a crash leaves.
        const std::vector<ListRow> rows = window->List(ListIndex::Reservations).Rows();
        KeepMissedLines(logs, window->LogText());
        window.reset();
        ++crashes;
        const std::vector<ListRow> onDisk =
            ParseListFile(ReadBytes(folder.path() + QStringLiteral("/DATA/log6.csv")));
        bool same = onDisk.size() == rows.size();
        for (std::size_t i = 0; same && i < rows.size(); ++i)
          same = onDisk[i].Title == rows[i].Title && onDisk[i].SubItems == rows[i].SubItems;
        fileIntact += same ? 1 : 0;
        const std::int64_t down = 300 + static_cast<std::int64_t>(random() % 1500);
        const std::int64_t from = world.now.toSecsSinceEpoch();
        s += down;
        world.now = dayStart.addSecs(s + offset);
        downtimes.emplace_back(from, world.now.toSecsSinceEpoch());
        service.Clock().Set(sim::FromUnixSeconds(world.now.toSecsSinceEpoch()));
        start();
      }
    }
    tally();
    const TMemory atEnd = TMemory::Now();
    const TMappings mappingsEnd = ResidentByMapping();
    const QString lastLog = window->LogText();
    const int logLines = lastLog.isEmpty() ? 0 : static_cast<int>(lastLog.count(u'\n')) + 1;
    KeepMissedLines(logs, lastLog);
    const std::vector<ListRow> finalRows = window->List(ListIndex::Reservations).Rows();
    // What the day's figures hold besides the window: its log pane (kept whole
    // by design) and the sim's model. Both are measured by letting them go,
    // after the figures above are taken.
    const double heapWithPane = HeapInUseMB();
    window->Find<QPlainTextEdit>("Log").clear();
    const double logPaneMB = heapWithPane - HeapInUseMB();
    window->Close();
    window.reset();
    QCoreApplication::processEvents();
    const double heapWithoutWindow = HeapInUseMB();
    simOwner->Stop();
    simOwner.reset();
    const double simMB = heapWithoutWindow - HeapInUseMB();
    malloc_trim(0);
    const double rssTrimmed = ResidentMB();

    std::map<std::string, const ListRow*> rowsById;
    int doubled = 0;
    for (const ListRow& r : finalRows)
      if (!rowsById.emplace(r.SubItems.at(0), &r).second) ++doubled;
    int lost = 0, firedOnce = 0, firedTwice = 0, notFired = 0, missedReported = 0, missedFired = 0,
        missedUnreported = 0, won = 0, failed = 0, noResult = 0;
    const std::string waiting = Sj("入札待ち"), inFlight = Sj("入札中"), success = Sj("入札成功"),
                      failure = Sj("入札失敗");
    const QString logText = QString::fromStdString(logs);
    for (const TPlanned& p : planned) {
      const auto row = rowsById.find(p.id);
      if (row == rowsById.end()) {
        ++lost;
        continue;
      }
      bool inDowntime = false;
      for (const auto& [from, to] : downtimes)
        inDowntime = inDowntime || (p.second > from && p.second < to);
      const int sent = previews[p.id];
      const std::string& st = row->second->SubItems.at(4);
      if (inDowntime) {
        if (sent > 0) ++missedFired;
        const std::string line = Sj("予約時刻を過ぎた予約: ") +
                                 ClockText(QDateTime::fromSecsSinceEpoch(p.second)) + " " + p.id;
        if (logText.contains(QStr(line)) && st == waiting)
          ++missedReported;
        else
          ++missedUnreported;
        continue;
      }
      if (sent == 1)
        ++firedOnce;
      else if (sent > 1)
        ++firedTwice;
      else
        ++notFired;
      if (st == success)
        ++won;
      else if (st == failure)
        ++failed;
      else if (st == inFlight)
        ++noResult;
    }
    state.counters["reservations"] = kReservations;
    state.counters["fired_once"] = firedOnce;
    state.counters["fired_twice_or_more"] = firedTwice;
    state.counters["not_fired"] = notFired;
    state.counters["missed_reported"] = missedReported;
    state.counters["missed_unreported"] = missedUnreported;
    state.counters["missed_but_fired"] = missedFired;
    state.counters["result_won"] = won;
    state.counters["result_failed"] = failed;
    state.counters["fired_without_result"] = noResult;
    state.counters["rows_lost"] = lost;
    state.counters["rows_doubled"] = doubled;
    state.counters["crashes"] = crashes;
    state.counters["file_intact_after_crash"] = fileIntact;
    state.counters["faults_injected"] = faults;
    state.counters["clock_steps"] = steps;
    state.counters["transfers_past_60s"] = stuck;
    state.counters["place_bids"] =
        static_cast<double>(std::count_if(placeBids.begin(), placeBids.end(),
                                          [](const auto& p) { return p.second > 0; }));
    state.counters["notifications"] = world.notifications;
    state.counters["requests"] = static_cast<double>(requests);
    state.counters["log_lines_last_window"] = logLines;
    // Start (cold: the first window just opened), warm, end, and the growth
    // from each; the goal is judged on resident memory.
    CountMemory(state, "start", cold);
    CountMemory(state, "first_minute", firstMinute);
    CountMemory(state, "warm", warm);
    CountMemory(state, "end", atEnd);
    CountMemory(state, "growth", atEnd - cold);
    CountMemory(state, "growth_from_warm", atEnd - warm);
    state.counters["log_pane_mb"] = logPaneMB;
    state.counters["log_pane_bytes_per_line"] =
        logLines > 0 ? logPaneMB * 1024 * 1024 / logLines : 0;
    // What the text itself needs: two bytes a character.
    state.counters["log_text_bytes_per_line"] =
        logLines > 0 ? 2.0 * static_cast<double>(lastLog.size()) / logLines : 0;
    state.counters["sim_heap_start_mb"] = simStartMB;
    state.counters["sim_heap_end_mb"] = simMB;
    // The program's own private memory: resident private pages less what the
    // sim holds. Library pages read in (rss_file) are shared page cache.
    state.counters["program_private_start_mb"] = cold.anon - simStartMB;
    state.counters["program_private_end_mb"] = atEnd.anon - simMB;
    // Diagnostic only: what the kernel would get back if freed heap were
    // returned; the program does not trim, so the goal is judged on rss_end_mb.
    state.counters["rss_after_all_freed_and_trimmed_mb"] = rssTrimmed;
    std::fprintf(stderr, "resident MB at the end of each simulated hour:");
    for (double mb : hourlyRss) std::fprintf(stderr, " %.1f", mb);
    std::fprintf(stderr, "\nheap in use MB at the end of each simulated hour:");
    for (double mb : hourlyHeap) std::fprintf(stderr, " %.1f", mb);
    std::fprintf(stderr, "\nresident private (anon) MB at the end of each simulated hour:");
    for (double mb : hourlyAnon) std::fprintf(stderr, " %.1f", mb);
    std::fprintf(stderr, "\n");
    PrintMappingChange("first window to the end of hour 1", mappingsCold, mappingsWarm);
    PrintMappingChange("end of hour 1 to the end of the day", mappingsWarm, mappingsEnd);
  }
}
BENCHMARK(BM_DayLong)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
