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
#include "window/Main.h"

namespace bw::test {

// Started, with the account alice / pw123, its clock frozen at `now`.
inline void StartFrozenSim(sim::Sim& service, const QDateTime& now) {
  std::string error;
  ASSERT_TRUE(service.Start(&error)) << error;
  service.AddAccount("alice", "pw123");
  service.Clock().Set(sim::FromUnixSeconds(now.toSecsSinceEpoch()));
  service.Clock().Freeze();
}

inline std::unique_ptr<TMainForm> MakeSimWindow(TOutside& outside, const QString& folder,
                                                const sim::Sim& service) {
  auto form = std::make_unique<TMainForm>(outside, folder);
  form->Tick.Timer1.stop();
  form->Tick.Rearm = false;
  form->AppSettings.ConnectCheck = false;
  form->AppSettings.Alive = true;
  form->AppSettings.Name = "127.0.0.1";
  form->AppSettings.Port = service.HttpPort();
  return form;
}

// A test of the window against the sim, both made afresh for each case;
// the window goes before the sim stops.
class TSimWindowTest : public ::testing::Test {
protected:
  sim::Sim service;
  QTemporaryDir folder;
  TFakeOutside fake;
  std::unique_ptr<TMainForm> form;

  void SetUp() override {
    StartFrozenSim(service, fake.now);
    form = MakeSimWindow(fake, folder.path(), service);
  }
  void TearDown() override {
    form.reset();
    service.Stop();
  }
};

}  // namespace bw::test
