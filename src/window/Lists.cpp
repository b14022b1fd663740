// The eight lists' views over the engine's models: their columns, which
// list a view shows, the tab in front and the rows the person has chosen.
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

#include "ground/ListModel.h"
#include "window/Main.h"

namespace bw {
namespace {

constexpr int kListCount = ListIndex::Count;

// Widths come from a hand-editable file; the header takes no negative size.
int SectionWidth(int width) { return std::clamp(width, kMinColumnWidth, 32767); }

void ApplyColumns(QTreeView& view, TListModel& model) {
  if (view.model() != &model) view.setModel(&model);
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);  // long lists lay out in constant time
  QHeaderView* header = view.header();
  // The last column keeps its own width, so that what is saved is what was set.
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(kMinColumnWidth);
  const auto& columns = model.Columns();
  for (size_t c = 0; c < columns.size(); ++c)
    header->resizeSection(static_cast<int>(c), SectionWidth(columns[c].Width));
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
