// Every test executable runs inside one QApplication (offscreen under ctest),
// with HOME pointed at a fresh temporary folder so that nothing touches the
// user's own files, keyring or settings. The workers trust the authority of
// the in-process sims, as the program does its sim's with --ca-file.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "Tls.h"
#include "engine/transfer/TlsTrust.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  if (home.isValid()) {
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit().constData(),
           1);
    setenv("XDG_DATA_HOME",
           (home.path() + QStringLiteral("/.local/share")).toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);
  }
  // No session bus: the keyring behind it is the user's own.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (const auto authority = bw::sim::TlsAuthority::OfProcess())
    bw::TrustAuthorityPem(authority->CertificatePem(), nullptr);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
