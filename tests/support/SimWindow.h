#pragma once
// The real window against the in-process stand-in of the service: the sim on
// free loopback ports with its clock held still, and a window whose tick only
// the test drives and whose transfers go to the sim as their proxy.
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Sim.h"
#include "support/FakeOutside.h"
#include "support/WindowDriver.h"

namespace bw::test {

// Started, with the account alice / pw123, its clock frozen at `now`.
inline void StartFrozenSim(sim::Sim& service, const QDateTime& now) {
  std::string error;
  ASSERT_TRUE(service.Start(&error)) << error;
  service.AddAccount("alice", "pw123");
  service.Clock().Set(sim::FromUnixSeconds(now.toSecsSinceEpoch()));
  service.Clock().Freeze();
}

// The window with its tick held, its transfers going to `service` as their
// proxy, its bids in one stage.
inline std::unique_ptr<TWindowDriver> MakeSimWindow(TOutside& outside, const QString& folder,
                                                    const sim::Sim& service) {
  auto window = std::make_unique<TWindowDriver>(outside, folder);
  window->HoldTick();
  TAppSettings& settings = window->Settings();
  settings.ConnectCheck = false;
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = service.HttpPort();
  // Bids in one stage: the tests of two stages set their lead themselves.
  settings.PreviewLead = 0;
  return window;
}

// A test of the window against the sim, both made afresh for each case;
// the window goes before the sim stops.
class TSimWindowTest : public ::testing::Test {
protected:
  sim::Sim service;
  QTemporaryDir folder;
  TFakeOutside fake;
  std::unique_ptr<TWindowDriver> window;

  void SetUp() override {
    StartFrozenSim(service, fake.now);
    window = MakeSimWindow(fake, folder.path(), service);
  }
  void TearDown() override {
    window.reset();
    service.Stop();
  }
};

}  // namespace bw::test
