// 設定 > オプション: the options dialog on the settings in memory. They reach
// the file at shutdown.
#include "window/Main.h"
#include "window/dialogs/OptionBox.h"

namespace bw {

void TMainForm::O1Click() {
  if (IsClosing()) return;
  TOptionBox box(engine.Run().Settings(), engine.Clock(), this);
  box.FillControls();
  if (RunDialog(box) != QDialog::Accepted || IsClosing()) return;
  box.StoreControls();
  // New intervals count from now.
  engine.Refresh().ResetRefreshCountdowns();
}

}  // namespace bw
