// Message boxes read as the rest of the window: Qt's standard buttons in
// Japanese.
#include "window/QtJapanese.h"

#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <memory>

namespace bw {
namespace {

// Installs the Japanese translation for Qt, then builds a message box with four standard buttons
// and reads their texts back.
TEST(QtJapanese, StandardButtonsReadInJapanese) {
  QObject owner;
  ASSERT_NE(InstallQtJapanese(&owner), nullptr);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  // All four buttons were given to the constructor, so button() finds each of them. The texts are
  // searched rather than compared whole, which leaves room for a shortcut mark around the word.
  for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
    const QString text = box.button(button)->text();
    EXPECT_FALSE(text.contains(QLatin1String("Yes")) || text.contains(QLatin1String("No")) ||
                 text.contains(QLatin1String("Cancel")))
        << text.toStdString();
  }
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QString::fromUtf8("はい")))
      << box.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QString::fromUtf8("いいえ")))
      << box.button(QMessageBox::No)->text().toStdString();
}

}  // namespace
}  // namespace bw
