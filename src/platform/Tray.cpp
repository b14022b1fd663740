/*
 * Wraps one system tray icon, which stays hidden until Add shows it, and passes its activations on
 * as the wrapper's own signal.
 */
#include "platform/Tray.h"

#include <QMenu>

namespace bw {

TTray::TTray(const QIcon& icon, const QString& tip, QMenu* menu, QObject* parent)
    : QObject(parent), icon_(icon) {
  icon_.setToolTip(tip);
  icon_.setContextMenu(menu);
  connect(&icon_, &QSystemTrayIcon::activated, this, &TTray::Activated);
}

void TTray::Add() { icon_.show(); }

void TTray::Remove() { icon_.hide(); }

bool TTray::HostAvailable() const {
  // Tests whether a value is set, so a forced false counts too.
  if (ForceHost) return *ForceHost;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace bw
