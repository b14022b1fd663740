// Whole files in and out: only regular files within the bound are read, and a
// write that fails at any step (here: a file-size limit, as a full disk would)
// leaves the old file exactly as it was, also for the window's own close.
#include "ground/FileBytes.h"
#include "ground/ListModel.h"
#include "ground/OwnFiles.h"
#include "ground/QtFiles.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>

namespace bw {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Writes past `bytes` fail with EFBIG, as on a full disk, for this process
// (no privileges needed); undone at the end of the scope.
class TFileSizeLimit final {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    const rlimit limit{bytes, old_.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

class Files : public testing::Test {
protected:
  QTemporaryDir folder;
  QString Path(const char* name) const {
    return folder.path() + QLatin1Char('/') + QLatin1String(name);
  }
  QStringList Entries(const QString& dir) const {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  }
};

TEST_F(Files, AFailedWriteLeavesTheOldBytesAndNoTemporaryFile) {
  const QString target = Path("target.csv");
  const std::string old(500, 'A');
  ASSERT_TRUE(WriteBytes(target, old));
  // Fails in the middle of the bytes, and on the very first byte.
  for (rlim_t limit : {rlim_t{700}, rlim_t{0}}) {
    SCOPED_TRACE(limit);
    TWriteResult written;
    {
      TFileSizeLimit full(limit);
      written = WriteFileAtomically(target, std::string(1000, 'B'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(written.Error, EFBIG);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("target.csv")});
  }
}

TEST_F(Files, AWriteReplacesWholeUserOnlyAndThroughALink) {
  const QString real = Path("real.ini");
  ASSERT_TRUE(WriteBytes(real, "old"));
  ::chmod(QFile::encodeName(real).constData(), 0644);
  ASSERT_TRUE(QFile::link(real, Path("link.ini")));
  ASSERT_TRUE(WriteFileAtomically(Path("link.ini"), "new bytes"));
  EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
  EXPECT_EQ(ReadBytes(real), "new bytes");
  EXPECT_EQ(FileMode(real), 0600u);
  // Nothing at all, and into a folder that is not there.
  ASSERT_TRUE(WriteFileAtomically(real, ""));
  EXPECT_EQ(ReadBytes(real, "<none>"), "");
  EXPECT_EQ(WriteFileAtomically(Path("none/x.csv"), "x").Error, ENOENT);
}

TEST_F(Files, OnlyRegularFilesWithinTheBoundAreRead) {
  ASSERT_TRUE(WriteBytes(Path("small"), "12345"));
  ASSERT_TRUE(WriteBytes(Path("large"), std::string(11, 'x')));
  ASSERT_TRUE(QDir().mkdir(Path("folder")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero")));
  ASSERT_TRUE(QFile::link(Path("small"), Path("to-small")));
  struct Case {
    const char* name;
    TFileBytes::TState state;
    const char* bytes;
  };
  const Case cases[] = {
      {"small", TFileBytes::Read, "12345"},
      {"to-small", TFileBytes::Read, "12345"},  // a link to a regular file is fine
      {"none", TFileBytes::Missing, ""},
      {"large", TFileBytes::Unreadable, ""},  // past the bound of 10
      {"folder", TFileBytes::Unreadable, ""},
      {"fifo", TFileBytes::Unreadable, ""},  // no writer: must not wait for one
      {"zero", TFileBytes::Unreadable, ""},  // endless
  };
  for (const Case& c : cases) {
    const TFileBytes got = ReadFileBytes(Path(c.name), 10);
    EXPECT_EQ(got.State, c.state) << c.name;
    EXPECT_EQ(got.Bytes, c.bytes) << c.name;
  }
}

// Settings, list files and pages are the user's own: a file of someone else,
// or a link someone else planted, is not read; a page's file is never written
// through a link, and the private file a planted link points at stays as it
// was. (Another owner is uid 65534: the tests run as root.)
TEST_F(Files, OnlyTheUsersOwnFilesAreReadAndPagesAreNeverWrittenThroughALink) {
  if (::geteuid() != 0) GTEST_SKIP() << "another owner needs chown: run as root";
  QTemporaryDir home;
  const QString secret = home.path() + QStringLiteral("/private.txt");
  ASSERT_TRUE(WriteBytes(secret, "secret"));
  const auto chownTo = [](const QString& path, uid_t uid) {
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
  };
  ASSERT_TRUE(WriteBytes(Path("own"), "own"));
  ASSERT_TRUE(WriteBytes(Path("foreign"), "planted"));
  ASSERT_TRUE(chownTo(Path("foreign"), 65534));
  ASSERT_TRUE(QFile::link(secret, Path("own-link")));
  ASSERT_TRUE(QFile::link(secret, Path("planted-link")));
  ASSERT_TRUE(chownTo(Path("planted-link"), 65534));
  ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/not-yet"), Path("planted-dangling")));
  ASSERT_TRUE(chownTo(Path("planted-dangling"), 65534));
  ASSERT_TRUE(QFile::link(Path("foreign"), Path("link-to-foreign")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
  struct Case {
    const char* name;
    TFileBytes::TState read;
    int error;  // of the read
    bool pageOpens;
    unsigned pageMode;  // a file made afresh is the user's alone
  };
  const Case cases[] = {
      {"own", TFileBytes::Read, 0, true, 0644},       // emptied and rewritten in place
      {"own-link", TFileBytes::Read, 0, true, 0600},  // read through; a page replaces the link
      {"none", TFileBytes::Missing, 0, true, 0600},
      {"link-to-foreign", TFileBytes::Unreadable, EACCES, true,
       0600},  // before its target is replaced
      {"foreign", TFileBytes::Unreadable, EACCES, true, 0600},
      {"planted-link", TFileBytes::Unreadable, EACCES, true, 0600},
      {"planted-dangling", TFileBytes::Unreadable, EACCES, true, 0600},
      {"fifo", TFileBytes::Unreadable, EINVAL, false, 0},  // neither written nor removed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFileBytes got = ReadOwnFileBytes(Path(c.name));
    EXPECT_EQ(got.State, c.read);
    EXPECT_EQ(got.Error, c.error);
    // Only a regular file of the user's own, no link, counts as a saved page.
    EXPECT_EQ(IsOwnSavedPage(Path(c.name)), std::string(c.name) == "own");

    const int fd = OpenPageFile(QFile::encodeName(Path(c.name)).toStdString());
    ASSERT_EQ(fd >= 0, c.pageOpens);
    if (fd < 0) continue;
    EXPECT_EQ(::write(fd, "page", 4), 4);
    ::close(fd);
    EXPECT_EQ(ReadBytes(Path(c.name)), "page");
    EXPECT_EQ(FileMode(Path(c.name)), c.pageMode);
    EXPECT_TRUE(IsOwnSavedPage(Path(c.name)));
  }
  EXPECT_EQ(ReadBytes(secret), "secret");
  EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/not-yet")));
  EXPECT_TRUE(QFileInfo(Path("fifo")).exists());
  // A folder of someone else takes no page at all.
  ASSERT_TRUE(QDir().mkdir(Path("theirs")));
  ASSERT_TRUE(chownTo(Path("theirs"), 65534));
  EXPECT_EQ(OpenPageFile(QFile::encodeName(Path("theirs/a0.html")).toStdString()), -1);
  EXPECT_EQ(errno, EACCES);
}

// The window's close on a full disk: settings and list files keep what they
// held, one message names them all, the log and stderr too, and the program
// still ends.
TEST_F(Files, CloseOnAFullDiskKeepsEveryOldFileAndSaysWhichInOneMessage) {
  TFakeOutside outside;
  const std::string oldIni = "[Window]\nLeft=10\n[Mine]\nkept=1\n";
  const std::string oldList = "\"old row\",x1,1,2,3,4\r\n";
  ASSERT_TRUE(WriteBytes(Path("Bidwarden.ini"), oldIni));
  ASSERT_TRUE(WriteBytes(Path("DATA/log0.csv"), oldList));
  ASSERT_TRUE(WriteBytes(Path("DATA/log3.csv"), oldList));
  test::TWindowDriver window(outside, folder.path());
  window.HoldTick();
  // List 3 grows past the limit; list 0 stays small and is written.
  for (int i = 0; i < 40; ++i)
    window.List(3).AppendRow({"row", {"x" + std::to_string(i), "1", "2", "3", "4"}});
  window.List(0).AppendRow({"new", {"x9", "1", "2", "3", "4"}});
  QSignalSpy closed(&window.Window(), SIGNAL(Closed()));
  {
    TFileSizeLimit full(600);  // the new settings file is larger
    EXPECT_TRUE(window.Close());
  }
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(ReadBytes(Path("Bidwarden.ini")), oldIni);
  EXPECT_EQ(ReadBytes(Path("DATA/log3.csv")), oldList);
  EXPECT_EQ(ReadBytes(Path("DATA/log0.csv")), oldList + "\"new\",x9,1,2,3,4\r\n");
  ASSERT_EQ(outside.dialogTexts.size(), 1);
  const QString full = U("（ディスクの空き領域が足りません）");
  const QString settingsLine =
      QDir::toNativeSeparators(Path("Bidwarden.ini")) + U(" に書き込めません") + full;
  const QString listLine =
      U("ﾌｧｲﾙ ") + QDir::toNativeSeparators(Path("DATA/log3.csv")) + U(" を作成できません") + full;
  EXPECT_EQ(outside.dialogTexts[0], settingsLine + QLatin1Char('\n') + listLine);
  EXPECT_TRUE(window.LogText().contains(settingsLine));
  EXPECT_TRUE(window.LogText().contains(listLine));
  EXPECT_EQ(Entries(Path("DATA")).filter(QStringLiteral(".csv.")), QStringList{});
}

}  // namespace
}  // namespace bw
