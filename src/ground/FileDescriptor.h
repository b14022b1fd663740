#pragma once
// A file descriptor closed when its scope ends, without Qt.
#include <unistd.h>

#include <cerrno>

namespace bw {

struct TFd final {
  int fd = -1;
  explicit TFd(int f) : fd(f) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now and says whether the close itself succeeded (NFS and some
  // file systems report a failed write only here).
  bool Close() {
    const int f = fd;
    fd = -1;
    return ::close(f) == 0 || errno == EINTR;
  }
};

}  // namespace bw
