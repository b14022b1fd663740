// The eight lists' views over the engine's models: their columns, which
// list a view shows, the tab in front and the rows the person has chosen.
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "window/Main.h"

namespace bw {
namespace {

constexpr int kListCount = ListIndex::Count;

// Widths come from a hand-editable file; the header takes no negative size.
int SectionWidth(int width) { return std::clamp(width, kMinColumnWidth, 32767); }

// What column `c` needs in this view's font: its heading with the sort
// arrow, and a cell showing its sample whole.
int FontWidth(const QTreeView& view, int c, const TListColumn& column) {
  int width = view.header()->sectionSizeHint(c);
  if (!column.Sample.empty()) {
    QStyleOptionViewItem cell;
    cell.initFrom(&view);
    cell.font = view.font();
    cell.fontMetrics = view.fontMetrics();
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = QStr(column.Sample);
    const QSize size = view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, {}, &view);
    width = std::max(width, size.width());
  }
  return width;
}

void ApplyColumns(QTreeView& view, TListModel& model) {
  if (view.model() != &model) view.setModel(&model);
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);  // long lists lay out in constant time
  QHeaderView* header = view.header();
  // The last column keeps its own width, so that what is saved is what was set.
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(kMinColumnWidth);
  const auto& columns = model.Columns();
  for (size_t c = 0; c < columns.size(); ++c) {
    const int section = static_cast<int>(c);
    // A width the user set stays as it is, even when this font cuts it.
    const int width = SectionWidth(columns[c].Width);
    header->resizeSection(section, columns[c].Stored
                                       ? width
                                       : std::max(width, FontWidth(view, section, columns[c])));
  }
}

}  // namespace

void TMainForm::SetupColumns() {
  engine.Lists().SetupColumns();
  for (int i = 0; i < kListCount; ++i)
    if (QTreeView* view = ListViewByIndex(i)) ApplyColumns(*view, *ListModel(i));
}

QTreeView* TMainForm::ListViewByIndex(int index) const {
  switch (index) {
    case 0: return ListView1;
    case 1: return ListView2;
    case 2: return ListView3;
    case 3: return ListView4;
    case 4: return ListView5;
    case 5: return ListView6;
    case 6: return ListView7;
    case 7: return ListView8;
    default: return nullptr;
  }
}

int TMainForm::ActiveListIndex() const {
  if (!PageControl1) return 0;
  const QWidget* page = PageControl1->currentWidget();
  if (!page) return 0;
  for (int i = 0; i < kListCount; ++i) {
    const QTreeView* view = ListViewByIndex(i);
    if (view && (view == page || page->isAncestorOf(view))) return i;
  }
  const int tab = PageControl1->currentIndex();
  return tab >= 0 && tab < kListCount ? tab : 0;
}

std::vector<int> TMainForm::SelectedRows(int index) const {
  std::vector<int> rows;
  const QTreeView* view = ListViewByIndex(index);
  if (!view || !view->selectionModel()) return rows;
  for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TMainForm::SelectedRow(int index) const {
  const QTreeView* view = ListViewByIndex(index);
  if (!view || !view->selectionModel()) return -1;
  const QModelIndexList rows = view->selectionModel()->selectedRows();
  if (!rows.isEmpty()) return rows.front().row();
  const QModelIndex current = view->currentIndex();
  return current.isValid() && view->selectionModel()->isSelected(current) ? current.row() : -1;
}

}  // namespace bw
