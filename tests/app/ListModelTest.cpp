/*
 * Drives the list model directly, without a window: rows go in through its own calls and are read
 * back through Qt's index and data interface as well as its row accessors. Column 0 shows the
 * title and column c shows sub-item c - 1, so sub-items beyond the last column are stored but not
 * displayed. Row keys identify a row while its position changes.
 */
#include "ground/ListModel.h"
#include "ground/SjisText.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QTextDocument>

namespace bw {
namespace {

ListRow Row(std::string title, std::string id) {
  return {std::move(title), {std::move(id), "1", "b", "r", "-"}};
}

TEST(ListModel, StaysConsistentThroughEveryChange) {
  TListModel model;
  // Attached before the first change, since it checks the model on its signals; in Fatal mode a
  // broken rule aborts the run, so the steps below need no expectations of their own.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetColumns({{Sj("タイトル"), 300, Qt::AlignLeft}, {Sj("商品ID"), 70, Qt::AlignRight}});
  model.AppendRows({Row("a", "x1"), Row("b", "x2"), Row("c", "x3")});
  model.AppendRow(Row("d", "x4"));
  model.InsertRow(0, Row("z", "x0"));
  model.SetSubItem(1, 0, "y1");
  model.SetSubItem(1, 9, "far");  // grows the row; not a shown column
  model.SetTitle(2, "B");
  // Five rows need five entries: z, a, B, c, d becomes d, c, B, a, z. Removing two from row 1 then
  // leaves d, a, z, so row 5 does not exist.
  model.Reorder({4, 3, 2, 1, 0});
  model.RemoveRows(1, 2);
  model.RemoveRows(5, 1);  // out of range: nothing
  model.SetColumnAlign(0, Qt::AlignRight);
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(ListModel, ShowsTitleAndSubItemsByColumn) {
  TListModel model;
  model.SetColumns(
      {{"t", 300, Qt::AlignLeft}, {"id", 70, Qt::AlignRight}, {"p", 80, Qt::AlignRight}});
  model.AppendRows(
      {{Sj("時計"), {"x1", Sj("1,000 円"), "b", "r", "-", "hidden"}}, {"short", {"x2"}}});
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString::fromUtf8("時計"));
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString::fromUtf8("1,000 円"));
  EXPECT_EQ(model.data(model.index(1, 2)).toString(), QString());  // fewer sub-items than columns
  EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("id"));
  EXPECT_EQ(model.Row(0).SubItems.size(), 6u);  // a seventh field is kept, not shown
}

TEST(ListModel, TooltipsShowASellersMarkupAsText) {
  TListModel model;
  model.SetColumns({{"t", 300, Qt::AlignLeft}, {"id", 70, Qt::AlignRight}});
  const std::string titles[] = {"<img src=\"file:///etc/x.png\">", "<b>bold</b> & \"q\"", "a < b",
                                Sj("時計  2個"), ""};
  for (const std::string& t : titles) model.AppendRow(Row(t, "<i>x1</i>"));
  // What a tooltip shows: rich text when Qt takes it for markup, else the text.
  const auto shown = [](const QString& tip) {
    // Plain text must skip setHtml, which would collapse the two blanks in the fourth title.
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
  };
  for (int r = 0; r < model.rowCount(); ++r) {
    for (int c = 0; c < 2; ++c) {
      const QModelIndex i = model.index(r, c);
      EXPECT_EQ(shown(model.data(i, Qt::ToolTipRole).toString()).toStdString(),
                model.data(i).toString().toStdString());
    }
  }
}

TEST(ListModel, KeysFollowTheirRows) {
  TListModel a, b;
  a.AppendRows({Row("r0", "x0"), Row("r1", "x1"), Row("r2", "x2")});
  const std::uint64_t key = b.AppendRow(Row("other", "y"));
  const std::uint64_t k1 = a.Row(1).Key;
  EXPECT_NE(k1, 0u);
  EXPECT_NE(k1, key);  // unique across lists too
  // r1 stays in the middle here, then the insertion at the top moves it from row 1 to 2, and x0
  // from 2 to 3.
  a.Reorder({2, 1, 0});
  a.InsertRow(0, Row("new", "x9"));
  EXPECT_EQ(a.FindRowByKey(k1), 2);
  EXPECT_EQ(a.Row(2).Title, "r1");
  EXPECT_EQ(a.FindRowById("x0"), 3);
  a.RemoveRows(2, 1);
  EXPECT_EQ(a.FindRowByKey(k1), -1);
  EXPECT_EQ(a.FindRowByKey(0), -1);
  // The length fits the three rows, but 0 repeats and 2 is absent; applying it would duplicate
  // "new" and lose r0.
  a.Reorder({0, 0, 1});  // not a permutation: left alone
  EXPECT_EQ(a.Row(0).Title, "new");
  EXPECT_EQ(a.Row(1).Title, "r2");
}

}  // namespace
}  // namespace bw
