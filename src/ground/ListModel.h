#pragma once
// The rows of one auction list behind its QTreeView. Column 0 shows the title,
// column k + 1 sub-item k. Texts stay CP932 bytes; they become QString only
// when a view asks for them.
#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ground/ListRow.h"

namespace bw {

// Widths come from a hand-editable file; a column narrower than this could
// not be seen, found or widened again.
constexpr int kMinColumnWidth = 16;

struct TListColumn {
  std::string Caption;  // CP932
  int Width = 0;        // pixels
  Qt::Alignment Align = Qt::AlignLeft;
  // The widest text the column is made to show whole (CP932; empty: none).
  std::string Sample = {};
  // The width is the user's, from the settings file; any other may be widened
  // to what the window's font needs.
  bool Stored = false;
};

class TListModel final : public QAbstractTableModel {
  Q_OBJECT

public:
  explicit TListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Columns
  void SetColumns(std::vector<TListColumn> columns);
  const std::vector<TListColumn>& Columns() const { return columns_; }
  void SetColumnCaption(int column, std::string caption);
  void SetColumnWidth(int column, int width, bool stored = false);  // at least kMinColumnWidth
  void SetColumnAlign(int column, Qt::Alignment align);

  // Rows, in display order
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<ListRow>& Rows() const { return rows_; }
  const ListRow& Row(int row) const { return rows_.at(static_cast<size_t>(row)); }
  // Appends and returns the row's key.
  std::uint64_t AppendRow(ListRow row);
  // Appends all rows with one insertion, as a list file load needs.
  void AppendRows(std::vector<ListRow> rows);
  void InsertRow(int position, ListRow row);
  void RemoveRows(int first, int count);
  void Clear();
  // Clear, handing the rows over (keys and all) instead of freeing them.
  std::vector<ListRow> TakeRows();
  void SetTitle(int row, std::string title);
  // Sets sub-item `sub`, growing the row's sub-items when it has fewer.
  void SetSubItem(int row, int sub, std::string text);
  // Puts the rows in the order given as old positions (a permutation), as a
  // sort does; keys stay with their rows.
  void Reorder(const std::vector<int>& order);
  // Sorts the rows as a click on a heading of list `listIndex` does
  // (SortedOrder); equal rows keep their order, keys stay with their rows.
  void Sort(int listIndex, int sortColumn, bool descending);

  // Changes whenever the rows or their texts change (any insertion, removal,
  // reset, reordering or edited cell), so that what was worked out from the
  // rows can tell it is out of date.
  std::uint64_t Generation() const { return generation_; }

  // A line below every cell's tooltip of a row (CP932), none when empty.
  void SetToolTipNote(std::function<std::string(const ListRow&)> note) { note_ = std::move(note); }
  // A note for the person on the row with `key`, shown in its tooltip under
  // the cell's text (a rehearsal's problem); empty takes it away. Not a row
  // text: list files never hold it.
  void SetRowNote(std::uint64_t key, std::string sjisNote);

  // -1 when no row has that key / that auction ID (sub-item 0).
  int FindRowByKey(std::uint64_t key) const;
  int FindRowById(std::string_view auctionId) const;

private:
  void EmitRowChanged(int row, int column);

  std::vector<TListColumn> columns_;
  std::vector<ListRow> rows_;
  std::uint64_t generation_ = 0;
  std::function<std::string(const ListRow&)> note_;
  std::unordered_map<std::uint64_t, std::string> notes_;  // by row key
};

}  // namespace bw
