// The bid dialog on its own: its modes and the indicator that a click
// cannot change.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/dialogs/BiddingBox.h"

namespace bw {
namespace {

// Three modes each run on a fresh box, so nothing enabled by one mode can satisfy the check of the
// next. The last box never gets a mode and shows what construction alone leaves in the fields.
TEST(BiddingBox, ModesSetCaptionsAndTheLeadTime) {
  struct Case {
    TBiddingMode mode;
    const char* caption;
    const char* ok;
    bool leadTime;
  };
  const Case cases[] = {
      {TBiddingMode::BidNow, "入札", "入札", false},
      {TBiddingMode::NewReservation, "入札予約", "予約", true},
      {TBiddingMode::ChangedReservation, "入札予約", "予約", true},
  };
  for (const Case& c : cases) {
    TBiddingBox box;
    box.SetMode(c.mode);
    EXPECT_EQ(box.windowTitle(), QStr(Sj(c.caption)));
    EXPECT_EQ(box.BitBtn1->text(), QStr(Sj(c.ok)));
    for (QWidget* w : {static_cast<QWidget*>(box.Hour), static_cast<QWidget*>(box.Min),
                       static_cast<QWidget*>(box.Sec), static_cast<QWidget*>(box.Label6),
                       static_cast<QWidget*>(box.Label8), static_cast<QWidget*>(box.Label14),
                       static_cast<QWidget*>(box.Label9)})
      EXPECT_EQ(w->isEnabled(), c.leadTime) << w->objectName().toStdString();
    // What the user types is always open; the item's fields never are.
    EXPECT_TRUE(box.Bid->isEnabled() && !box.Bid->isReadOnly());
    EXPECT_TRUE(box.Price->isReadOnly());
    // Only the Tab bit is tested: the price may still take focus by a click, but the Tab key must
    // pass over it.
    EXPECT_EQ(box.Price->focusPolicy() & Qt::TabFocus, 0);
  }
  TBiddingBox box;
  EXPECT_EQ(box.Count->text(), QStringLiteral("1"));
  EXPECT_EQ(box.Label16->text(), QStringLiteral("/1"));
  EXPECT_EQ(std::make_tuple(box.Hour->text(), box.Min->text(), box.Sec->text()),
            std::make_tuple(QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("0")));
  EXPECT_EQ(std::make_tuple(box.Count->maxLength(), box.Hour->maxLength(), box.Min->maxLength(),
                            box.Sec->maxLength()),
            std::make_tuple(2, 3, 2, 2));
  EXPECT_EQ(box.Pass->echoMode(), QLineEdit::Password);
  // The field already holds its default 1 and takes two characters: the typed 1 makes it 11, then
  // 2 and 3 find it full and are dropped.
  QTest::keyClicks(box.Count, QStringLiteral("123"));
  EXPECT_EQ(box.Count->text(), QStringLiteral("11"));
}

TEST(BiddingBox, AClickNeverChangesTheAutoExtensionIndicator) {
  TBiddingBox box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_TRUE(box.CheckBox1->isChecked());
  // Checked after each click, because a box that toggles would look right again after every second
  // one.
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(box.CheckBox1, Qt::LeftButton, {}, box.CheckBox1->rect().center());
    EXPECT_TRUE(box.CheckBox1->isChecked()) << i;
  }
  // A check box with focus toggles on the space bar, so keeping focus away closes the keyboard's
  // way to change it.
  EXPECT_EQ(box.CheckBox1->focusPolicy(), Qt::NoFocus);
}

TEST(BiddingBox, ASellersMarkupIsShownAsText) {
  // As rich text the image would make the title 300 pixels high.
  const std::string title = Sj("<img src=\"x.png\" width=\"20\" height=\"300\"><b>時計</b>");
  TBidItemView item;
  item.Title = title;
  item.OnOffer = "<i>5</i>";
  TBiddingBox box;
  box.ShowItem(item);
  EXPECT_EQ(box.Label1->text(), QStr(title));
  EXPECT_LT(box.Label1->sizeHint().height(), 100);
  EXPECT_EQ(box.Label16->text(), QStringLiteral("/<i>5</i>"));
  // A QLabel left at its default text format guesses from the text whether it is rich, so each
  // label of the dialog must be set to plain text, also those this item does not fill.
  for (const QLabel* label : box.findChildren<QLabel*>())
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

}  // namespace
}  // namespace bw
