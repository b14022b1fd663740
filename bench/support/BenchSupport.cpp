/*
 * Surrounds a Google Benchmark run with a throwaway home and a Qt application, and supplies
 * repeatable list rows, background CPU load and small measuring helpers. The load comes from
 * threads here or from a second process. That process is this same executable started with a flag,
 * which RunSpinnerIfAsked recognises and turns into the thread load, so a main that uses
 * TBusyProgram has to call RunSpinnerIfAsked before its other work.
 */
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "Tls.h"
#include "engine/transfer/TlsTrust.h"
#include "ground/SjisText.h"

namespace bw {

int RunBenchmarks(int argc, char** argv, const std::function<void()>& atEnd) {
  // Declared before the application, so the folder outlives it. The environment has to be set
  // before QApplication is built, since Qt picks its platform plugin then.
  QTemporaryDir home;
  const QByteArray path = home.path().toLocal8Bit();
  setenv("HOME", path.constData(), 1);
  setenv("XDG_DATA_HOME", QByteArray(path + "/share").constData(), 1);
  setenv("XDG_CONFIG_HOME", QByteArray(path + "/config").constData(), 1);
  setenv("XDG_RUNTIME_DIR", path.constData(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The 0 keeps a platform the caller has already chosen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The workers reach the in-process sims over TLS, as the program its sim with --ca-file.
  if (const auto authority = sim::TlsAuthority::OfProcess())
    TrustAuthorityPem(authority->CertificatePem(), nullptr);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (atEnd) atEnd();
  return 0;
}

std::vector<ListRow> MakeBenchRows(int count) {
  static const char* const words[] = {
      "【新品未使用】", "ロレックス", "デイトジャスト", "腕時計",     "送料無料",
      "ジャンク",       "限定モデル", "一眼レフ",       "カメラ",     "単焦点レンズ",
      "ノートPC",       "美品",       "箱付き",         "希少",       "ヴィンテージ",
      "着物",           "正絹",       "訪問着",         "フィギュア", "初回特典",
      "ゲーム機本体",   "まとめ売り", "1円スタート",    "現状品",     "ｶｰﾄﾞ"};
  std::vector<std::string> sjisWords;
  for (const char* w : words) sjisWords.push_back(Sj(w));
  const std::string yen = Sj(" 円"), ended = Sj("終了"), endTime = Sj("12/24 21:30");
  const std::string units[] = {Sj("分"), Sj("時間"), Sj("日")};
  // The standard fixes the sequence of mt19937, so this seed gives the same numbers in each run.
  std::mt19937 rng(42);
  std::vector<ListRow> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string title;
    const int n = 3 + static_cast<int>(rng() % 4);
    for (int w = 0; w < n; ++w) {
      if (w) title += ' ';
      title += sjisWords[rng() % sjisWords.size()];
    }
    // The second part starts at 100, so it has three digits without padding: 12 and 345 give
    // "12,345".
    const std::string price =
        std::to_string(1 + rng() % 300) + "," + std::to_string(100 + rng() % 900);
    // 0 to 2 index units; 3 means ended and must not reach the array.
    const unsigned unit = rng() % 4;
    const std::string left = unit == 3 ? ended : std::to_string(1 + rng() % 59) + units[unit];
    rows.push_back(
        {title,
         {std::string(1, "bcdefg"[rng() % 6]) + std::to_string(100000000 + rng() % 900000000),
          price + yen, "bidder" + std::to_string(rng() % 1000), left,
          i % 3 ? endTime : std::string("-")}});
  }
  return rows;
}

double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second field counts resident pages: 25600 pages of 4096 bytes give 100 MB. An unreadable
    // file gives 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

TBusyCores::TBusyCores(int count) {
  for (int i = 0; i < count; ++i)
    threads.emplace_back([this] {
      // volatile keeps the compiler from removing the loop's work.
      volatile unsigned long x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });
}

TBusyCores::~TBusyCores() {
  // Has to come before the joins, as the threads leave their loop on this flag alone.
  stop = true;
  for (auto& t : threads) t.join();
}

namespace {
constexpr const char kSpinnerFlag[] = "--spin-only=";
}

TBusyProgram::TBusyProgram(int count) {
  if (count <= 0) return;
  std::string flag = kSpinnerFlag + std::to_string(count);
  char self[] = "/proc/self/exe";
  char* args[] = {self, flag.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t child = -1;
  // After a failed spawn pid stays -1.
  if (posix_spawn(&child, self, nullptr, &attr, args, environ) == 0) pid = child;
  posix_spawnattr_destroy(&attr);
}

TBusyProgram::~TBusyProgram() {
  // kill with 0 or -1 would signal a whole group of processes, not one child.
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

void RunSpinnerIfAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kSpinnerFlag, sizeof kSpinnerFlag - 1) != 0) continue;
    // sizeof counts the closing null, hence the minus one: "--spin-only=8" leaves "8".
    const TBusyCores spin(std::atoi(argv[i] + sizeof kSpinnerFlag - 1));
    // pause returns after a handled signal, so it is repeated; spin must stay alive.
    for (;;) ::pause();
  }
}

double SortedPercentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Adding 0.5 rounds to the nearest index: ten values at 0.95 give 8.55 + 0.5, so index 9.
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace bw
