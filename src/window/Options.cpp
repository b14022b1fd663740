// 設定 > オプション: the options dialog on the settings in memory. They reach
// the file at shutdown.
#include "window/Main.h"
#include "window/dialogs/OptionBox.h"

namespace bw {

void TMainForm::O1Click() {
  if (Closing) return;
  TOptionBox box(AppSettings, Clock, this);
  box.FillControls();
  if (RunDialog(box) != QDialog::Accepted || Closing) return;
  box.StoreControls();
  // New intervals count from now.
  Refresh.ResetRefreshCountdowns();
}

}  // namespace bw
