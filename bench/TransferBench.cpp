// Transfer speed, with the window's event loop sleeping between events as it
// does in the program (no polling: a wake-up of the loop is part of each
// figure).
//   BM_StartToRequest: from StartTransfer on the engine to the request's
//     arrival at the sim (through its proxy address, in its TLS tunnel);
//     median and p99 counters. /0: on the connection the request before left
//     open; /1: the sim closes every connection, and each request opens a new
//     one, resuming its TLS session; /2: the same with no session to resume,
//     a full handshake. full_handshakes and resumed_handshakes count them.
//   BM_BodyWorkerVsPlainCurl: a 10 MB body from a loopback server into a
//     file, through the worker (1024-byte pieces, reports to status panel 2)
//     and through plain libcurl writing the same file, in turns, both by wall
//     time; the ratio plain/worker is taken pair by pair, so a machine whose
//     speed drifts during the run still compares like with like.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>
#include "support/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/transfer/LoopbackServer.h"
#include "Sim.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/HttpThread.h"
#include "platform/SystemOutside.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Starts a transfer on the engine's list slot and sleeps in the event loop
// until its completion has run.
void TransferAndWait(test::TWindowDriver& window, const std::string& url, const QString& file) {
  QEventLoop loop;
  if (window.Engine().Transfers().StartTransfer(TSlot::ListThread, url, false, file,
                                                [&](const TTransferOutcome&) { loop.quit(); }, {}))
    loop.exec();
}

void BM_StartToRequest(benchmark::State& state) {
  sim::Sim service;
  std::string error;
  if (!service.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  service.Http().SetKeepAlive(state.range(0) == 0);
  service.Http().SetSessionTickets(state.range(0) != 2);
  sim::Auction a;
  a.id = "b101";
  a.title = "bench";
  a.seller = "bob";
  a.start = service.Clock().Now() - std::chrono::hours(1);
  a.end = service.Clock().Now() + std::chrono::hours(24);
  service.PutAuction(a);

  QTemporaryDir folder;
  TSystemOutside outside;
  test::TWindowDriver window(outside, folder.path());
  window.HoldTick();
  TAppSettings& settings = window.Settings();
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = service.HttpPort();
  settings.ConnectCheck = true;  // as shipped: one more trip to the main thread
  const std::string url = ItemPageUrl("b101");

  std::vector<double> micros;
  // The first request's handshake, made before the measured ones; in the
  // first case it is the process's first TLS connection.
  const auto first = std::chrono::system_clock::now();
  TransferAndWait(window, url, QStringLiteral("b101.html"));
  if (!service.Requests().empty())
    state.counters["first_ms"] =
        static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                service.Requests().front().wallTime - first)
                                .count()) /
        1000.0;
  const sim::TlsHandshakes before = service.Http().Handshakes();
  for (auto _ : state) {
    service.Http().ClearRequests();
    const auto t0 = std::chrono::system_clock::now();
    TransferAndWait(window, url, QStringLiteral("b101.html"));
    const auto requests = service.Requests();
    if (requests.empty()) {
      state.SkipWithError("no request reached the sim");
      break;
    }
    micros.push_back(static_cast<double>(
        std::chrono::duration_cast<std::chrono::microseconds>(requests.front().wallTime - t0)
            .count()));
  }
  state.counters["median_ms"] = Percentile(micros, 0.5) / 1000.0;
  state.counters["p99_ms"] = Percentile(micros, 0.99) / 1000.0;
  const sim::TlsHandshakes after = service.Http().Handshakes();
  state.counters["full_handshakes"] = static_cast<double>(after.full - before.full);
  state.counters["resumed_handshakes"] = static_cast<double>(after.resumed - before.resumed);
  service.Stop();
}
BENCHMARK(BM_StartToRequest)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond);

constexpr std::size_t kBody = 10 * 1024 * 1024;

test::TLoopbackServer& BodyServer() {
  static test::TLoopbackServer server([](const test::TRawRequest&) {
    static const std::string body(kBody, 'b');
    test::TScriptedAnswer a;
    a.body = body;
    return a;
  });
  return server;
}

std::string BodyUrl() { return "http://" + BodyServer().Address() + "/body"; }

std::size_t WriteToFile(char* data, std::size_t size, std::size_t n, void* file) {
  return std::fwrite(data, size, n, static_cast<std::FILE*>(file)) * size;
}

bool PlainCurlBody(const std::string& url, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  CURL* h = curl_easy_init();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, file);
  const CURLcode rc = curl_easy_perform(h);
  curl_easy_cleanup(h);
  std::fclose(file);
  return rc == CURLE_OK;
}

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_BodyWorkerVsPlainCurl(benchmark::State& state) {
  QTemporaryDir folder;
  TSystemOutside outside;
  test::TWindowDriver window(outside, folder.path());
  window.HoldTick();
  window.Settings().ConnectCheck = false;
  const std::string url = BodyUrl();
  const std::string plainPath =
      QString(folder.path() + QStringLiteral("/plain.html")).toStdString();
  std::vector<double> worker, plain, ratio;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!PlainCurlBody(url, plainPath)) {
      state.SkipWithError("plain libcurl failed");
      break;
    }
    plain.push_back(SecondsSince(t0));
    t0 = std::chrono::steady_clock::now();
    TransferAndWait(window, url, QStringLiteral("body.html"));
    worker.push_back(SecondsSince(t0));
    if (QFileInfo(window.DataPath(QStringLiteral("body.html"))).size() !=
        static_cast<qint64>(kBody)) {
      state.SkipWithError("worker body incomplete");
      break;
    }
    ratio.push_back(plain.back() / worker.back());
    state.SetIterationTime(plain.back() + worker.back());
  }
  const double mb = static_cast<double>(kBody) / 1e6;
  state.counters["worker_MB_per_s"] = mb / Percentile(worker, 0.5);
  state.counters["plain_MB_per_s"] = mb / Percentile(plain, 0.5);
  state.counters["plain_over_worker"] = Percentile(ratio, 0.5);
  state.counters["plain_over_worker_min"] = Percentile(ratio, 0.0);
}
BENCHMARK(BM_BodyWorkerVsPlainCurl)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
