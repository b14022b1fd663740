/*
 * Serves the rows of one auction list to Qt's views and carries out the changes to them. Row
 * changes are bracketed by Qt's begin and end calls or announced by a signal, so views and
 * persistent indexes stay in step with rows_. The constructor listens to those same signals to
 * advance a counter, which tells callers that values derived from the rows are stale. Rows added
 * here get a fresh key that finds them again after a sort, and texts turn from CP932 into QString
 * only as data is asked for.
 */
#include "ground/ListModel.h"

#include <algorithm>
#include <utility>

#include "ground/ListTools.h"
#include "ground/QtText.h"

namespace bw {
namespace {

// Keys are unique for the whole run, so a row moved to another list never
// shares a key with a row there. Main thread only.
std::uint64_t NextRowKey() {
  // The first key handed out is 1, since 0 marks a row that is in no list.
  static std::uint64_t last = 0;
  return ++last;
}

// Qt shows a tooltip as rich text whenever it looks like markup: a title's
// "<img ...>" goes escaped, on one line as a plain tooltip is.
QString PlainToolTip(const QString& text) {
  // Wrapping an empty text would make it non-empty, and Qt would show a blank tooltip.
  if (text.isEmpty()) return text;
  // The pre style also keeps the line breaks data() puts before each note.
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace

TListModel::TListModel(QObject* parent) : QAbstractTableModel(parent) {
  // Every change of the rows reaches the views through one of these, so
  // counting them misses none, whichever member made it.
  const auto changed = [this] { ++generation_; };
  connect(this, &QAbstractItemModel::rowsInserted, this, changed);
  connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(this, &QAbstractItemModel::rowsMoved, this, changed);
  connect(this, &QAbstractItemModel::modelReset, this, changed);
  connect(this, &QAbstractItemModel::layoutChanged, this, changed);
  connect(this, &QAbstractItemModel::dataChanged, this, changed);
}

int TListModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent, which is a cell, has none.
  return parent.isValid() ? 0 : RowCount();
}

int TListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TListModel::data(const QModelIndex& index, int role) const {
  // This also rejects indexes outside the current rows and columns, so the unchecked accesses
  // below stay in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const ListRow& row = rows_[static_cast<size_t>(index.row())];
  const size_t column = static_cast<size_t>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      if (column == 0) return QStr(row.Title);
      // Column 0 has returned by now, so the unsigned subtraction cannot wrap. A row with too few
      // sub-items shows an empty cell.
      if (column - 1 < row.SubItems.size()) return QStr(row.SubItems[column - 1]);
      return QString();
    case Qt::ToolTipRole: {
      // The tooltip starts with the cell's full text, which a narrow column may cut off.
      QString tip = data(index, Qt::DisplayRole).toString();
      if (const std::string note = note_ ? note_(row) : std::string(); !note.empty())
        tip += QLatin1Char('\n') + QStr(note);
      // A rehearsal's problem, under the last attempt.
      if (const auto rowNote = notes_.find(row.Key); rowNote != notes_.end())
        tip += QLatin1Char('\n') + QStr(rowNote->second);
      return PlainToolTip(tip);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(columns_[column].Align | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const TListColumn& c = columns_[static_cast<size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: return QStr(c.Caption);
    case Qt::TextAlignmentRole: return QVariant::fromValue(c.Align | Qt::AlignVCenter);
    default: return {};
  }
}

void TListModel::SetColumns(std::vector<TListColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

void TListModel::SetColumnCaption(int column, std::string caption) {
  if (column < 0 || column >= columnCount()) return;
  columns_[static_cast<size_t>(column)].Caption = std::move(caption);
  // Header changes do not advance the generation, as no row text depends on them.
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void TListModel::SetColumnWidth(int column, int width, bool stored) {
  if (column < 0 || column >= columnCount()) return;
  TListColumn& c = columns_[static_cast<size_t>(column)];
  // A width of 3, for example, becomes 16. No signal follows, because data() and headerData() do
  // not serve widths.
  c.Width = std::max(width, kMinColumnWidth);
  c.Stored = stored;
}

void TListModel::SetColumnAlign(int column, Qt::Alignment align) {
  if (column < 0 || column >= columnCount()) return;
  columns_[static_cast<size_t>(column)].Align = align;
  emit headerDataChanged(Qt::Horizontal, column, column);
  // Without rows the last index would be for row -1, which is invalid.
  if (!rows_.empty())
    emit dataChanged(index(0, column), index(RowCount() - 1, column), {Qt::TextAlignmentRole});
}

std::uint64_t TListModel::AppendRow(ListRow row) {
  // Any key the row brought along is replaced. The new one is copied out before the row is moved
  // away.
  row.Key = NextRowKey();
  const std::uint64_t key = row.Key;
  beginInsertRows({}, RowCount(), RowCount());
  rows_.push_back(std::move(row));
  endInsertRows();
  return key;
}

void TListModel::AppendRows(std::vector<ListRow> rows) {
  // An empty batch would announce a last row before the first, which Qt does not allow.
  if (rows.empty()) return;
  for (ListRow& r : rows) r.Key = NextRowKey();
  beginInsertRows({}, RowCount(), RowCount() + static_cast<int>(rows.size()) - 1);
  if (rows_.empty()) {
    // An empty list takes over the whole vector instead of moving row by row.
    rows_ = std::move(rows);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
  }
  endInsertRows();
}

void TListModel::InsertRow(int position, ListRow row) {
  // With 5 rows, position 9 appends at 5 and -1 inserts at 0.
  position = std::clamp(position, 0, RowCount());
  row.Key = NextRowKey();
  beginInsertRows({}, position, position);
  rows_.insert(rows_.begin() + position, std::move(row));
  endInsertRows();
}

void TListModel::RemoveRows(int first, int count) {
  if (first < 0 || count <= 0 || first >= RowCount()) return;
  // With 10 rows, first 8 and count 5, only rows 8 and 9 go. Subtracting first avoids an overflow
  // that first + count could cause.
  count = std::min(count, RowCount() - first);
  beginRemoveRows({}, first, first + count - 1);
  rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
  endRemoveRows();
}

void TListModel::Clear() {
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

std::vector<ListRow> TListModel::TakeRows() {
  std::vector<ListRow> rows;
  if (rows_.empty()) return rows;
  beginResetModel();
  // The swap lies inside the reset, so views drop their indexes before the rows leave.
  rows.swap(rows_);
  endResetModel();
  return rows;
}

void TListModel::SetTitle(int row, std::string title) {
  if (row < 0 || row >= RowCount()) return;
  rows_[static_cast<size_t>(row)].Title = std::move(title);
  EmitRowChanged(row, 0);
}

void TListModel::SetSubItem(int row, int sub, std::string text) {
  if (row < 0 || row >= RowCount() || sub < 0) return;
  auto& subs = rows_[static_cast<size_t>(row)].SubItems;
  // Setting sub-item 3 on a row that has one grows it to four, leaving 1 and 2 empty.
  if (static_cast<size_t>(sub) >= subs.size()) subs.resize(static_cast<size_t>(sub) + 1);
  subs[static_cast<size_t>(sub)] = std::move(text);
  EmitRowChanged(row, sub + 1);
}

void TListModel::SetRowNote(std::uint64_t key, std::string sjisNote) {
  const int row = FindRowByKey(key);
  // An empty note is erased even when its row is gone, while a new note for a missing row is
  // dropped.
  if (sjisNote.empty())
    notes_.erase(key);
  else if (row >= 0)
    notes_[key] = std::move(sjisNote);
  if (row >= 0 && columnCount() > 0)
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ToolTipRole});
}

void TListModel::Reorder(const std::vector<int>& order) {
  // The whole order is checked before anything moves: a repeated position would take a row already
  // moved from, and a missing one would lose a row.
  if (order.size() != rows_.size()) return;
  std::vector<bool> seen(rows_.size(), false);
  for (int from : order) {
    if (from < 0 || from >= RowCount() || seen[static_cast<size_t>(from)])
      return;  // not a permutation
    seen[static_cast<size_t>(from)] = true;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Read after the signal, because views may create persistent indexes in answer to it.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> newPos(rows_.size());
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // The inverse of order: for {2, 0, 1}, newPos is {1, 2, 0}, so an index on old row 2 follows
    // it to row 0.
    newPos[static_cast<size_t>(order[i])] = static_cast<int>(i);
    sorted.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
  }
  rows_ = std::move(sorted);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& idx : before)
    after << index(newPos[static_cast<size_t>(idx.row())], idx.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TListModel::Sort(int listIndex, int sortColumn, bool descending) {
  if (rows_.size() < 2) return;
  // Sort column 0 gives the unchanged order, yet the layout signals are still sent.
  Reorder(SortedOrder(rows_, listIndex, sortColumn, descending));
}

int TListModel::FindRowByKey(std::uint64_t key) const {
  if (key == 0) return -1;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Key == key) return static_cast<int>(i);
  return -1;
}

int TListModel::FindRowById(std::string_view auctionId) const {
  // The first match wins when an ID occurs twice, and rows without sub-items are passed over.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i].SubItems.empty() && rows_[i].SubItems[0] == auctionId) return static_cast<int>(i);
  return -1;
}

void TListModel::EmitRowChanged(int row, int column) {
  if (column >= columnCount()) return;  // a hidden sub-item (the seventh of list 0)
  const QModelIndex i = index(row, column);
  // The tooltip repeats the cell's text, so both roles change together.
  emit dataChanged(i, i, {Qt::DisplayRole, Qt::ToolTipRole});
}

}  // namespace bw
