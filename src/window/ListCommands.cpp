// The commands that work on the list in front as a whole: sort by a clicked
// column, the price total, CSV export, clearing the search list, and the
// command states that follow the tab.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "ground/FileBytes.h"
#include "ground/ListModel.h"
#include "ground/ListTools.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "window/Main.h"

namespace bw {
namespace {

constexpr int kSearchList = 5;

std::int32_t TotalOf(const TListModel* model) { return model ? ListTotal(model->Rows()) : 0; }

std::string PanelTotal(std::int32_t total) {
  static const std::string before = Sj("合計 "), after = Sj(" 円");
  return before + std::to_string(total) + after;
}

}  // namespace

void TMainForm::ListView7ColumnClick(QTreeView* sender, int column) {
  // The list clicked decides the column kinds; it is the list in front.
  int index = -1;
  for (int i = 0; i < ListIndex::Count && index < 0; ++i)
    if (ListViewByIndex(i) == sender) index = i;
  TListModel* model = ListModel(index);
  if (!model || column < 0) return;
  TListSort& sort = Sorts[static_cast<size_t>(index)];
  sort.Click(column);
  // The view is not repainted row by row while its rows move.
  sender->setUpdatesEnabled(false);
  model->Sort(index, sort.Column, sort.Descending);
  sender->setUpdatesEnabled(true);
  // The heading shows the list's own sort, whatever its click turned.
  sender->header()->setSortIndicator(column,
                                     sort.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TMainForm::TotalClick() {
  const int index = ActiveListIndex();
  if (index < 0 || index > 4) return;
  const std::int32_t total = TotalOf(ListModel(index));
  SetStatusPanel(1, PanelTotal(total));
  static const std::string before = Sj("合計金額は "), after = Sj(" 円です。");
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Bidwarden"),
                  QStr(before + std::to_string(total) + after), QMessageBox::Ok, this);
  engine.World().RunModal(box);
}

void TMainForm::PageControl1Change() {
  const int index = ActiveListIndex();
  if (mnBidReserve) mnBidReserve->setEnabled(index == 0 || index == 1 || index == kSearchList);
  SetStatusPanel(1, index >= kSearchList ? std::string() : PanelTotal(TotalOf(ListModel(index))));
}

void TMainForm::Show1Click() {
  if (ListClear) ListClear->setEnabled(ActiveListIndex() == kSearchList);
}

void TMainForm::ListClearClick() {
  if (ActiveListIndex() != kSearchList) return;
  if (TListModel* search = ListModel(kSearchList)) search->Clear();
}

void TMainForm::ExportClick() {
  // The list is the one in front when the command was given.
  const int index = ActiveListIndex();
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStr(Sj("CSV形式 (*.csv)")));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // Beside the program as it was described; an installed program's folder is
  // no place for the user's files.
  dialog.setDirectory(engine.Run().Files().BesideProgram ? ProgramFolder : QDir::homePath());
  if (engine.World().RunModal(dialog) != QDialog::Accepted || IsClosing()) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return;
  const QString path = chosen.front();
  if (const TWriteResult written = engine.Lists().WriteListFile(path, index); !written)
    ShowMessage(WithReason(SjWithPath("ﾌｧｲﾙ %s を作成できません", path), written.Error),
                TMessageIcon::Warning, TMessageButtons::Ok);
}

}  // namespace bw
