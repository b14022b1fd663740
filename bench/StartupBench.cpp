// Start-up: from creating the main window (settings, columns, eight list
// files, the rest of FormCreate) until the window is shown and painted,
// offscreen, with eight lists of 10,000 rows of realistic CP932 text.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "support/BenchSupport.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

std::vector<ListRow> Rows(int count, int list) {
  static const std::string titles[] = {
      Sj("【新品未使用】ロレックス デイトジャスト 腕時計 メンズ 箱・保証書付き"),
      Sj("ポケモンカード 旧裏面 リザードン 初版 美品 ★送料無料★"),
      Sj("ＳＯＮＹ α7 III ボディ ショット数少なめ 付属品完備"),
      Sj("昭和レトロ ブリキ 玩具 ロボット 当時物 動作品"),
  };
  static const std::string yen = Sj(" 円"), day = Sj("日"), waiting = Sj("入札待ち");
  std::vector<ListRow> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ListRow row;
    row.Title = titles[i % 4] + " No." + std::to_string(i);
    row.SubItems = {"x" + std::to_string(100000000 + list * 1000000 + i),
                    std::to_string(1000 + i * 7) + yen, "bidder_" + std::to_string(i % 97),
                    std::to_string(i % 7) + day, "12/24 21:" + std::to_string(10 + i % 50)};
    if (list == 6) row.SubItems.push_back(waiting);
    rows.push_back(std::move(row));
  }
  return rows;
}

void BM_StartupToWindowShown(benchmark::State& state) {
  const int rowsPerList = static_cast<int>(state.range(0));
  QTemporaryDir folder;
  TBenchOutside outside;
  {
    // One run that writes the eight list files the way shutdown does.
    test::TWindowDriver writer(outside, folder.path());
    for (int i = 0; i < 8; ++i) writer.List(i).AppendRows(Rows(rowsPerList, i));
    writer.Close();
  }
  for (auto _ : state) {
    auto window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->Window().show();
    if (!QTest::qWaitForWindowExposed(&window->Window())) state.SkipWithError("window never shown");
    QCoreApplication::processEvents();  // the first paint
    state.PauseTiming();
    if (window->List(0).RowCount() != rowsPerList) state.SkipWithError("lists not loaded");
    window.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = 8.0 * rowsPerList;
}
BENCHMARK(BM_StartupToWindowShown)
    ->Arg(10000)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace bw

int main(int argc, char** argv) { return bw::RunBenchmarks(argc, argv); }
