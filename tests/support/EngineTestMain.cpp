// The main of the engine's own tests: one QCoreApplication, no widget. HOME
// and the runtime folder point at a fresh temporary folder, no session bus is
// reached, and the workers trust the authority of the in-process sims, as
// the program does its sim's with --ca-file.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "Tls.h"
#include "engine/transfer/TlsTrust.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  if (home.isValid()) {
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);
  }
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (const auto authority = bw::sim::TlsAuthority::OfProcess())
    bw::TrustAuthorityPem(authority->CertificatePem(), nullptr);
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
