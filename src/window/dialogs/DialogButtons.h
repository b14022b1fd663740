#pragma once
// The pair of buttons the program's own dialogs close with.
#include <QString>

class QDialog;
class QPushButton;

namespace bw {

struct TDialogButtons {
  QPushButton* Ok = nullptr;      // the default button: accepts
  QPushButton* Cancel = nullptr;  // "キャンセル": rejects
};

// Makes both buttons on `dialog` (object names "BitBtn1" and "BitBtn2", as
// the dialogs name them), with `okCaption` on the first; the caller lays
// them out.
TDialogButtons MakeDialogButtons(QDialog& dialog, const QString& okCaption);

}  // namespace bw
