// The program registered for HTML files, found and started through GIO with a
// desktop entry of our own in the test's temporary XDG folders.
#include "platform/HtmlProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace bw {
namespace {

bool Write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TEST(HtmlProgram, TheRegisteredProgramIsFoundAndGetsTheAddressAsItIs) {
  // Only the test's own folders count: no system-wide entry may answer.
  QTemporaryDir system;
  ASSERT_TRUE(system.isValid());
  setenv("XDG_DATA_DIRS", system.path().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit().constData(), 1);
  const QString data = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME"));
  const QString config = QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"));
  ASSERT_FALSE(data.isEmpty());

  const QString out = system.path() + QStringLiteral("/opened.txt");
  const QString script = system.path() + QStringLiteral("/browser.sh");
  ASSERT_TRUE(Write(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + out.toLocal8Bit() +
                                ".part && mv " + out.toLocal8Bit() + ".part " +
                                out.toLocal8Bit() + "\n"));
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(Write(data + QStringLiteral("/applications/bwtest-browser.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" +
                        script.toLocal8Bit() + " %u\nMimeType=text/html;\n"));
  ASSERT_TRUE(Write(config + QStringLiteral("/mimeapps.list"),
                    "[Default Applications]\ntext/html=bwtest-browser.desktop\n"));

  EXPECT_EQ(DefaultHtmlProgram(), QStringLiteral("bwtest-browser.desktop"));
  const QString address =
      QStringLiteral("http://user.auctions.yahoo.co.jp/jp/user/%8ER%95%5C?a=1&&b=%20");
  ASSERT_TRUE(StartRegisteredProgram(QStringLiteral("bwtest-browser.desktop"), address));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
  QFile opened(out);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  EXPECT_EQ(opened.readAll(), "1\n" + address.toLatin1() + "\n");

  EXPECT_FALSE(StartRegisteredProgram(QStringLiteral("bwtest-nothing.desktop"), address));
}

}  // namespace
}  // namespace bw
