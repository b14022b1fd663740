// What a full bid record costs start-up: both files at their bound (a
// bids.csv about to rotate and the bids.1.csv before it) read from disk into
// the last attempts, as the engine's start does before the first tick.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/bidding/BidRecordRules.h"
#include "ground/FileBytes.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// A record file just under the bound: refused and won bids on a few
// thousand auctions, each line with the service's sentence or none.
std::string FullRecord(int seed) {
  std::string bytes = BidRecordHeader();
  const std::string reason =
      Sj("申し訳ありません。入札額が低すぎます。25,500円以上で入札してください。");
  for (int i = 0; bytes.size() < kBidRecordRotateBytes - 200; ++i) {
    TBidAttempt a;
    a.When = "2026/07/20 23:15:00";
    a.AuctionId = "b" + std::to_string(100000 + (i * 7 + seed) % 5000);
    a.Amount = std::to_string(1000 + i % 90000);
    a.Second = i % 3 ? "07/20 23:15:00" : "now";
    a.Ms = {1, 40, 41, 95};
    a.Result = i % 2 ? TBidResult::Won : TBidResult::Failed;
    if (a.Result == TBidResult::Failed) a.Reason = reason;
    bytes += BidRecordLine(a);
  }
  return bytes;
}

void BM_LoadFullRecord(benchmark::State& state) {
  char name[] = "/tmp/bw-bench-record-XXXXXX";
  if (!::mkdtemp(name)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = name;
  const std::string old = folder + "/bids.1.csv", cur = folder + "/bids.csv";
  if (!WriteFileAtomically(old, FullRecord(1)) || !WriteFileAtomically(cur, FullRecord(2))) {
    state.SkipWithError("cannot write the record");
    return;
  }
  for (auto _ : state) {
    TBidHistory history;
    for (const std::string& path : {old, cur}) history.AddFile(ReadFileBytes(path).Bytes);
    benchmark::DoNotOptimize(history.LastOfAuction("b100001"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(2 * kBidRecordRotateBytes));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadFullRecord)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

BENCHMARK_MAIN();
