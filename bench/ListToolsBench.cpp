// The list tools at 100,000 rows in the real window: a heading click on the
// watch list in front (sort, the rows moved in the model, the view laid out
// and painted again), and the CSV export's write of the list.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

#include "ground/ListModel.h"
#include "ground/ListTools.h"
#include "support/BenchSupport.h"
#include "window/Main.h"

namespace bw {
namespace {

constexpr int kRows = 100000;

struct TFixture {
  QTemporaryDir folder;
  TBenchOutside outside;
  std::unique_ptr<TMainForm> form;
  TFixture() {
    form = std::make_unique<TMainForm>(outside, folder.path());
    form->Tick.Timer1.stop();
    form->PageControl1->setCurrentIndex(0);
    form->show();
    form->ListModel(0)->AppendRows(MakeBenchRows(kRows));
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

bool Sorted(const TMainForm& form, const TListModel& model) {
  const auto& rows = model.Rows();
  for (size_t i = 1; i < rows.size(); ++i)
    if (CompareListRows(rows[i - 1], rows[i], 0, form.SortColumn, form.SortDescending) > 0)
      return false;
  return true;
}

// Column 0 title, 1 ID (text), 2 price, 3 bidder (text), 4 remaining time,
// 5 end time (text). Each click starts from shuffled rows; clicking the same
// heading again flips the direction, so both directions are in the figure.
void BM_SortByHeadingClick(benchmark::State& state) {
  TFixture& fx = Fixture();
  const int column = static_cast<int>(state.range(0));
  TListModel& model = *fx.form->ListModel(0);
  std::vector<int> order(static_cast<size_t>(model.RowCount()));
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 rng(1);
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(order.begin(), order.end(), rng);
    model.Reorder(order);
    QApplication::processEvents();
    state.ResumeTiming();
    fx.form->ListView7ColumnClick(fx.form->ListView1, column);
    QApplication::processEvents();  // the view's layout and paint
  }
  if (fx.form->SortColumn != column + 1 || !Sorted(*fx.form, model))
    state.SkipWithError("not sorted");
  state.counters["rows"] = model.RowCount();
}

void BM_ExportWrite(benchmark::State& state) {
  TFixture& fx = Fixture();
  const QString path = fx.folder.path() + QStringLiteral("/export.csv");
  for (auto _ : state)
    if (!fx.form->WriteListFile(path, 0)) state.SkipWithError("export failed");
  state.counters["rows"] = fx.form->ListModel(0)->RowCount();
  state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_SortByHeadingClick)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bw

int main(int argc, char** argv) {
  return bw::RunBenchmarks(argc, argv, [] { bw::FixtureSlot().reset(); });
}
