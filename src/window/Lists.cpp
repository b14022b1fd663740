// The eight auction lists: their models and columns, the list files, and
// finding a list by its index or by the tab in front.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <cerrno>

#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/Main.h"

namespace bw {
namespace {

constexpr int kListCount = ListIndex::Count;
constexpr int kReservationList = ListIndex::Reservations;

TListColumn Col(std::string_view utf8Caption, int width, Qt::Alignment align) {
  return {Sj(utf8Caption), width, align};
}

// ListView1's own columns; the settings then set their widths.
std::vector<TListColumn> DesignColumns() {
  return {
      Col("タイトル", 300, Qt::AlignLeft),   Col("商品ID", 70, Qt::AlignRight),
      Col("現在の価格", 80, Qt::AlignRight), Col("入札者", 110, Qt::AlignLeft),
      Col("残り時間", 60, Qt::AlignRight),   Col("終了日時", 90, Qt::AlignRight),
  };
}

// The scheduled bids have columns of their own, whatever the settings say.
std::vector<TListColumn> ReservationColumns() {
  return {
      Col("タイトル", 300, Qt::AlignLeft), Col("商品ID", 70, Qt::AlignRight),
      Col("終了日時", 90, Qt::AlignRight), Col("入札額", 80, Qt::AlignRight),
      Col("予約日時", 90, Qt::AlignRight), Col("結果", 80, Qt::AlignLeft),
      Col("数量", 40, Qt::AlignRight),
  };
}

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

void TMainForm::CreateListModels() {
  if (ListModels[ListIndex::Watch]) return;
  for (auto& model : ListModels) model = new TListModel(this);
  ListModels[ListIndex::Watch]->SetColumns(DesignColumns());
}

void TMainForm::SetupColumns() {
  CreateListModels();
  const std::vector<TListColumn> base = ListModels[ListIndex::Watch]->Columns();
  namespace L = ListIndex;
  for (int index : {L::Bidding, L::Selling, L::Won, L::Closed, L::Search, L::ClosedWatch})
    ListModels[static_cast<size_t>(index)]->SetColumns(base);

  TListModel& won = *ListModels[ListIndex::Won];
  TListModel& closed = *ListModels[ListIndex::Closed];
  TListModel& search = *ListModels[ListIndex::Search];
  const int third = ColumnOf(TSubItem::kBidder);
  const int rating = ColumnOf(TSubItem::kRemaining);
  const int last = ColumnOf(TSubItem::kEndTime);
  won.SetColumnCaption(third, Sj("出品者"));
  closed.SetColumnCaption(third, Sj("落札者"));
  // In 64 bits: two widths from the file may each be near the 32-bit limit.
  const int w = static_cast<int>(
      (static_cast<std::int64_t>(won.Columns()[rating].Width) + won.Columns()[last].Width) / 2);
  won.SetColumnWidth(rating, w);
  won.SetColumnCaption(rating, Sj("出品者評価"));
  won.SetColumnWidth(last, w);
  closed.SetColumnWidth(rating, w);
  closed.SetColumnCaption(rating, Sj("落札者評価"));
  closed.SetColumnWidth(last, w);
  search.SetColumnCaption(third, Sj("入札数"));
  search.SetColumnAlign(third, Qt::AlignRight);
  search.SetColumnCaption(last, std::string());

  ListModels[kReservationList]->SetColumns(ReservationColumns());

  for (int i = 0; i < kListCount; ++i)
    if (QTreeView* view = ListViewByIndex(i))
      ApplyColumns(*view, *ListModels[static_cast<size_t>(i)]);
}

void TMainForm::LoadListFile(int index) {
  TListModel* model = ListModel(index);
  if (!model) return;
  const QString path = ListFilePath(index);
  // In a data folder of someone else every list counts as unreadable: its
  // files could be swapped under the program, or written through a link.
  const TFileBytes file =
      DataFolderOwn ? ReadOwnFileBytes(path) : TFileBytes{TFileBytes::Unreadable, {}, EACCES};
  if (file.State == TFileBytes::Missing) return;
  if (file.State != TFileBytes::Read) {
    // Its rows stay on disk: shutdown must not replace the file with the
    // empty list of this run. Start-up says so once the tick runs.
    ListFileKept[static_cast<size_t>(index)] = true;
    return;
  }
  // One insertion for the whole file; parsing is local work and quick, so no
  // events are pumped meanwhile.
  model->AppendRows(ParseListFile(file.Bytes));
}

std::string TMainForm::ListFileBytes(int index) const {
  const TListModel* model = ListModel(index);
  std::string bytes;
  if (!model) return bytes;
  size_t estimate = 0;
  for (const ListRow& row : model->Rows()) {
    estimate += row.Title.size() + 8;
    for (const auto& sub : row.SubItems) estimate += sub.size() + 3;
  }
  bytes.reserve(estimate);
  for (const ListRow& row : model->Rows()) AppendListLine(bytes, row);
  return bytes;
}

TWriteResult TMainForm::WriteListFile(const QString& path, int index) {
  if (!ListModel(index)) return {EINVAL};
  return WriteFileAtomically(path, ListFileBytes(index));
}

std::vector<std::string> TMainForm::SaveListFiles() {
  if (!QFileInfo::exists(DataFolder)) {
    QDir().mkpath(DataFolder);
    QFile::setPermissions(DataFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  std::vector<std::string> unsaved;
  for (int i = 0; i < kListCount; ++i) {
    const QString path = ListFilePath(i);
    if (ListFileKept[static_cast<size_t>(i)]) {
      // See LoadListFile. Rows of this run are lost unless the user hears of it.
      if (ListModel(i)->RowCount() > 0)
        unsaved.push_back(SjWithPath("ﾌｧｲﾙ %s は開けなかったため保存していません", path));
      continue;
    }
    if (const TWriteResult written = WriteListFile(path, i); !written)
      unsaved.push_back(WithReason(SjWithPath("ﾌｧｲﾙ %s を作成できません", path), written.Error));
  }
  return unsaved;
}

bool TMainForm::SaveListFile(int index) {
  const QString path = ListFilePath(index);
  if (index < 0 || index >= kListCount) return false;
  if (ListFileKept[static_cast<size_t>(index)]) {
    // See LoadListFile: the unread file is not replaced.
    AddLog(SjWithPath("ﾌｧｲﾙ %s は開けなかったため保存していません", path));
    return false;
  }
  // The bytes are taken now; the disk gets them on the writer's thread.
  ListWriter.Write(QFile::encodeName(path).toStdString(), ListFileBytes(index));
  return true;
}

void TMainForm::ListWriteFailed(const std::string& path, TWriteResult result) {
  // On the writer's thread: the log hears of it on the main thread.
  QMetaObject::invokeMethod(
      this,
      [this, path, result] {
        AddLog(WithReason(SjWithPath("ﾌｧｲﾙ %s を作成できません",
                                     QFile::decodeName(QByteArray::fromStdString(path))),
                          result.Error));
      },
      Qt::QueuedConnection);
}

QString TMainForm::ListFilePath(int index) const {
  return DataFolder + QStringLiteral("/log") + QString::number(index) + QStringLiteral(".csv");
}

TListModel* TMainForm::ListModel(int index) const {
  return index >= 0 && index < kListCount ? ListModels[static_cast<size_t>(index)] : nullptr;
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
