#pragma once
#include "platform/Outside.h"

namespace bw {

// The real world: the system clock, exec() on the dialog, the desktop's
// opener, clock_settime, the machine's network interfaces.
class TSystemOutside final : public TOutside {
public:
  QDateTime Now() override;
  int RunModal(QDialog& dialog) override;
  bool OpenWithShell(const QString& target, const QString& program = {}) override;
  QString HtmlProgram() override;
  QString SetSystemClock(std::time_t utcSeconds) override;
  bool IsConnected() override;
};

}  // namespace bw
