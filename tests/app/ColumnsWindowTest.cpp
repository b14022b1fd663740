// The lists' headings in the window: widths that show an auction ID and a
// price whole, the user's own widths kept, and each list's sort on its heading.
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

namespace bw {
namespace {

constexpr int kId = 1, kPrice = 2;

class ColumnsWindow : public testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;

  std::unique_ptr<test::TWindowDriver> Start(const std::string& ini = {}) {
    if (!ini.empty()) {
      EXPECT_TRUE(WriteBytes(folder.path() + QStringLiteral("/Bidwarden.ini"), ini));
    }
    auto window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->HoldTick();
    return window;
  }
  // How wide a cell of `column` must be to show `text` whole in this view.
  static int CellNeeds(test::TWindowDriver& window, int list, int column, const char* text) {
    TListModel& model = window.List(list);
    model.Clear();
    ListRow row{"t", {"x", "x", "x", "x", "x", "x"}, 0};
    row.SubItems[static_cast<size_t>(column - 1)] = Sj(text);
    model.AppendRow(row);
    return window.View(list).sizeHintForIndex(model.index(0, column)).width();
  }
};

TEST_F(ColumnsWindow, AFirstStartShowsATenCharacterIdAndTheHighestPriceWhole) {
  auto window = Start();
  for (int list = 0; list < 8; ++list) {
    QHeaderView& header = *window->View(list).header();
    const int idNeeds = CellNeeds(*window, list, kId, "m999999999");
    EXPECT_GE(header.sectionSize(kId), idNeeds) << list;
    // The design widths alone do it in the program's font, before any widening.
    EXPECT_GE(window->List(list).Columns()[kId].Width, idNeeds) << list;
    if (list != 6) {  // the reservations' third column is the end time
      const int priceNeeds = CellNeeds(*window, list, kPrice, "99,999,999 円");
      EXPECT_GE(header.sectionSize(kPrice), priceNeeds) << list;
      EXPECT_GE(window->List(list).Columns()[kPrice].Width, priceNeeds) << list;
    }
    // Every heading fits with its sort arrow: a sorted column keeps its caption.
    for (int c = 0; c < header.count(); ++c)
      EXPECT_GE(header.sectionSize(c), header.sectionSizeHint(c)) << list << "/" << c;
  }
}

TEST_F(ColumnsWindow, WidthsFromTheSettingsFileStayEvenWhenTheyCutTheText) {
  auto window = Start("[Window]\nColumns1=50\nColumns2=abc\nColumns4=20\n");
  QHeaderView& watch = *window->View(0).header();
  EXPECT_EQ(watch.sectionSize(kId), 50);
  EXPECT_EQ(window->View(1).header()->sectionSize(kId), 50);
  // A value that is no number is the default, which fits.
  EXPECT_GE(watch.sectionSize(kPrice), CellNeeds(*window, 0, kPrice, "99,999,999 円"));
  EXPECT_EQ(watch.sectionSize(4), 20);
  // The won list's two last columns are worked out from Columns4 and 5: the user's.
  EXPECT_EQ(window->View(3).header()->sectionSize(4), 55);
  EXPECT_EQ(window->View(3).header()->sectionSize(5), 55);
  // The close writes back what the window showed.
  ASSERT_TRUE(window->Close());
  auto next = Start();
  EXPECT_EQ(next->View(0).header()->sectionSize(kId), 50);
  EXPECT_EQ(next->View(0).header()->sectionSize(4), 20);
}

ListRow Priced(const char* title, const char* price) {
  return {title, {"x", Sj(price), "-", "-", "-"}, 0};
}

std::vector<std::string> Titles(test::TWindowDriver& window, int list) {
  std::vector<std::string> titles;
  for (const ListRow& r : window.List(list).Rows()) titles.push_back(r.Title);
  return titles;
}

using Order = std::vector<std::string>;

TEST_F(ColumnsWindow, EachListSortsInItsOwnDirectionAndShowsItOnItsHeading) {
  auto window = Start();
  for (int list : {0, 1}) window->List(list).AppendRows({Priced("b", "900"), Priced("a", "1,000")});
  const auto arrow = [&](int list) {
    const QHeaderView& h = *window->View(list).header();
    return std::pair{h.sortIndicatorSection(), h.sortIndicatorOrder()};
  };
  const auto none = arrow(0).first;
  EXPECT_LT(none, 0) << "no arrow before a heading is clicked";

  window->ClickHeading(0, kPrice);
  window->ClickHeading(0, kPrice);
  EXPECT_EQ(Titles(*window, 0), (Order{"a", "b"}));
  EXPECT_EQ(arrow(0), std::pair(kPrice, Qt::DescendingOrder));
  // The bidding list has a direction of its own: its first click sorts ascending.
  window->ClickHeading(1, kPrice);
  EXPECT_EQ(Titles(*window, 1), (Order{"b", "a"}));
  EXPECT_EQ(arrow(1), std::pair(kPrice, Qt::AscendingOrder));
  EXPECT_EQ(arrow(0), std::pair(kPrice, Qt::DescendingOrder));
  EXPECT_EQ(Titles(*window, 0), (Order{"a", "b"}));
  // Another heading of the same list keeps that list's direction.
  window->ClickHeading(0, 0);
  EXPECT_EQ(Titles(*window, 0), (Order{"b", "a"}));
  EXPECT_EQ(arrow(0), std::pair(0, Qt::DescendingOrder));
}

TEST_F(ColumnsWindow, ARealClickOnAHeadingShowsTheDirectionTheRowsTook) {
  // The header turns its own arrow on a mouse click; the list's sort must win.
  auto window = Start();
  window->List(0).AppendRows({Priced("b", "900"), Priced("a", "1,000"), Priced("c", "5")});
  window->ShowTab(0);
  window->Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->Window()));
  QHeaderView& header = *window->View(0).header();
  const auto click = [&](int column) {
    const int x = header.sectionViewportPosition(column) + header.sectionSize(column) / 2;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, header.height() / 2));
  };
  const struct {
    int column;
    Order titles;
    Qt::SortOrder order;
  } clicks[] = {
      {kPrice, {"c", "b", "a"}, Qt::AscendingOrder},
      {kPrice, {"a", "b", "c"}, Qt::DescendingOrder},
      {0, {"c", "b", "a"}, Qt::DescendingOrder},
      {0, {"a", "b", "c"}, Qt::AscendingOrder},
  };
  for (const auto& c : clicks) {
    click(c.column);
    EXPECT_EQ(Titles(*window, 0), c.titles) << c.column;
    EXPECT_EQ(header.sortIndicatorSection(), c.column);
    EXPECT_EQ(header.sortIndicatorOrder(), c.order) << c.column;
  }
}

}  // namespace
}  // namespace bw
