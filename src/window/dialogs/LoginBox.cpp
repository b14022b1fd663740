/*
 * Asks for an ID and a password and gives them back as a value, or nothing when the user cancels.
 * The constructor builds the dialog with its password edit masked. AskLogin sets both edits from
 * the form, runs the dialog through the window's runner, and reads the edits while the dialog
 * still exists.
 */
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <QDialog>
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/dialogs/DialogButtons.h"
#include "window/dialogs/FormDialogs.h"
#include "window/dialogs/LoginBox.h"

namespace bw {

TLoginBox::TLoginBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LoginBox"));
  setWindowTitle(QStr(Sj("ログイン")));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  Label1 = new QLabel(QStringLiteral("Yahoo! JAPAN ID:  "), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStr(Sj("パスワード:")), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setEchoMode(QLineEdit::Password);
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);

  const TDialogButtons closing = MakeDialogButtons(*this, QStringLiteral("OK"));
  BitBtn1 = closing.Ok;
  BitBtn2 = closing.Cancel;

  auto* fields = new QGridLayout;
  fields->addWidget(Label1, 0, 0);
  fields->addWidget(Edit1, 0, 1);
  fields->addWidget(Label2, 1, 0);
  fields->addWidget(Edit2, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  // The dialog keeps the size its contents ask for, so the user cannot resize it, and a larger
  // font still fits.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// With the default form both edits start empty.
std::optional<TLoginForm> AskLogin(TDialogRunner& host, const TLoginForm& form) {
  TLoginBox box(host.DialogParent());
  box.Edit1->setText(QStr(form.LoginID));
  box.Edit2->setText(QStr(form.Password));
  if (host.RunDialog(box) != QDialog::Accepted) return std::nullopt;
  // The password leaves through SjSecret, not as the ordinary byte string used for the ID.
  return TLoginForm{SjBytes(box.Edit1->text()), SjSecret(box.Edit2->text())};
}

}  // namespace bw
