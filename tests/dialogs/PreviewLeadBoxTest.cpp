// The options dialog's lead of a reservation's preview: shown from the
// settings, stored as typed, never below 0.
#include <QLineEdit>

#include <gtest/gtest.h>

#include "window/dialogs/OptionBox.h"

namespace bw {
namespace {

// Types texts into one field of the options dialog and checks the number that storing the controls
// leaves in the settings, with a clock that stands still.
class TStillClock final : public TOptionClock {
public:
  QDateTime ClockNow() override { return QDateTime(QDate(2026, 7, 20), QTime(20, 0, 0)); }
  void AdjustClockNow(std::function<void()>) override {}
};

TEST(PreviewLeadBox, AWatchTabFieldOfSecondsTenByDefault) {
  TAppSettings settings;
  TStillClock clock;
  struct Case {
    const char* typed;
    std::int32_t stored;
  };
  for (const Case& c : std::vector<Case>{{"0", 0}, {"25", 25}, {"-5", 0}, {"x", 10}, {"", 10}}) {
    // The settings outlive each pass, so every case starts again from 10; otherwise "25" would
    // follow the 0 stored before it and the check of the shown text would fail.
    settings.PreviewLead = 10;
    TOptionBox box(settings, clock);
    box.FillControls();
    ASSERT_NE(box.PreviewLead, nullptr);
    EXPECT_TRUE(box.TabSheet1->isAncestorOf(box.PreviewLead));
    EXPECT_EQ(box.PreviewLead->text(), QStringLiteral("10"));
    box.PreviewLead->setText(QString::fromLatin1(c.typed));
    box.StoreControls();
    EXPECT_EQ(settings.PreviewLead, c.stored) << c.typed;
  }
}

}  // namespace
}  // namespace bw
