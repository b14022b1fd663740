// Transfer speed.
//   BM_StartToRequest: from StartTransfer on the window to the request's
//     arrival at the sim (through its proxy address); median and p99 counters.
//   BM_WorkerBody / BM_PlainCurlBody: a 10 MB body from a loopback server into
//     a file, through the worker (1024-byte pieces, reports to status panel 2)
//     and through plain libcurl writing the same file, in the same run.
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/transfer/LoopbackServer.h"
#include "Sim.h"
#include "app/Main.h"
#include "platform/SystemOutside.h"
#include "transfer/Endpoints.h"
#include "transfer/HttpThread.h"

namespace bw {
namespace {

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void PumpUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_StartToRequest(benchmark::State& state) {
  sim::Sim service;
  std::string error;
  if (!service.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  sim::Auction a;
  a.id = "b101";
  a.title = "bench";
  a.seller = "bob";
  a.start = service.Clock().Now() - std::chrono::hours(1);
  a.end = service.Clock().Now() + std::chrono::hours(24);
  service.PutAuction(a);

  QTemporaryDir folder;
  TSystemOutside outside;
  TMainForm form(outside, folder.path());
  form.Tick.Timer1.stop();
  form.AppSettings.Alive = true;
  form.AppSettings.Name = "127.0.0.1";
  form.AppSettings.Port = service.HttpPort();
  form.AppSettings.ConnectCheck = true;  // as shipped: one more trip to the main thread
  const std::string url = ItemPageUrl("b101");

  std::vector<double> micros;
  for (auto _ : state) {
    service.Http().ClearRequests();
    const auto t0 = std::chrono::system_clock::now();
    form.StartTransfer(TSlot::ListThread, url, false, QStringLiteral("b101.html"),
                       [](const TTransferOutcome&) {}, "bench");
    PumpUntil([&] { return !service.Requests().empty(); });
    const auto arrived = service.Requests().front().wallTime;
    micros.push_back(static_cast<double>(
        std::chrono::duration_cast<std::chrono::microseconds>(arrived - t0).count()));
    state.PauseTiming();
    PumpUntil([&] { return !form.AnyTransferRunning(); });
    state.ResumeTiming();
  }
  state.counters["median_ms"] = Percentile(micros, 0.5) / 1000.0;
  state.counters["p99_ms"] = Percentile(micros, 0.99) / 1000.0;
  service.Stop();
}
BENCHMARK(BM_StartToRequest)->Iterations(500)->Unit(benchmark::kMillisecond);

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

void BM_WorkerBody(benchmark::State& state) {
  QTemporaryDir folder;
  TSystemOutside outside;
  TMainForm form(outside, folder.path());
  form.Tick.Timer1.stop();
  form.AppSettings.ConnectCheck = false;
  const std::string url = BodyUrl();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bool done = false;
    form.StartTransfer(TSlot::ListThread, url, false, QStringLiteral("body.html"), [&](const TTransferOutcome&) {
      done = true;
    }, {});
    PumpUntil([&] { return done; });
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBody));
}
BENCHMARK(BM_WorkerBody)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

std::size_t WriteToFile(char* data, std::size_t size, std::size_t n, void* file) {
  return std::fwrite(data, size, n, static_cast<std::FILE*>(file)) * size;
}

void BM_PlainCurlBody(benchmark::State& state) {
  QTemporaryDir folder;
  const std::string path = QString(folder.path() + QStringLiteral("/body.html")).toStdString();
  const std::string url = BodyUrl();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, file);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_cleanup(h);
    std::fclose(file);
    if (rc != CURLE_OK) state.SkipWithError(curl_easy_strerror(rc));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBody));
}
BENCHMARK(BM_PlainCurlBody)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
