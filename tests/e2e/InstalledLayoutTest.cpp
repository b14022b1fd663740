// Where the real binary keeps its files when it is installed, or when its
// folder is not the user's to write: the XDG folders, never beside it.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>
#include <csignal>

#include "support/TestFiles.h"

namespace {

class Layout {
public:
  QString Path(const QString& sub) const { return dir_.path() + QLatin1Char('/') + sub; }
  QString Config() const { return Path(QStringLiteral("home/cfg/Bidwarden")); }
  QString Data() const { return Path(QStringLiteral("home/dat/Bidwarden/DATA")); }

  // The runtime folder as another user leaves it who made it first (1777,
  // theirs), as /tmp/runtime-<name> can be where XDG_RUNTIME_DIR is unset.
  bool runtimeTaken = false;

  // Runs `binary` until its data folder exists, then ends it with SIGTERM; its exit code.
  int RunAndStop(const QString& binary) {
    QDir().mkpath(Path(QStringLiteral("run")));
    QFile::setPermissions(Path(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (runtimeTaken) {
      const QByteArray run = QFile::encodeName(Path(QStringLiteral("run")));
      if (::chmod(run.constData(), 01777) != 0 || ::chown(run.constData(), 65534, 65534) != 0)
        return -3;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("home/cfg")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("home/dat")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Root writes anywhere; without the override it is held to the folder's
    // permission bits as a user is (and cannot set the clock either).
    if (::geteuid() == 0)
      process.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--bounding-set=-dac_override,-dac_read_search,-sys_time"),
                     QStringLiteral("--inh-caps=-dac_override,-dac_read_search,-sys_time"),
                     binary});
    else
      process.start(binary, {});
    if (!process.waitForStarted(5000)) return -2;
    for (int i = 0; i < 200 && !QDir(Data()).exists(); ++i) QThread::msleep(50);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000)) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  void ExpectFilesInXdgFolders(const QString& programFolder) {
    EXPECT_TRUE(QFile::exists(Config() + QStringLiteral("/Bidwarden.ini")));
    EXPECT_EQ(bw::FileMode(Config() + QStringLiteral("/Bidwarden.ini")), 0600u);
    EXPECT_EQ(bw::FileMode(Config()), 0700u);
    EXPECT_EQ(bw::FileMode(Data()), 0700u);
    for (int i = 0; i < 8; ++i)
      EXPECT_TRUE(QFile::exists(Data() + QStringLiteral("/log%1.csv").arg(i))) << i;
    EXPECT_FALSE(QFile::exists(programFolder + QStringLiteral("/Bidwarden.ini")));
    EXPECT_FALSE(QDir(programFolder + QStringLiteral("/DATA")).exists());
  }

private:
  QTemporaryDir dir_;
};

TEST(InstalledLayout, AnInstalledProgramKeepsTheUsersFilesInTheXdgFolders) {
  Layout layout;
  const QString prefix = layout.Path(QStringLiteral("usr"));
  QProcess install;
  install.setProcessChannelMode(QProcess::ForwardedChannels);
  install.start(QStringLiteral(BW_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(BW_BINARY_DIR),
                 QStringLiteral("--prefix"), prefix});
  ASSERT_TRUE(install.waitForFinished(60000));
  ASSERT_EQ(install.exitCode(), 0);
  for (const char* file : {"bin/bidwarden", "share/applications/Bidwarden.desktop",
                           "share/metainfo/org.bidwarden.bidwarden.metainfo.xml",
                           "share/icons/hicolor/scalable/apps/bidwarden.svg",
                           "share/icons/hicolor/48x48/apps/bidwarden.png",
                           "share/icons/hicolor/128x128/apps/bidwarden.png",
                           "share/icons/hicolor/256x256/apps/bidwarden.png"})
    EXPECT_TRUE(QFile::exists(prefix + QLatin1Char('/') + QLatin1String(file))) << file;

  // bin/ is writable here (root's /usr/bin, a user's ~/.local/bin): the
  // desktop entry in the prefix still marks it installed.
  EXPECT_EQ(layout.RunAndStop(prefix + QStringLiteral("/bin/bidwarden")), 0);
  layout.ExpectFilesInXdgFolders(prefix + QStringLiteral("/bin"));
}

TEST(InstalledLayout, AProgramFolderTheUserCannotWriteGetsNoFiles) {
  Layout layout;
  const QString folder = layout.Path(QStringLiteral("ro"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(QStringLiteral(BW_BIDWARDEN), folder + QStringLiteral("/bidwarden")));
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));
  EXPECT_EQ(layout.RunAndStop(folder + QStringLiteral("/bidwarden")), 0);
  layout.ExpectFilesInXdgFolders(folder);
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A program folder others may write (1777): another user's settings file
// there is neither read nor replaced, nothing of the user's is kept there;
// and a runtime folder another user took first does not keep the program
// from starting: the lock goes to a folder of the user's own.
TEST(InstalledLayout, ASharedProgramFolderAndATakenRuntimeFolderAreNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "another owner needs chown: run as root";
  Layout layout;
  const QString folder = layout.Path(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(QStringLiteral(BW_BIDWARDEN), folder + QStringLiteral("/bidwarden")));
  const QString planted = folder + QStringLiteral("/Bidwarden.ini");
  const std::string plantedBytes = "[Proxy]\r\nName=127.0.0.1\r\nPort=9\r\nAlive=1\r\n";
  ASSERT_TRUE(bw::WriteBytes(planted, plantedBytes));
  ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
  layout.runtimeTaken = true;

  EXPECT_EQ(layout.RunAndStop(folder + QStringLiteral("/bidwarden")), 0);
  const std::string own = bw::ReadBytes(layout.Config() + QStringLiteral("/Bidwarden.ini"));
  EXPECT_NE(own.find("Alive=0"), std::string::npos) << own;
  EXPECT_EQ(bw::ReadBytes(planted), plantedBytes);
  EXPECT_FALSE(QDir(folder + QStringLiteral("/DATA")).exists());
  EXPECT_EQ(bw::FileMode(layout.Data()), 0700u);
  EXPECT_FALSE(QFile::exists(layout.Path(QStringLiteral("run/Bidwarden.lock"))));
  // Where the login manager keeps no folder for the user, the state folder has it.
  if (!QDir(QStringLiteral("/run/user/0")).exists()) {
    EXPECT_TRUE(
        QFile::exists(layout.Path(QStringLiteral("home/.local/state/Bidwarden/Bidwarden.lock"))));
  }
}

}  // namespace
