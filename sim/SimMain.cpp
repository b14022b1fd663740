// bidwarden-sim: the auction service's stand-in as a program, for the demo
// and for trying the client by hand.
//   bidwarden-sim --port P --sntp-port Q --scenario FILE [--address A]
//                 [--ports-file F] [--log] [--bodies F] [--ca-out F]
//                 [--connect-delay MS] [--idle-close S]
// Port 0 takes a free port; --ports-file then tells which ("http P" and
// "sntp Q" lines), written once both listen (and the authority written).
// --ca-out writes the certificate authority the sim made at start, as PEM:
// the client trusts it (--ca-file) to reach the sim's https hosts. --bodies appends the body of
// every request that has one, byte for byte: a line "<method> <path>
// <length>", the bytes, a newline. --connect-delay holds every new connection that long
// before it is served (a distant server's round trips); --idle-close closes a connection idle
// that long.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include "Sim.h"
#include "Text.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: bidwarden-sim [--port P] [--sntp-port Q] [--scenario FILE] [--address A]\n"
               "                     [--ports-file F] [--log] [--bodies F] [--ca-out F]\n"
               "                     [--connect-delay MS] [--idle-close S]\n");
}

bool ParsePort(const char* text, uint16_t& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 65535) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// Request targets carry Shift-JIS bytes; the terminal shows UTF-8.
std::string Printable(const std::string& sjis) { return bw::sim::Utf8FromSjis(sjis); }

// What the command line asks for.
struct TArguments {
  bw::sim::SimOptions options;
  std::string scenario, portsFile, bodiesFile, caOut;
  bool log = false;
  long connectDelayMs = 0;
  double idleCloseSeconds = 0;
};

// The exit status when the command line ends the program (help, a mistake);
// nothing when it is to run.
std::optional<int> ReadArguments(int argc, char** argv, TArguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      if (!ParsePort(value(), args.options.httpPort)) return Usage(), 2;
    } else if (arg == "--sntp-port") {
      if (!ParsePort(value(), args.options.sntpPort)) return Usage(), 2;
    } else if (arg == "--scenario") {
      args.scenario = value();
    } else if (arg == "--address") {
      args.options.address = value();
    } else if (arg == "--ports-file") {
      args.portsFile = value();
    } else if (arg == "--log") {
      args.log = true;
    } else if (arg == "--bodies") {
      args.bodiesFile = value();
    } else if (arg == "--ca-out") {
      args.caOut = value();
    } else if (arg == "--connect-delay") {
      char* end = nullptr;
      const char* text = value();
      args.connectDelayMs = std::strtol(text, &end, 10);
      if (*end || args.connectDelayMs < 0) return Usage(), 2;
    } else if (arg == "--idle-close") {
      char* end = nullptr;
      const char* text = value();
      args.idleCloseSeconds = std::strtod(text, &end);
      if (*end || !(args.idleCloseSeconds > 0)) return Usage(), 2;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      Usage();
      return 2;
    }
  }
  return std::nullopt;
}

// Signals are taken by sigwait, not by handlers: blocked in every thread.
sigset_t BlockCloseSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

// A line per answered request on stdout, the bodies to their file.
void TraceRequests(bw::sim::Sim& sim, bool log, std::FILE* bodies) {
  sim.Http().SetTrace([log, bodies](const bw::sim::LoggedRequest& r) {
    if (log) {
      // Arrival by the system clock, in microseconds since 1970, last.
      const long long us = r.wallTime.time_since_epoch().count();
      // A request in a tunnel names its host in the Host header alone: the line shows the address asked for.
      const std::string asked = r.tls ? "https://" + r.host + r.target : r.target;
      std::printf("%s %s -> %d%s%s%s @%lld.%06lld\n", r.method.c_str(), Printable(asked).c_str(), r.status,
                  r.user.empty() ? "" : " (", r.user.c_str(), r.user.empty() ? "" : ")", us / 1000000, us % 1000000);
      std::fflush(stdout);
    }
    if (bodies && !r.body.empty()) {
      // Connections answer on threads of their own; a record stays whole.
      static std::mutex writing;
      std::lock_guard lock(writing);
      std::fprintf(bodies, "%s %s %zu\n", r.method.c_str(), r.path.c_str(), r.body.size());
      std::fwrite(r.body.data(), 1, r.body.size(), bodies);
      std::fputc('\n', bodies);
      std::fflush(bodies);
    }
  });
}

// Written whole, then renamed into place: a reader never sees half of it.
void WritePortsFile(const std::string& portsFile, const bw::sim::Sim& sim) {
  const std::string tmp = portsFile + ".tmp";
  {
    std::ofstream out(tmp);
    out << "http " << sim.HttpPort() << "\nsntp " << sim.SntpPort() << "\n";
  }
  std::rename(tmp.c_str(), portsFile.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (const std::optional<int> status = ReadArguments(argc, argv, args)) return *status;
  const sigset_t set = BlockCloseSignals();

  bw::sim::Sim sim(args.options);
  std::string error;
  if (!args.scenario.empty() && !sim.LoadScenarioFile(args.scenario, &error)) {
    std::fprintf(stderr, "bidwarden-sim: %s\n", error.c_str());
    return 1;
  }
  std::FILE* bodies = nullptr;
  if (!args.bodiesFile.empty() && !(bodies = std::fopen(args.bodiesFile.c_str(), "ab"))) {
    std::fprintf(stderr, "bidwarden-sim: cannot open %s\n", args.bodiesFile.c_str());
    return 1;
  }
  if (args.log || bodies) TraceRequests(sim, args.log, bodies);
  sim.Http().SetConnectDelay(std::chrono::milliseconds(args.connectDelayMs));
  sim.Http().SetIdleClose(std::chrono::milliseconds(static_cast<long long>(args.idleCloseSeconds * 1000)));
  if (!sim.Start(&error)) {
    std::fprintf(stderr, "bidwarden-sim: %s\n", error.c_str());
    return 1;
  }
  if (!args.caOut.empty() && !sim.WriteAuthority(args.caOut, &error)) {
    std::fprintf(stderr, "bidwarden-sim: %s\n", error.c_str());
    return 1;
  }
  const size_t auctions = sim.Model().With([](const bw::sim::WorldData& w) { return w.auctions.size(); });
  std::printf("bidwarden-sim: HTTP proxy (CONNECT to TLS) on %s:%u, SNTP on %s:%u (UDP), %zu auctions%s%s\n",
              args.options.address.c_str(), sim.HttpPort(), args.options.address.c_str(), sim.SntpPort(), auctions,
              args.scenario.empty() ? "" : " from ", args.scenario.c_str());
  std::fflush(stdout);
  if (!args.portsFile.empty()) WritePortsFile(args.portsFile, sim);
  int sig = 0;
  sigwait(&set, &sig);
  std::printf("bidwarden-sim: stopping (%s)\n", strsignal(sig));
  sim.Stop();
  return 0;
}
