#pragma once
// One copy of the program per user. The lock is an flock on a file in the
// user's runtime folder: the kernel drops it when the process ends in any
// way, so a crashed run never keeps the next one out.
#include <QString>

namespace bw {

class TSingleInstance final {
public:
  enum class TResult { Acquired, AlreadyRunning, Failed };

  // `lockPath` empty: "Bidwarden.lock" in the user's runtime folder.
  explicit TSingleInstance(QString lockPath = {});
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  TResult Acquire();
  QString Error() const { return error_; }  // why Acquire failed
  QString LockPath() const { return path_; }

private:
  QString path_;
  QString error_;
  int fd_ = -1;
};

}  // namespace bw
