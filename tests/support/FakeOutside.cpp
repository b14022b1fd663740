/*
 * Stands in for dialogs and the sleep lock: each request is recorded, then answered from what the
 * test has set, with nothing shown and no real lock taken.
 */
#include "support/FakeOutside.h"

#include <QMessageBox>

namespace bw {

int TFakeOutside::RunModal(QDialog& dialog) {
  // Recorded before the handler runs, so a handler already finds its own dialog last in
  // dialogTexts.
  if (auto* box = qobject_cast<QMessageBox*>(&dialog))
    dialogTexts << box->text();
  else
    dialogTexts << dialog.windowTitle();
  if (answer) return answer(dialog);
  if (qobject_cast<QMessageBox*>(&dialog)) return QMessageBox::No;
  return QDialog::Rejected;
}

void TFakeOutside::TakeSleepInhibitor(const QString& who, const QString& why,
                                      std::function<void(const QString& reason)> refused) {
  sleepCalls << QStringLiteral("take");
  sleepWho = who;
  sleepWhy = why;
  if (!sleepRefusal.isEmpty()) {
    // Called before this method returns; sleepHeld keeps its earlier value.
    if (refused) refused(sleepRefusal);
    return;
  }
  sleepHeld = true;
}

void TFakeOutside::ReleaseSleepInhibitor() {
  sleepCalls << QStringLiteral("release");
  sleepHeld = false;
}

}  // namespace bw
