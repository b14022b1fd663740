#pragma once
// The program the desktop has registered for HTML files, found and started
// through GIO, the desktop's own registry of applications.
#include <QString>

#include <functional>
#include <memory>

namespace bw {

// The desktop entry ID of the default program for text/html (for example
// "firefox-esr.desktop"); empty when none is registered.
QString DefaultHtmlProgram();

// Starts the registered program `desktopId` with `address` as the address it
// is to show. False when there is no such program or it could not be started.
bool StartRegisteredProgram(const QString& desktopId, const QString& address);

// DefaultHtmlProgram as a price alert asks it, again and again: GIO reads the
// registrations afresh for every lookup, so the answer is kept until GIO's
// own monitor of them (GAppInfoMonitor) says they changed. Where the main
// thread's event loop does not run GLib's (QT_NO_GLIB), that notice would
// never come, and every call looks up again.
class THtmlProgram final {
public:
  explicit THtmlProgram(std::function<QString()> lookup = DefaultHtmlProgram);
  ~THtmlProgram();
  THtmlProgram(const THtmlProgram&) = delete;
  THtmlProgram& operator=(const THtmlProgram&) = delete;

  QString Program();

private:
  struct TMonitor;
  std::function<QString()> lookup;
  std::unique_ptr<TMonitor> monitor;  // null: no notice can come
  bool known = false;
  QString program;
};

}  // namespace bw
