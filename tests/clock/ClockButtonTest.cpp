// One press of the options dialog's clock button, with the time server on
// loopback holding the port the answer should come back to: the person is
// told the outcome once, and what did not stop the exchange only in the log.
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "Sim.h"
#include "support/FakeOutside.h"
#include "support/WindowDriver.h"
#include "window/dialogs/OptionBox.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

TEST(ClockButton, OnePressGivesAtMostOneMessageAndTheLogTheRest) {
  const struct {
    const char* clockError;  // what setting the clock answers
    QStringList shown;
    const char* logged;
  } cases[] = {
      {"", {}, "時計を合わせました"},
      {"Interactive authentication required.",
       {QString::fromUtf8("Error: 時計の設定に失敗（Interactive authentication required.）")},
       "秒を補正して動作します"},
  };
  for (const auto& c : cases) {
    sim::Sim service;
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    service.Sntp().SetOffset(2345000us);
    QTemporaryDir folder;
    TFakeOutside fake;
    fake.clockError = QString::fromUtf8(c.clockError);
    test::TWindowDriver window(fake, folder.path());
    window.HoldTick();
    TAppSettings& s = window.Settings();
    s.HostName = "127.0.0.1";
    s.HostPort = std::to_string(service.SntpPort());  // held by the server itself
    QStringList shown;
    fake.answer = [&](QDialog& d) {
      auto* box = qobject_cast<TOptionBox*>(&d);
      if (!box) {
        shown.push_back(static_cast<QMessageBox&>(d).text());
        return int(QMessageBox::Ok);
      }
      box->Adjust->click();
      EXPECT_TRUE(QTest::qWaitFor([&] { return box->Adjust->isEnabled(); }, 15000));
      return int(QDialog::Rejected);
    };
    ASSERT_TRUE(window.Trigger("O1"));
    EXPECT_EQ(shown, c.shown) << c.clockError;
    EXPECT_EQ(fake.clockSets.size(), 1u) << "the exchange went on without its port";
    const QString log = window.LogText();
    EXPECT_TRUE(log.contains(QString::fromUtf8("受信ポート番号の指定に失敗"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
  }
}

}  // namespace
}  // namespace bw
