// Handlers and start-up helpers of subsystems not built yet: each does
// nothing until its subsystem's own file defines it, and its line here is
// deleted then. Keep this a flat list of one-liners.
#include <QTreeView>

#include "app/Main.h"

namespace bw {

void TMainForm::btnHelpClick() {}
void TMainForm::LumpClick() {}
void TMainForm::LumpValueClick() {}
void TMainForm::ClosedDeleteClick() {}
void TMainForm::PopupMenu1Popup() {}
void TMainForm::InfoClick() {}
void TMainForm::HistClick() {}
void TMainForm::QandAClick() {}
void TMainForm::CountDownClick() {}
void TMainForm::UserInfoClick() {}
void TMainForm::RatingClick() {}
void TMainForm::RememberClick() {}
void TMainForm::ValueGetClick() {}
void TMainForm::GoValueClick() {}
void TMainForm::MailToClick() {}
void TMainForm::ForgetClick() {}
void TMainForm::TabSheet6Show() {}
void TMainForm::ClearMailSending() {}

}  // namespace bw
