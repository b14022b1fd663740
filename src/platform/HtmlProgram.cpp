// GIO before any Qt header: Qt's "signals" keyword would break its headers.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/HtmlProgram.h"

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

}  // namespace bw
