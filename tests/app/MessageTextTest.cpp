// The window's message boxes with long lines: every line fits in the box, a
// word is broken only when it is longer than a line, and nothing is lost.
#include "ground/QtText.h"
#include "support/FakeOutside.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace bw {
namespace {

constexpr QChar kZeroWidthSpace = QChar(0x200B);

TEST(MessageText, LongLinesWrapInsideTheBoxAndOnlyAnOverlongWordIsBroken) {
  const QString path = QStringLiteral("/home/taro/.local/share/Bidwarden/DATA/") +
                       QString(160, u'a') + QStringLiteral(".csv");
  const struct {
    QString text;
    bool broken;  // a run without any place to break is longer than a line
  } cases[] = {
      {QString::fromUtf8("Error: 時計の設定に失敗（Interactive authentication required. Automatic "
                         "time synchronization is enabled, refusing to set the time manually）"),
       false},
      {QString::fromUtf8(
           "プログラムが動いていない間に入札予約の時刻が過ぎました。これらの予約は入札"
           "していません：\n【新品未使用】ヴィンテージ腕時計セイコーグランドセイコー"
           "自動巻き箱付き保証書付き美品送料無料 (m123456789) 12/20 21:30"),
       false},
      {QString::fromUtf8("ファイルを開けません（Permission denied）：") + path, true},
  };
  QTemporaryDir folder;
  TFakeOutside fake;
  test::TWindowDriver window(fake, folder.path());
  window.HoldTick();
  for (const auto& c : cases) {
    QString shown;
    int labelWidth = 0, labelNeeds = 0, boxWidth = 0;
    fake.answer = [&](QDialog& d) {
      auto& box = static_cast<QMessageBox&>(d);
      box.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
      const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      shown = box.text();
      labelWidth = label->width();
      labelNeeds = label->minimumSizeHint().width();  // its widest unbreakable piece
      boxWidth = box.width();
      return int(QMessageBox::Ok);
    };
    window.Face().ShowMessage(SjBytes(c.text), TMessageIcon::Warning, TMessageButtons::Ok);
    EXPECT_LE(labelNeeds, labelWidth) << "a piece runs past the box: " << c.text.toStdString();
    EXPECT_LE(boxWidth, 520) << "the box stays at Qt's own width for long text";
    QString unbroken = shown;
    unbroken.remove(kZeroWidthSpace);
    EXPECT_EQ(unbroken, c.text);
    EXPECT_EQ(shown != c.text, c.broken) << shown.toStdString();
  }
  // The long word is cut into pieces of about a line each, not into letters.
  const QString last = fake.dialogTexts.back();
  EXPECT_GE(last.count(kZeroWidthSpace), 1);
  EXPECT_LE(last.count(kZeroWidthSpace), 3);
}

}  // namespace
}  // namespace bw
