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

// Registers small programs for text/html in temporary folders, then checks which one GIO names,
// what a started one receives, and how often THtmlProgram looks it up. The fixture points the
// system-wide XDG folders at an empty folder of its own and writes the entries into the user's XDG
// folders, which the environment must already name. Starting a program and noticing a change both
// take time, so the tests wait for their effects.
bool Write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Only the test's own folders count: no system-wide entry may answer.
class HtmlProgram : public ::testing::Test {
protected:
  QTemporaryDir system;
  QString data, config;
  void SetUp() override {
    ASSERT_TRUE(system.isValid());
    setenv("XDG_DATA_DIRS", system.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit().constData(), 1);
    data = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME"));
    config = QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME"));
    // Stops the test when the variable is unset; Register would otherwise write to /applications
    // at the root.
    ASSERT_FALSE(data.isEmpty());
  }
  // `name`.desktop runs `exec`, and is the program for text/html.
  bool Register(const QByteArray& name, const QByteArray& exec) {
    // The entry is written before the list that names it, so the default does not point to an
    // entry that is not there yet.
    return Write(data + QStringLiteral("/applications/") + QString::fromLatin1(name) +
                     QStringLiteral(".desktop"),
                 "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + exec +
                     " %u\nMimeType=text/html;\n") &&
           Write(config + QStringLiteral("/mimeapps.list"),
                 "[Default Applications]\ntext/html=" + name + ".desktop\n");
  }
};

TEST_F(HtmlProgram, TheRegisteredProgramIsFoundAndGetsTheAddressAsItIs) {
  const QString out = system.path() + QStringLiteral("/opened.txt");
  const QString script = system.path() + QStringLiteral("/browser.sh");
  // Writes the number of arguments and then each one on its own line. The text goes to a .part
  // file first and is then renamed, so the wait below cannot find a half-written file.
  ASSERT_TRUE(Write(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + out.toLocal8Bit() +
                                ".part && mv " + out.toLocal8Bit() + ".part " + out.toLocal8Bit() +
                                "\n"));
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(Register("bwtest-browser", script.toLocal8Bit()));

  EXPECT_EQ(DefaultHtmlProgram(), QStringLiteral("bwtest-browser.desktop"));
  // The percent codes and the double ampersand would show any decoding, encoding again or pass
  // through a shell.
  const QString address =
      QStringLiteral("http://user.auctions.yahoo.co.jp/jp/user/%8ER%95%5C?a=1&&b=%20");
  ASSERT_TRUE(StartRegisteredProgram(QStringLiteral("bwtest-browser.desktop"), address));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
  QFile opened(out);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  // The leading 1 says that the address came as a single argument.
  EXPECT_EQ(opened.readAll(), "1\n" + address.toLatin1() + "\n");

  EXPECT_FALSE(StartRegisteredProgram(QStringLiteral("bwtest-nothing.desktop"), address));
}

// Every price alert asks; GIO is asked once, and again after the desktop's
// registrations changed.
TEST_F(HtmlProgram, IsLookedUpOnceAndAgainOnlyAfterTheRegistrationsChange) {
  ASSERT_TRUE(Register("bwtest-first", "true"));
  int lookups = 0;
  // The lookup is passed in, so the test can count how often it really runs.
  THtmlProgram html([&] {
    ++lookups;
    return DefaultHtmlProgram();
  });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(html.Program(), QStringLiteral("bwtest-first.desktop"));
  QTest::qWait(200);
  EXPECT_EQ(html.Program(), QStringLiteral("bwtest-first.desktop"));
  EXPECT_EQ(lookups, 1);

  ASSERT_TRUE(Register("bwtest-second", "true"));
  // The change is noticed through the event loop, so the old answer may still come for a while.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return html.Program() == QStringLiteral("bwtest-second.desktop"); },
                      10000));
  // Not compared with a fixed number: Register changes two files, and each change may cause a
  // lookup of its own.
  const int afterChange = lookups;
  EXPECT_EQ(html.Program(), QStringLiteral("bwtest-second.desktop"));
  EXPECT_EQ(lookups, afterChange);
}

}  // namespace
}  // namespace bw
