// The sim must never be the bottleneck of a measurement: a 200-row status
// page, over loopback through the sim as a proxy, and rendered alone.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "Sim.h"

namespace {

void Fill(bw::sim::Sim& sim) {
  sim.AddAccount("bench", "pw");
  sim.SignInBrowser("bench");
  std::vector<std::string> ids;
  const auto now = sim.Clock().Now();
  for (int i = 0; i < 200; ++i) {
    bw::sim::Auction a;
    a.id = (i % 2 ? "b" : "c") + std::to_string(10000000 + i);
    a.title = "ベンチマーク用の商品 " + std::to_string(i) + " ギター アンプ エフェクター";
    a.seller = "seller" + std::to_string(i % 7);
    a.price = 1000 + i * 150;
    a.bidder = "bidder" + std::to_string(i % 11);
    a.bids = i % 9;
    a.end = now + std::chrono::minutes(5 + i * 13);
    sim.PutAuction(a);
    ids.push_back(a.id);
  }
  sim.Watch("bench", ids);
  sim.Model().With([](bw::sim::WorldData& w) { w.statusPageSize = 200; });
}

size_t Discard(char*, size_t size, size_t n, void* bytes) {
  *static_cast<size_t*>(bytes) += size * n;
  return size * n;
}

// One sim for every run and thread: started once, kept to the end.
bw::sim::Sim& SharedSim() {
  static bw::sim::Sim* sim = [] {
    auto* s = new bw::sim::Sim(bw::sim::SimOptions{.sntp = false});
    Fill(*s);
    std::string error;
    if (!s->Start(&error)) return static_cast<bw::sim::Sim*>(nullptr);
    s->Http().SetLogLimit(1000);
    return s;
  }();
  return *sim;
}

// Each thread is one keep-alive connection, as each transfer slot of the
// program is; items per second add up over the threads.
void BM_SimStatusPage200RowsOverLoopback(benchmark::State& state) {
  bw::sim::Sim& sim = SharedSim();
  CURL* curl = curl_easy_init();
  const std::string proxy = sim.ProxyAddress();
  size_t bytes = 0;
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  curl_easy_setopt(curl, CURLOPT_URL,
                   "http://user.auction.example/jp/show/mystatus?select=watchlist&&watchclosed=0");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) {
      state.SkipWithError("transfer failed");
      break;
    }
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (status != 200) state.SkipWithError("not 200");
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SimStatusPage200RowsOverLoopback)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(2)
    ->Threads(4);

void BM_SimStatusPage200RowsRenderOnly(benchmark::State& state) {
  bw::sim::Sim sim(bw::sim::SimOptions{.sntp = false});
  Fill(sim);
  bw::sim::Service service(sim.Model(), sim.Clock());
  bw::sim::Request req;
  req.method = "GET";
  req.host = "user.auction.example";
  req.path = "/jp/show/mystatus";
  req.query = "select=watchlist&&watchclosed=0";
  for (auto _ : state) benchmark::DoNotOptimize(service.Handle(req));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimStatusPage200RowsRenderOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
