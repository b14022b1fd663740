#pragma once
// The category picker: the tree of the category file under the root
// "オークション"; a click on a node puts its number into the search's
// category box. Made for one use, the file read anew each time.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace bw {

struct TCategory;

class TCateBox final : public QDialog {
  Q_OBJECT

public:
  // `categoryFile`: the path of "cate.log"; `cate`: the box that takes the
  // chosen number.
  TCateBox(const QString& categoryFile, QLineEdit& cate, QWidget* parent = nullptr);

  QTreeWidget* TreeView1 = nullptr;
  QPushButton* OKBtn = nullptr;

  void FormCreate();
  void TreeView1Click(QTreeWidgetItem* node);

private:
  QString CategoryFile;
  QLineEdit& Cate;
};

}  // namespace bw
