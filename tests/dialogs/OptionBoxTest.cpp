// The options dialog on its own: filled from settings, stored back, and the
// controls that act at once.
#include "window/dialogs/OptionBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// A clock that stands still until a test moves it. An adjustment does not finish by itself: its
// `done` is kept, so the test decides when it ends, even after the dialog is gone.
class TStubClock final : public TOptionClock {
public:
  QDateTime now = QDateTime(QDate(2026, 12, 24), QTime(21, 30, 5));
  std::vector<std::function<void()>> adjustments;  // the `done` of each press
  QDateTime ClockNow() override { return now; }
  void AdjustClockNow(std::function<void()> done) override {
    adjustments.push_back(std::move(done));
  }
};

// The dialog works on these very `settings` and `clock` objects, not on copies of the settings.
// They are declared before `box` so that they are destroyed after it.
class OptionBoxTest : public ::testing::Test {
protected:
  TAppSettings settings;
  TStubClock clock;
  std::unique_ptr<TOptionBox> box;

  // A second call within a test replaces the dialog by a new one, filled from the settings as they
  // stand by then.
  void Open() {
    box = std::make_unique<TOptionBox>(settings, clock);
    box->FillControls();
  }
  // insert() respects a validator, as keystrokes do; setText() would put the text in unchecked.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->clear();
    edit->insert(text);
  }
};

TEST_F(OptionBoxTest, ShowsIntervalsAsWholeMinutesAndEverySettingInItsControl) {
  // Intervals are kept in seconds and shown in minutes: 1199 shows as 19, 59 as 0 and -120 as -2.
  settings.WatchInitTime = 900;
  settings.BiddingInitTime = 1199;  // rounded toward zero
  settings.SellingInitTime = 0;
  settings.WatchDetailInitTime = -120;
  settings.BiddingDetailInitTime = 59;
  settings.BiddingCount = 7;
  // The setting holds Shift-JIS bytes and the control Unicode, so a name beyond ASCII tests the
  // conversion both ways.
  settings.Name = Sj("プロキシ.example");
  settings.Port = 8080;
  settings.SendAddress = "a@example.jp";
  settings.SummerTime = 2;
  settings.SNTPTimeOut = 5;
  settings.CacheUse = true;
  settings.StartUp3 = true;
  Open();
  EXPECT_EQ(box->Edit3->text(), QStringLiteral("15"));
  EXPECT_EQ(box->Edit4->text(), QStringLiteral("19"));
  EXPECT_EQ(box->Edit5->text(), QStringLiteral("0"));
  EXPECT_EQ(box->Edit6->text(), QStringLiteral("-2"));
  EXPECT_EQ(box->Edit7->text(), QStringLiteral("0"));
  EXPECT_EQ(box->Edit1->text(), QStringLiteral("7"));
  EXPECT_EQ(box->ProxyName->text(), QString::fromUtf8("プロキシ.example"));
  EXPECT_EQ(box->ProxyPort->text(), QStringLiteral("8080"));
  EXPECT_TRUE(box->CheckBox8->isChecked());
  EXPECT_TRUE(box->StartUp3->isChecked());
  EXPECT_FALSE(box->StartUp1->isChecked());
  EXPECT_EQ(box->SummerTimeItems->checkedId(), 2);
  EXPECT_EQ(box->Edit10->text(), QStringLiteral("5"));
  // Comes from the stub clock, so the expected text does not depend on the machine's time.
  EXPECT_EQ(box->Edit9->text(), QStringLiteral("12/24 21:30:05"));
  // One address only: nobody to mail.
  EXPECT_FALSE(box->CheckBox6->isEnabled());
  EXPECT_TRUE(box->CheckBox11->isEnabled());
  EXPECT_TRUE(box->CheckBox9->isHidden());
  ASSERT_EQ(box->PageControl1->count(), 5);
  EXPECT_EQ(box->PageControl1->currentIndex(), 0);
  EXPECT_EQ(box->PageControl1->tabText(4), QString::fromUtf8("時計合わせ"));

  // Filling and storing untouched changes nothing.
  const TAppSettings before = settings;
  box->StoreControls();
  EXPECT_EQ(settings.WatchInitTime, 900);
  EXPECT_EQ(settings.BiddingInitTime, 1140);  // whole minutes, as the dialog holds them
  EXPECT_EQ(settings.Name, before.Name);
  EXPECT_EQ(settings.SummerTime, 2);
  EXPECT_TRUE(settings.CacheUse);
}

TEST_F(OptionBoxTest, TypedNumbersFallBackAndTextsAreCutOnOK) {
  Open();
  struct Case {
    const char* what;
    QLineEdit* edit;
    QString text;
    std::int32_t TAppSettings::*field;
    std::int32_t stored;
  };
  // Text that is no number falls back to a default of its own field, such as 900 s, 15 minutes or
  // port 80, whereas a typed 0 is a valid value and stays 0. 99999999 minutes would be 5999999940
  // s, beyond 32 bits, and is held at the maximum.
  const Case cases[] = {
      {"20 minutes", box->Edit3, QStringLiteral("20"), &TAppSettings::WatchInitTime, 1200},
      {"empty interval", box->Edit4, QString(), &TAppSettings::BiddingInitTime, 900},
      {"0: never", box->Edit5, QStringLiteral("0"), &TAppSettings::SellingInitTime, 0},
      {"not a number", box->Edit6, QStringLiteral("1O"), &TAppSettings::WatchDetailInitTime, 900},
      {"too many minutes saturate", box->Edit7, QStringLiteral("99999999"),
       &TAppSettings::BiddingDetailInitTime, std::numeric_limits<std::int32_t>::max()},
      {"alert minutes empty", box->Edit1, QString(), &TAppSettings::BiddingCount, 15},
      {"proxy port not a number", box->ProxyPort, QStringLiteral("http"), &TAppSettings::Port, 80},
      {"time-out empty", box->Edit10, QString(), &TAppSettings::SNTPTimeOut, 5},
      {"time-out 0", box->Edit10, QStringLiteral("0"), &TAppSettings::SNTPTimeOut, 0},
  };
  for (const Case& c : cases) {
    // Settings and controls both go back to the defaults, so no text typed for an earlier case is
    // stored again in this one. The dialog need not be reopened, as it refers to the same object.
    settings = {};
    box->FillControls();
    Type(c.edit, c.text);
    box->StoreControls();
    EXPECT_EQ(settings.*c.field, c.stored) << c.what;
  }

  Type(box->ProxyName, QString(260, QLatin1Char('p')));
  box->StoreControls();
  EXPECT_EQ(settings.Name, std::string(259, 'p'));
  // Never through a two-byte character.
  Type(box->ProxyName, QString(258, QLatin1Char('p')) + QString::fromUtf8("あ"));
  // 258 letters and one two-byte character make 260 bytes. A plain cut at 259 would leave half a
  // character, so the whole of it goes.
  box->StoreControls();
  EXPECT_EQ(settings.Name, std::string(258, 'p'));
}

TEST_F(OptionBoxTest, MailBoxesNeedBothAddressesAndKeepTheirCheckedState) {
  settings.SendAddress = "to@example.jp";
  settings.FromAddress = "me@example.jp";
  settings.BidUpdateMail = true;
  Open();
  EXPECT_TRUE(box->CheckBox6->isEnabled());
  EXPECT_TRUE(box->CheckBox7->isEnabled());
  // Emptying one address greys both boxes at once, before anything is stored.
  box->Edit2->clear();
  EXPECT_FALSE(box->CheckBox6->isEnabled());
  EXPECT_FALSE(box->CheckBox7->isEnabled());
  EXPECT_TRUE(box->CheckBox6->isChecked());
  // A greyed box still stores its check mark, so the choice is not lost while an address is
  // missing.
  box->StoreControls();
  EXPECT_TRUE(settings.BidUpdateMail);
  EXPECT_TRUE(settings.SendAddress.empty());
  box->Edit2->setText(QStringLiteral("x@example.jp"));
  EXPECT_TRUE(box->CheckBox6->isEnabled());
  // The other address counts just as much: with the first one filled in again, emptying this one
  // greys the box.
  box->Edit8->clear();
  EXPECT_FALSE(box->CheckBox7->isEnabled());
}

TEST_F(OptionBoxTest, SystemProxyGreysTheOwnProxyControlsByMouseKeyboardAndOnOpening) {
  Open();
  box->show();
  // Despite its name it returns the enabled flags, true for a control that can be used, in the
  // fixed order of the list.
  const auto greyed = [&] {
    std::vector<bool> enabled;
    for (QWidget* w :
         std::initializer_list<QWidget*>{box->ProxyAlive, box->ProxyName, box->ProxyPort,
                                         box->ProxyLocal, box->Label1, box->Label2})
      enabled.push_back(w->isEnabled());
    return enabled;
  };
  const std::vector<bool> allOn(6, true), allOff(6, false);
  // Widgets on a page that is not current are hidden, and the click and the key press below are
  // meant for a visible box.
  box->PageControl1->setCurrentWidget(box->TabSheet3);
  EXPECT_EQ(greyed(), allOn);
  QTest::mouseClick(box->ProxyRegist, Qt::LeftButton);
  EXPECT_TRUE(box->ProxyRegist->isChecked());
  EXPECT_EQ(greyed(), allOff);
  box->ProxyRegist->setFocus();
  QTest::keyClick(box->ProxyRegist, Qt::Key_Space);
  EXPECT_FALSE(box->ProxyRegist->isChecked());
  EXPECT_EQ(greyed(), allOn);

  // No click this time: filling the controls has to apply the greying by itself. ConnectCheck
  // stays usable, as it is not one of the controls for the program's own proxy.
  settings.Regist = true;
  Open();
  EXPECT_EQ(greyed(), allOff);
  EXPECT_TRUE(box->ConnectCheck->isEnabled());
}

TEST_F(OptionBoxTest, SummerTimeAndTheClockButtonActAtOnceWithoutOK) {
  settings.SummerTime = 0;
  settings.SNTPTimeOut = 5;
  Open();
  box->show();
  box->PageControl1->setCurrentWidget(box->TabSheet5);
  // The click below relies on the button's real height, which is settled once the window has been
  // laid out and exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  QAbstractButton* none = box->SummerTimeItems->button(1);
  // Without a position mouseClick aims at the middle of the widget, which in a button wider than
  // its text can miss the part that reacts. The id 1 in the group is also the value stored.
  QTest::mouseClick(none, Qt::LeftButton, {}, QPoint(8, none->height() / 2));  // on its circle
  EXPECT_EQ(settings.SummerTime, 1);

  // The press stores the typed time-out first, without OK, so that the adjustment can go by it.
  Type(box->Edit10, QStringLiteral("0"));
  QTest::mouseClick(box->Adjust, Qt::LeftButton);
  EXPECT_EQ(settings.SNTPTimeOut, 0);
  ASSERT_EQ(clock.adjustments.size(), 1u);
  // Disabled until the adjustment is over.
  EXPECT_FALSE(box->Adjust->isEnabled());
  // A press on the disabled button starts nothing: the count stays at 1 until the kept `done` is
  // run.
  QTest::mouseClick(box->Adjust, Qt::LeftButton);
  EXPECT_EQ(clock.adjustments.size(), 1u);
  clock.adjustments[0]();
  EXPECT_TRUE(box->Adjust->isEnabled());

  // An adjustment that ends after the dialog went away touches nothing.
  QTest::mouseClick(box->Adjust, Qt::LeftButton);
  ASSERT_EQ(clock.adjustments.size(), 2u);
  box.reset();
  // No expectation follows, since the call itself is the test: a `done` that reached for the
  // destroyed dialog would use freed memory.
  clock.adjustments[1]();
}

TEST_F(OptionBoxTest, TheClockFieldFollowsTheProgramsClockEverySecond) {
  Open();
  // The stub does not advance by itself, so the field can show the jump from :05 to :08 only if
  // the dialog asks the clock again. show() is not called here, so the refresh must not depend on
  // the window being visible.
  clock.now = clock.now.addSecs(3);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return box->Edit9->text() == QStringLiteral("12/24 21:30:08"); },
                      3000));
}

TEST_F(OptionBoxTest, DesktopNotificationsAreAWatchTabBoxOnByDefault) {
  Open();
  // An ASSERT, because the lines below dereference the pointer.
  ASSERT_NE(box->Notify, nullptr);
  EXPECT_EQ(box->Notify->text(), QString::fromUtf8("デスクトップに通知する"));
  EXPECT_TRUE(box->TabSheet1->isAncestorOf(box->Notify));
  EXPECT_TRUE(box->Notify->isChecked());
  box->Notify->click();
  box->StoreControls();
  EXPECT_FALSE(settings.Notify);
  // The new dialog reads the stored value, which shows that the box is both written and read back,
  // not just left at its default.
  Open();
  EXPECT_FALSE(box->Notify->isChecked());
}

}  // namespace
}  // namespace bw
