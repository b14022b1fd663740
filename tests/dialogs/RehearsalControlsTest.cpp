// The dialogs' part of a scheduled bid's countdown and rehearsal: the
// reservation dialog's fire second as the lead time is typed, and the
// rehearsal's minutes on the options dialog.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/dialogs/BiddingBox.h"
#include "window/dialogs/OptionBox.h"

namespace bw {
namespace {

void Type(QLineEdit* edit, const char* text) {
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

TEST(BiddingBoxFireTime, FollowsTheLeadTimeAsItIsTyped) {
  TBiddingBox box;
  TBidForm form;
  form.EndTime = "07/20 23:30:00";
  form.Lead = {0, 15, 0};
  box.SetMode(TBiddingMode::NewReservation);
  box.Fill(form);
  EXPECT_EQ(box.FireTime->text(), QStr(Sj("入札時刻 07/20 23:15:00")));
  Type(box.Min, "0");
  Type(box.Sec, "5");
  EXPECT_EQ(box.FireTime->text(), QStr(Sj("入札時刻 07/20 23:29:55")));
  Type(box.Hour, "24");  // a day back, across the date
  EXPECT_EQ(box.FireTime->text(), QStr(Sj("入札時刻 07/19 23:29:55")));
  Type(box.Sec, "x");  // not a number: as the reservation takes it, 0
  EXPECT_EQ(box.FireTime->text(), QStr(Sj("入札時刻 07/19 23:30:00")));
  box.SetMode(TBiddingMode::BidNow);
  EXPECT_TRUE(box.FireTime->isHidden());
}

class TStillClock final : public TOptionClock {
public:
  QDateTime ClockNow() override { return QDateTime(QDate(2026, 12, 24), QTime(21, 30, 5)); }
  void AdjustClockNow(std::function<void()>) override {}
};

TEST(OptionBoxRehearsal, MinutesShownAndStoredWithNoneBelowZero) {
  const struct {
    const char* typed;
    std::int32_t stored;
  } kCases[] = {{"5", 5}, {"0", 0}, {"-2", 0}, {"abc", 3}};
  for (const auto& c : kCases) {
    TAppSettings settings;
    settings.RehearsalMin = 7;
    TStillClock clock;
    TOptionBox box(settings, clock);
    box.FillControls();
    EXPECT_EQ(box.RehearsalMin->text(), QStringLiteral("7"));
    Type(box.RehearsalMin, c.typed);
    box.StoreControls();
    EXPECT_EQ(settings.RehearsalMin, c.stored) << c.typed;
  }
}

}  // namespace
}  // namespace bw
