#include "support/FakeOutside.h"

#include <QMessageBox>

namespace bw {

int TFakeOutside::RunModal(QDialog& dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog))
    dialogTexts << box->text();
  else
    dialogTexts << dialog.windowTitle();
  if (answer) return answer(dialog);
  if (qobject_cast<QMessageBox*>(&dialog)) return QMessageBox::No;
  return QDialog::Rejected;
}

}  // namespace bw
