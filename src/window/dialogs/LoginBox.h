#pragma once
// The login dialog: the Yahoo! JAPAN ID and password for one login request.
// AskLogin (FormDialogs.h) opens it empty every time; it is not filled from
// the session record.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bw {

class TLoginBox final : public QDialog {
  Q_OBJECT

public:
  explicit TLoginBox(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;      // ID
  QLineEdit* Edit2 = nullptr;      // password, shown as "*"
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel
};

}  // namespace bw
