/*
 * Makes the OK and Cancel buttons for a dialog, with the icons of its style, and connects them to
 * accept and reject.
 */
#include "window/dialogs/DialogButtons.h"

#include <QDialog>
#include <QPushButton>
#include <QStyle>

#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {

TDialogButtons MakeDialogButtons(QDialog& dialog, const QString& okCaption) {
  TDialogButtons b;
  b.Ok =
      new QPushButton(dialog.style()->standardIcon(QStyle::SP_DialogOkButton), okCaption, &dialog);
  b.Ok->setObjectName(QStringLiteral("BitBtn1"));
  // Enter in one of the dialog's edits presses this button.
  b.Ok->setDefault(true);
  b.Cancel = new QPushButton(dialog.style()->standardIcon(QStyle::SP_DialogCancelButton),
                             QStr(Sj("キャンセル")), &dialog);
  b.Cancel->setObjectName(QStringLiteral("BitBtn2"));
  QObject::connect(b.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  // Escape ends a QDialog through reject as well, so both ways give the same result.
  QObject::connect(b.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return b;
}

}  // namespace bw
