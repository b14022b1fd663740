// GIO before any Qt header: Qt's "signals" keyword would break its headers.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/HtmlProgram.h"

#include <QAbstractEventDispatcher>

#include <memory>

namespace bw {

namespace {

struct TUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using TAppInfo = std::unique_ptr<GAppInfo, TUnref>;

}  // namespace

QString DefaultHtmlProgram() {
  const TAppInfo app(g_app_info_get_default_for_type("text/html", FALSE));
  if (!app) return {};
  const char* id = g_app_info_get_id(app.get());
  return id ? QString::fromUtf8(id) : QString();
}

bool StartRegisteredProgram(const QString& desktopId, const QString& address) {
  const QByteArray id = desktopId.toUtf8();
  const TAppInfo app(G_APP_INFO(g_desktop_app_info_new(id.constData())));
  if (!app) return false;
  // GIO fills the entry's own command line (%u, %U, %f ...) with the address,
  // so a program started through a wrapper gets it where it expects it.
  const QByteArray uri = address.toUtf8();
  GList uris{const_cast<char*>(uri.constData()), nullptr, nullptr};
  GError* error = nullptr;
  const bool started = g_app_info_launch_uris(app.get(), &uris, nullptr, &error);
  if (error) g_error_free(error);
  return started;
}

// GIO's notice comes through the main context of the thread that asked for
// the monitor; it fires once, and the next lookup arms it again.
struct THtmlProgram::TMonitor {
  GAppInfoMonitor* gio = nullptr;
  gulong handler = 0;
  bool* known = nullptr;
  static void Changed(GAppInfoMonitor*, gpointer self) {
    *static_cast<TMonitor*>(self)->known = false;
  }
  ~TMonitor() {
    g_signal_handler_disconnect(gio, handler);
    g_object_unref(gio);
  }
};

THtmlProgram::THtmlProgram(std::function<QString()> lookup) : lookup(std::move(lookup)) {
  const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
  if (!loop || !loop->inherits("QEventDispatcherGlib")) return;
  monitor = std::make_unique<TMonitor>();
  monitor->gio = g_app_info_monitor_get();
  monitor->known = &known;
  monitor->handler =
      g_signal_connect(monitor->gio, "changed", G_CALLBACK(&TMonitor::Changed), monitor.get());
}

THtmlProgram::~THtmlProgram() = default;

QString THtmlProgram::Program() {
  if (known) return program;
  program = lookup();
  known = monitor != nullptr;
  return program;
}

}  // namespace bw
