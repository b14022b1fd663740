// Loading a list file into its model and writing it back, through the
// list store's own LoadListFile and WriteListFile, with realistic CP932 rows.
// Reports rows per second and the resident memory the loaded rows take.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>
#include "support/BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

// The window is declared last, so it is destroyed first, while the folder and the outside it was
// built on still exist.
struct TFixture {
  QTemporaryDir folder;
  TBenchOutside outside;
  std::unique_ptr<test::TWindowDriver> window;
  TFixture() { window = std::make_unique<test::TWindowDriver>(outside, folder.path()); }
  TListStore& Lists() { return window->Engine().Lists(); }
};

// Made on first use, ended before the application object.
std::unique_ptr<TFixture>& FixtureSlot() {
  static std::unique_ptr<TFixture> f;
  return f;
}

// One window serves both benchmarks and all row counts, so each benchmark keeps to its own list (1
// for loading, 2 for writing) and empties it when done.
TFixture& Fixture() {
  if (!FixtureSlot()) FixtureSlot() = std::make_unique<TFixture>();
  return *FixtureSlot();
}

// A failed open or write ends the whole process, so no load is timed against a file that could not
// be written.
void WriteFile(const QString& path, const std::vector<ListRow>& rows) {
  std::string bytes;
  for (const auto& r : rows) AppendListLine(bytes, r);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
    std::abort();
}

void BM_LoadListFile(benchmark::State& state) {
  TFixture& fx = Fixture();
  const int count = static_cast<int>(state.range(0));
  WriteFile(fx.Lists().ListFilePath(1), MakeBenchRows(count));
  TListModel* model = fx.Lists().Model(1);
  for (auto _ : state) {
    // Emptying the list and trimming the heap stay outside the timing; each timed load then starts
    // from no rows.
    state.PauseTiming();
    model->Clear();
    malloc_trim(0);
    state.ResumeTiming();
    fx.Lists().LoadListFile(1);
  }
  if (model->RowCount() != count) state.SkipWithError("rows missing");
  // Memory of one load from an empty list.
  model->Clear();
  // Without this trim the load could reuse freed blocks that are still resident, and the growth
  // would read too low.
  malloc_trim(0);
  const double before = ResidentMB();
  fx.Lists().LoadListFile(1);
  state.counters["rss_growth_MB"] = ResidentMB() - before;
  // The rate multiplies the count by the iterations and divides by the time: 10000 rows at 20 ms a
  // load give 500000 rows per second.
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  model->Clear();
  malloc_trim(0);
}

void BM_WriteListFile(benchmark::State& state) {
  TFixture& fx = Fixture();
  const int count = static_cast<int>(state.range(0));
  TListModel* model = fx.Lists().Model(2);
  model->Clear();
  // The rows go straight into the model, so this figure does not depend on loading.
  model->AppendRows(MakeBenchRows(count));
  const QString path = fx.Lists().ListFilePath(2);
  for (auto _ : state) {
    if (!fx.Lists().WriteListFile(path, 2)) state.SkipWithError("write failed");
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
  // Each iteration writes the same path, so this is the size of one list file.
  state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
  model->Clear();
}

BENCHMARK(BM_LoadListFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteListFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

// A function's static would otherwise live until after main returns; the callback empties the slot
// earlier.
int main(int argc, char** argv) {
  return bw::RunBenchmarks(argc, argv, [] { bw::FixtureSlot().reset(); });
}
