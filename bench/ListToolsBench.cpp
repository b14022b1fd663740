// The list tools at 100,000 rows in the real window: a heading click on the
// watch list in front (sort, the rows moved in the model, the view laid out
// and painted again), and the CSV export's write of the list.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

#include "ground/ListModel.h"
#include "ground/ListTools.h"
#include "support/BenchSupport.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

constexpr int kRows = 100000;

struct TFixture {
  QTemporaryDir folder;
  TBenchOutside outside;
  std::unique_ptr<test::TWindowDriver> window;
  TFixture() {
    window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->HoldTick();
    window->ShowTab(0);
    window->Window().show();
    window->List(0).AppendRows(MakeBenchRows(kRows));
    QApplication::processEvents();
  }
};

std::unique_ptr<TFixture>& FixtureSlot() {
  static std::unique_ptr<TFixture> f;
  return f;
}

TFixture& Fixture() {
  if (!FixtureSlot()) FixtureSlot() = std::make_unique<TFixture>();
  return *FixtureSlot();
}

// By `column` (its heading's sort key, 1-based) in one direction or the other.
bool Sorted(const TListModel& model, int sortColumn) {
  const auto& rows = model.Rows();
  const auto inOrder = [&](bool descending) {
    for (size_t i = 1; i < rows.size(); ++i)
      if (CompareListRows(rows[i - 1], rows[i], 0, sortColumn, descending) > 0) return false;
    return true;
  };
  return inOrder(false) || inOrder(true);
}

// Column 0 title, 1 ID (text), 2 price, 3 bidder (text), 4 remaining time,
// 5 end time (text). Each click starts from shuffled rows; clicking the same
// heading again flips the direction, so both directions are in the figure.
void BM_SortByHeadingClick(benchmark::State& state) {
  TFixture& fx = Fixture();
  const int column = static_cast<int>(state.range(0));
  TListModel& model = fx.window->List(0);
  std::vector<int> order(static_cast<size_t>(model.RowCount()));
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 rng(1);
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(order.begin(), order.end(), rng);
    model.Reorder(order);
    QApplication::processEvents();
    state.ResumeTiming();
    fx.window->ClickHeading(0, column);
    QApplication::processEvents();  // the view's layout and paint
  }
  if (!Sorted(model, column + 1)) state.SkipWithError("not sorted");
  state.counters["rows"] = model.RowCount();
}

void BM_ExportWrite(benchmark::State& state) {
  TFixture& fx = Fixture();
  const QString path = fx.folder.path() + QStringLiteral("/export.csv");
  for (auto _ : state)
    if (!fx.window->Engine().Lists().WriteListFile(path, 0)) state.SkipWithError("export failed");
  state.counters["rows"] = fx.window->List(0).RowCount();
  state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_SortByHeadingClick)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  return bw::RunBenchmarks(argc, argv, [] { bw::FixtureSlot().reset(); });
}
