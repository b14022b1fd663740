#pragma once
// The notification-area icon. Where no tray host runs the icon cannot be
// seen, so the window must not hide itself behind it (HostAvailable).
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <optional>

class QMenu;

namespace bw {

class TTray final : public QObject {
  Q_OBJECT

public:
  TTray(const QIcon& icon, const QString& tip, QMenu* menu, QObject* parent = nullptr);

  void Add();     // shows the icon
  void Remove();  // takes it away
  bool Added() const { return icon_.isVisible(); }
  void SetIcon(const QIcon& icon) { icon_.setIcon(icon); }
  QString Tip() const { return icon_.toolTip(); }
  void SetTip(const QString& tip) { icon_.setToolTip(tip); }

  // Whether a tray host shows the icon now. Tests decide it with ForceHost.
  bool HostAvailable() const;
  std::optional<bool> ForceHost;

  Q_SIGNAL void Activated(QSystemTrayIcon::ActivationReason reason);

private:
  QSystemTrayIcon icon_;
};

}  // namespace bw
