#pragma once
// One copy of the program per user. The lock is an flock on a file in the
// user's runtime folder: the kernel drops it when the process ends in any
// way, so a crashed run never keeps the next one out.
#include <QString>

namespace bw {

// Where the lock may live. Only a folder of the user's own that no one else
// may write will do: in a shared one (/tmp) another user could take the
// name first and keep the program from ever starting.
struct TLockFacts {
  QString XdgRuntimeDir;  // the variable as set; empty when unset
  bool XdgRuntimeDirOwn = false;
  QString UserRunDir;  // /run/user/<uid>, which the login manager makes
  bool UserRunDirOwn = false;
  QString XdgStateHome;  // the variable as set; empty when unset
  QString Home;
};

// The runtime folder the variable names, else the login manager's one for
// the user (so a run from a shell without the variable still meets the
// desktop's copy), else Bidwarden under the XDG state folder.
QString DecideLockFolder(const TLockFacts& facts);

class TSingleInstance final {
public:
  enum class TResult { Acquired, AlreadyRunning, Failed };

  // `lockPath` empty: "Bidwarden.lock" in the folder DecideLockFolder
  // gives for this system, made (0700) when it is the state folder's.
  explicit TSingleInstance(QString lockPath = {});
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Fails, and says why, where the lock's folder is not the user's own.
  TResult Acquire();
  QString Error() const { return error_; }  // why Acquire failed
  QString LockPath() const { return path_; }

private:
  QString path_;
  QString error_;
  int fd_ = -1;
};

}  // namespace bw
