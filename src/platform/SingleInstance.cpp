#include "platform/SingleInstance.h"

#include <QFile>

#include <QStandardPaths>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace bw {

TSingleInstance::TSingleInstance(QString lockPath) : path_(std::move(lockPath)) {
  if (path_.isEmpty()) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) path_ = runtime + QStringLiteral("/Bidwarden.lock");
  }
}

TSingleInstance::~TSingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

TSingleInstance::TResult TSingleInstance::Acquire() {
  if (fd_ >= 0) return TResult::Acquired;
  if (path_.isEmpty()) {
    error_ = QStringLiteral("no runtime folder for the lock file");
    return TResult::Failed;
  }
  const QByteArray name = QFile::encodeName(path_);
  // Close-on-exec: a browser started by this run must not inherit the lock
  // and keep the next start out after this one has ended.
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = path_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return TResult::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
