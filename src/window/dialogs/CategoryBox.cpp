#include "window/dialogs/CategoryBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/search/CategoryTree.h"
#include "ground/QtFiles.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

constexpr int kNumberRole = Qt::UserRole;

// The file's depth is capped when it is read, so this recursion is bounded.
void AddChildren(QTreeWidgetItem& node, const TCategory& category) {
  for (const TCategory& child : category.Children) {
    auto* item = new QTreeWidgetItem(&node, QStringList{QStr(child.Caption)});
    item->setData(0, kNumberRole, child.Number);
    AddChildren(*item, child);
  }
}

}  // namespace

TCateBox::TCateBox(const QString& categoryFile, QLineEdit& cate, QWidget* parent)
    : QDialog(parent), CategoryFile(categoryFile), Cate(cate) {
  setObjectName(QStringLiteral("CateBox"));
  setWindowTitle(QStr(Sj("カテゴリ選択")));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  resize(360, 420);

  TreeView1 = new QTreeWidget(this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  // A click chooses; so does Enter or a double click on a node.
  connect(TreeView1, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* node) { TreeView1Click(node); });
  connect(TreeView1, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* node) { TreeView1Click(node); });

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  OKBtn = new QPushButton(QStringLiteral("OK"), panel);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout(panel);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TreeView1, 1);
  layout->addWidget(panel);

  FormCreate();
}

void TCateBox::FormCreate() {
  TCategory tree = ReadCategoryFile({});  // the root alone
  // A regular file within the bound: a FIFO or a device in its place must
  // not hang the dialog, nor a huge file flood it.
  const TFileBytes file = ReadFileBytes(CategoryFile);
  if (file.State == TFileBytes::Read) tree = ReadCategoryFile(file.Bytes);
  // Built apart from the view, which then takes the whole tree at once
  // instead of a change for every node.
  auto* root = new QTreeWidgetItem(QStringList{QStr(tree.Caption)});
  root->setData(0, kNumberRole, 0);
  AddChildren(*root, tree);
  TreeView1->addTopLevelItem(root);
  root->setExpanded(true);
}

void TCateBox::TreeView1Click(QTreeWidgetItem* node) {
  if (!node) return;
  Cate.setText(QString::number(node->data(0, kNumberRole).toInt()));
}

}  // namespace bw
