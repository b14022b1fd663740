/*
 * Lets one instance run at a time by holding a lock on a file. The constructor settles the path,
 * by DecideLockFolder unless one is given, and Acquire opens and locks the file. The open
 * descriptor in fd_ is the lock: it lasts until the destructor closes it or the process ends, so a
 * file left by a crashed run keeps no one out.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "ground/QtFiles.h"

namespace bw {
namespace {

// Own has no text, as Acquire asks only about the values that made it fail.
const char* OwnershipText(TOwnership o) {
  switch (o) {
    case TOwnership::Own: break;
    case TOwnership::Missing: return "no such folder";
    case TOwnership::OtherOwner: return "the folder belongs to another user";
    case TOwnership::OthersMayWrite: return "others may write the folder";
    case TOwnership::WrongKind: return "not a folder";
  }
  return "";
}

}  // namespace

// Takes the first that fits: the runtime folder from the environment, the system's own for this
// user, then the state folder. With neither runtime folder owned and no absolute XDG_STATE_HOME,
// home "/home/u" gives "/home/u/.local/state/Bidwarden". The last one is not checked here; Acquire
// does that.
QString DecideLockFolder(const TLockFacts& facts) {
  if (QDir::isAbsolutePath(facts.XdgRuntimeDir) && facts.XdgRuntimeDirOwn)
    return QDir::cleanPath(facts.XdgRuntimeDir);
  if (!facts.UserRunDir.isEmpty() && facts.UserRunDirOwn) return facts.UserRunDir;
  const QString state = QDir::isAbsolutePath(facts.XdgStateHome)
                            ? facts.XdgStateHome
                            : facts.Home + QStringLiteral("/.local/state");
  return QDir::cleanPath(state + QStringLiteral("/Bidwarden"));
}

TSingleInstance::TSingleInstance(QString lockPath) : path_(std::move(lockPath)) {
  if (!path_.isEmpty()) return;
  TLockFacts facts;
  facts.XdgRuntimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  facts.XdgRuntimeDirOwn = FolderOwnership(facts.XdgRuntimeDir) == TOwnership::Own;
  // Covers a start without XDG_RUNTIME_DIR: user 1000 gets "/run/user/1000".
  facts.UserRunDir = QStringLiteral("/run/user/") + QString::number(::geteuid());
  facts.UserRunDirOwn = FolderOwnership(facts.UserRunDir) == TOwnership::Own;
  facts.XdgStateHome = qEnvironmentVariable("XDG_STATE_HOME");
  facts.Home = QDir::homePath();
  const QString folder = DecideLockFolder(facts);
  // The state folder's levels are the user's alone where this makes them.
  if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  path_ = folder + QStringLiteral("/Bidwarden.lock");
}

TSingleInstance::~TSingleInstance() {
  // Closing gives up the lock. The file stays, because removing it could let two runs lock
  // different files under the same name.
  if (fd_ >= 0) ::close(fd_);
}

TSingleInstance::TResult TSingleInstance::Acquire() {
  if (fd_ >= 0) return TResult::Acquired;
  // Checked before the file is created: where others may write, the file could be replaced and two
  // runs would each get a lock.
  const TOwnership folder = FolderOwnership(QFileInfo(path_).path());
  if (folder != TOwnership::Own) {
    error_ = path_ + QStringLiteral(": ") + QString::fromLatin1(OwnershipText(folder));
    return TResult::Failed;
  }
  // A file from an earlier run is opened as it is, while a symbolic link under that name makes the
  // open fail.
  const QByteArray name = QFile::encodeName(path_);
  // Close-on-exec: a browser started by this run must not inherit the lock
  // and keep the next start out after this one has ended.
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = path_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return TResult::Failed;
  }
  // Does not wait: a lock held elsewhere returns at once with EWOULDBLOCK, the one error that
  // means another instance is running.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Kept before close(), which may change errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return TResult::AlreadyRunning;
    error_ = path_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
    return TResult::Failed;
  }
  fd_ = fd;
  return TResult::Acquired;
}

}  // namespace bw
