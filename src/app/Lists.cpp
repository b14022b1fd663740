// The eight auction lists: columns, list files, lookup by index.
#include <QTreeView>

#include "app/ListModel.h"
#include "app/Main.h"

namespace bw {

void TMainForm::SetupColumns() {}

void TMainForm::LoadListFile(int) {}

bool TMainForm::WriteListFile(const QString&, int) { return true; }

bool TMainForm::SaveListFiles() { return true; }

// Index 3 gives DataFolder + "/log3.csv"; the range is not checked here, so callers keep to 0..7.
QString TMainForm::ListFilePath(int index) const {
  return DataFolder + QStringLiteral("/log") + QString::number(index) + QStringLiteral(".csv");
}

// The range test comes before the cast, since -1 as size_t would index far past the array.
TListModel* TMainForm::ListModel(int index) const {
  return index >= 0 && index < 8 ? ListModels[static_cast<size_t>(index)] : nullptr;
}

// Indexes count from 0, the views from 1: index 7 is ListView8. A view not yet made gives nullptr
// too.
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

int TMainForm::ActiveListIndex() const { return 0; }

}  // namespace bw
