// Handlers and start-up helpers of subsystems not built yet: each does
// nothing until its subsystem's own file defines it, and its line here is
// deleted then. Keep this a flat list of one-liners.
#include <QTreeView>

#include "app/Main.h"

namespace bw {

void TMainForm::LumpValueClick() {}
void TMainForm::ValueGetClick() {}
void TMainForm::GoValueClick() {}
void TMainForm::TabSheet6Show() {}

}  // namespace bw
