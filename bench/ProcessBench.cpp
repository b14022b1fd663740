// The real bidwarden binary, measured from outside as the desktop sees it,
// each run from a program folder of its own with eight list files.
//
//   BM_ProcessStartup/R: from starting the process (fork and exec included)
//     to its main window mapped on the X display, and to the first drawing
//     into it; then SIGTERM, and the exit with settings and list files
//     written. Eight lists of R rows. Needs an X display: run it under
//     `xvfb-run -a`. Counters are medians over the runs; the first run of
//     each size, with the binary and files not yet in the page cache, is not
//     counted.
//   BM_ProcessIdle/R: the process sitting idle (end alert on, no refresh due,
//     nothing on the network) with eight lists of R rows: its CPU time from
//     /proc/PID/stat over --idle-seconds (default 30) as a share of one core,
//     and its resident memory, also per row over the same program started
//     with empty lists. Under an X display when there is one, else offscreen.
//
//   bench_process [--idle-seconds=N] [benchmark flags]
#include <benchmark/benchmark.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/BenchSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ground/ListFile.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

extern char** environ;

namespace bw {
namespace {

using Clock = std::chrono::steady_clock;
int gIdleSeconds = 30;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The benches' realistic rows, with end times two days ahead and more in
// every row, so that the end alert has all of them to look through and none
// falls due while the program is watched.
std::string ListFileBytes(int rows, int list) {
  static const std::string done = Sj("入札成功");
  const QDateTime base = QDateTime::currentDateTime().addDays(2);
  std::string out;
  std::vector<ListRow> made = MakeBenchRows(rows);
  for (int i = 0; i < rows; ++i) {
    ListRow& row = made[static_cast<std::size_t>(i)];
    row.SubItems[TSubItem::kEndTime] =
        base.addSecs(60LL * (i % 20000)).toString(QStringLiteral("MM/dd HH:mm:00")).toStdString();
    if (list == 6) row.SubItems.push_back(done);  // no reservation waits: no sign-in box
    AppendListLine(out, row);
  }
  return out;
}

// A program folder with its own copy of the binary, settings that keep it
// off the network (no refresh due, the proxy a closed loopback port) with
// the end alert on as shipped, and eight list files of `rows` rows.
class TProgram final {
public:
  explicit TProgram(int rows) {
    QDir root(dir.path());
    for (const char* sub : {"prog", "prog/DATA", "home", "run"})
      root.mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(Path("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ok = QFile::copy(QStringLiteral(BW_BIDWARDEN), Path("prog/bidwarden"));
    QFile ini(Path("prog/Bidwarden.ini"));
    ok = ok && ini.open(QIODevice::WriteOnly) &&
         ini.write(
             "[Proxy]\r\nName=127.0.0.1\r\nPort=9\r\nAlive=1\r\n"
             "[Option]\r\nConnectCheck=0\r\nWatchInitTime=0\r\nBiddingInitTime=0\r\n"
             "BiddingCountDown=1\r\nBiddingCount=15\r\nAutoAdjust=0\r\n") > 0;
    ini.close();
    for (int list = 0; list < 8 && ok; ++list) {
      QFile f(Path("prog/DATA/log" + std::to_string(list) + ".csv"));
      const std::string bytes = ListFileBytes(rows, list);
      ok = f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    }
  }

  bool Ok() const { return ok; }

  // Starts the binary; its output goes to a file of the folder.
  pid_t Start() {
    // The bench's own environment without its home, runtime folder, session
    // bus and platform.
    const auto replaced = [](const std::string& v) {
      for (const char* name : {"HOME=", "XDG_", "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM="})
        if (v.rfind(name, 0) == 0) return true;
      return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!replaced(*e)) env.emplace_back(*e);
    const std::string home = Path("home").toStdString();
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("XDG_RUNTIME_DIR=" + Path("run").toStdString());
    env.push_back(std::string("QT_QPA_PLATFORM=") + (std::getenv("DISPLAY") ? "xcb" : "offscreen"));
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string binary = Path("prog/bidwarden").toStdString();
    const std::string log = Path("out.log").toStdString();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    // Run as root, the binary loses the right to set the clock (setpriv execs it: same pid).
    std::string setpriv = "/usr/bin/setpriv", bounding = "--bounding-set=-sys_time",
                inherit = "--inh-caps=-sys_time";
    std::vector<char*> argv;
    if (::geteuid() == 0) argv = {setpriv.data(), bounding.data(), inherit.data()};
    argv.push_back(const_cast<char*>(binary.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }

private:
  QString Path(const std::string& sub) const {
    return dir.path() + QLatin1Char('/') + QString::fromStdString(sub);
  }
  QString Path(const char* sub) const { return Path(std::string(sub)); }

  QTemporaryDir dir;
  bool ok = false;
};

// Waits up to `ms` for the process to end; its exit status, or nullopt.
std::optional<int> WaitForExit(pid_t pid, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 || Clock::now() > until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Top-level windows of the display as they appear: each one gets a damage
// record when created, so its first drawing is seen however soon it comes.
class TWindowWatch final {
public:
  TWindowWatch() {
    conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) return;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn, &xcb_damage_id);
    if (!damage || !damage->present) return;
    damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    xcb_discard_reply(conn, xcb_damage_query_version(conn, 1, 1).sequence);
    root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    auto* atom =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof name - 1, name), nullptr);
    if (atom) pidAtom = atom->atom;
    free(atom);
    xcb_flush(conn);
    ready = pidAtom != XCB_NONE;
  }
  ~TWindowWatch() {
    if (conn) xcb_disconnect(conn);
  }
  bool Ready() const { return ready; }

  struct TShown {
    Clock::time_point mapped, drawn;
  };
  // The first window of `pid` mapped, and first drawn into after that.
  std::optional<TShown> WaitForWindowOf(pid_t pid, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    std::optional<Clock::time_point> mapped;
    xcb_window_t window = XCB_NONE;
    while (Clock::now() < until) {
      xcb_generic_event_t* e = xcb_poll_for_event(conn);
      if (!e) {
        pollfd p{xcb_get_file_descriptor(conn), POLLIN, 0};
        poll(&p, 1, 5);
        continue;
      }
      const auto at = Clock::now();
      const uint8_t type = e->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
        xcb_damage_create(conn, xcb_generate_id(conn), c->window,
                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(conn);
      } else if (type == XCB_MAP_NOTIFY && !mapped) {
        const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        if (PidOf(m->window) == static_cast<uint32_t>(pid)) {
          mapped = at;
          window = m->window;
        }
      } else if (type == damageEvent && mapped) {
        const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
        if (d->drawable == window) {
          free(e);
          return TShown{*mapped, at};
        }
      }
      free(e);
    }
    return std::nullopt;
  }

private:
  uint32_t PidOf(xcb_window_t w) {
    auto* r =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr);
    uint32_t pid = 0;
    if (r && xcb_get_property_value_length(r) == 4) std::memcpy(&pid, xcb_get_property_value(r), 4);
    free(r);
    return pid;
  }

  xcb_connection_t* conn = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_atom_t pidAtom = XCB_NONE;
  uint8_t damageEvent = 0;
  bool ready = false;
};

void BM_ProcessStartup(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (xvfb-run -a)");
    return;
  }
  TProgram program(rows);
  TWindowWatch watch;
  if (!program.Ok() || !watch.Ready()) {
    state.SkipWithError(program.Ok() ? "no X display with DAMAGE" : "program folder not made");
    return;
  }
  std::vector<double> mapped, drawn, exited, shutdown;
  bool warm = false;
  for (auto _ : state) {
    for (;;) {
      const auto t0 = Clock::now();
      const pid_t pid = program.Start();
      if (pid < 0) {
        state.SkipWithError("could not start the binary");
        return;
      }
      const auto shown = watch.WaitForWindowOf(pid, 20000);
      if (!shown) {
        Kill(pid);
        state.SkipWithError("no window within 20 s");
        return;
      }
      const auto term = Clock::now();
      kill(pid, SIGTERM);
      const std::optional<int> status = WaitForExit(pid, 20000);
      const auto end = Clock::now();
      if (status != 0) {
        if (!status) Kill(pid);
        state.SkipWithError("did not exit 0 after SIGTERM");
        return;
      }
      if (!warm) {  // the cold run
        warm = true;
        continue;
      }
      mapped.push_back(MsBetween(t0, shown->mapped));
      drawn.push_back(MsBetween(t0, shown->drawn));
      exited.push_back(MsBetween(t0, end));
      shutdown.push_back(MsBetween(term, end));
      state.SetIterationTime(std::chrono::duration<double>(end - t0).count());
      break;
    }
  }
  state.counters["to_window_mapped_ms"] = Median(mapped);
  state.counters["to_first_drawn_ms"] = Median(drawn);
  state.counters["to_exit_after_sigterm_ms"] = Median(exited);
  state.counters["sigterm_to_exit_ms"] = Median(shutdown);
  state.counters["rows"] = 8.0 * rows;
}
BENCHMARK(BM_ProcessStartup)
    ->Arg(10000)
    ->Arg(0)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct TProcStat {
  double cpuSeconds = 0;
  double rssBytes = 0;
};

// CPU time of the whole process (all its threads, ended ones too) and its
// resident size, from /proc.
std::optional<TProcStat> ReadProc(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::ifstream statFile(dir + "/stat");
  std::string line;
  if (!std::getline(statFile, line)) return std::nullopt;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // After the name: field 3 is the state; utime is field 14, stime 15.
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < line.size() && fields.size() < 13) {
    const std::size_t space = line.find(' ', at);
    fields.push_back(line.substr(at, space - at));
    at = space == std::string::npos ? line.size() : space + 1;
  }
  if (fields.size() < 13) return std::nullopt;
  TProcStat s;
  s.cpuSeconds =
      (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status(dir + "/status");
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) s.rssBytes = std::stod(line.substr(6)) * 1024.0;
  return s;
}

// Start-up is over when a whole second passes with (almost) no CPU spent.
bool WaitUntilSettled(pid_t pid, int maxSeconds) {
  std::optional<TProcStat> last = ReadProc(pid);
  for (int i = 0; i < maxSeconds * 4 && last; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::optional<TProcStat> now = ReadProc(pid);
    if (!now) return false;
    if (now->cpuSeconds - last->cpuSeconds <= 0.02) return true;
    last = now;
  }
  return false;
}

// A started program, settled; nullopt and the process ended when it failed.
std::optional<pid_t> StartSettled(TProgram& program) {
  const pid_t pid = program.Start();
  if (pid < 0) return std::nullopt;
  if (!WaitUntilSettled(pid, 60)) {
    Kill(pid);
    return std::nullopt;
  }
  return pid;
}

void StopProgram(pid_t pid) {
  kill(pid, SIGTERM);
  if (!WaitForExit(pid, 30000)) Kill(pid);
}

void BM_ProcessIdle(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double emptyRss = 0;
    {
      TProgram empty(0);
      const std::optional<pid_t> pid = empty.Ok() ? StartSettled(empty) : std::nullopt;
      if (!pid) {
        state.SkipWithError("the program with empty lists did not settle");
        return;
      }
      emptyRss = ReadProc(*pid)->rssBytes;
      StopProgram(*pid);
    }
    TProgram program(rows);
    const std::optional<pid_t> pid = program.Ok() ? StartSettled(program) : std::nullopt;
    if (!pid) {
      state.SkipWithError("the program did not settle");
      return;
    }
    const std::optional<TProcStat> before = ReadProc(*pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(gIdleSeconds));
    const std::optional<TProcStat> after = ReadProc(*pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    StopProgram(*pid);
    if (!before || !after) {
      state.SkipWithError("the program ended while idle");
      return;
    }
    state.counters["idle_cpu_percent"] = 100.0 * (after->cpuSeconds - before->cpuSeconds) / wall;
    state.counters["idle_seconds"] = wall;
    state.counters["rss_mb"] = after->rssBytes / (1024.0 * 1024.0);
    state.counters["rss_empty_mb"] = emptyRss / (1024.0 * 1024.0);
    if (rows > 0) state.counters["rss_bytes_per_row"] = (after->rssBytes - emptyRss) / (8.0 * rows);
  }
  state.SetLabel(std::getenv("DISPLAY") ? "xcb" : "offscreen");
}
BENCHMARK(BM_ProcessIdle)->Arg(100000)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--idle-seconds=", 15) == 0)
      bw::gIdleSeconds = std::max(1, std::atoi(argv[i] + 15));
    else
      rest.push_back(argv[i]);
  }
  return bw::RunBenchmarks(static_cast<int>(rest.size()), rest.data());
}
