#include "ground/OwnFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "ground/FileDescriptor.h"

namespace bw {
namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// The link at `path`, when there is one, must be the user's to be followed.
bool LinkIsTrusted(const std::string& path, uid_t user) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;  // stat reports what is missing
  return !S_ISLNK(st.st_mode) || st.st_uid == user;
}

TOwnership Judged(const std::string& path, TOwnership (*judge)(uid_t, uid_t, mode_t)) {
  const uid_t user = ::geteuid();
  if (!LinkIsTrusted(path, user)) return TOwnership::OtherOwner;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TOwnership::Missing;
  return judge(user, st.st_uid, st.st_mode);
}

// Folder and name of a path; a path without a slash lies in ".".
std::pair<std::string, std::string> Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

TOwnership JudgeFolder(uid_t user, uid_t owner, mode_t mode) {
  if (!S_ISDIR(mode)) return TOwnership::WrongKind;
  if (owner != user) return TOwnership::OtherOwner;
  // The sticky bit does not help: anyone may still add a name.
  if (mode & kOthersWrite) return TOwnership::OthersMayWrite;
  return TOwnership::Own;
}

TOwnership JudgeFile(uid_t user, uid_t owner, mode_t mode) {
  if (!S_ISREG(mode)) return TOwnership::WrongKind;
  return owner == user ? TOwnership::Own : TOwnership::OtherOwner;
}

TOwnership FolderOwnership(const std::string& path) { return Judged(path, &JudgeFolder); }

TOwnership FileOwnership(const std::string& path) { return Judged(path, &JudgeFile); }

TOwnership ClaimOwnFolder(const std::string& path) {
  const uid_t user = ::geteuid();
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) return TOwnership::Missing;
  if (!LinkIsTrusted(path, user)) return TOwnership::OtherOwner;
  // The mode is changed on the folder looked at, not on whatever the name
  // leads to a moment later.
  TFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) return TOwnership::WrongKind;
  const TOwnership found = JudgeFolder(user, st.st_uid, st.st_mode);
  if (found != TOwnership::Own && found != TOwnership::OthersMayWrite) return found;
  if ((st.st_mode & 07777) != S_IRWXU && ::fchmod(folder.fd, S_IRWXU) != 0) return found;
  return TOwnership::Own;
}

bool IsOwnSavedPage(const std::string& path) {
  const uid_t user = ::geteuid();
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || JudgeFile(user, st.st_uid, st.st_mode) != TOwnership::Own)
    return false;
  return FolderOwnership(Split(path).first) == TOwnership::Own;
}

int OpenPageFile(const std::string& path) {
  const auto [folderPath, name] = Split(path);
  if (name.empty() || name == "." || name == "..") {
    errno = EINVAL;
    return -1;
  }
  // The name's link, if it is one, must be the user's too.
  if (FolderOwnership(folderPath) != TOwnership::Own) {
    errno = EACCES;
    return -1;
  }
  // Everything below is relative to the folder that was judged.
  const uid_t user = ::geteuid();
  TFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0) return -1;
  if (JudgeFolder(user, st.st_uid, st.st_mode) != TOwnership::Own) {
    errno = EACCES;
    return -1;
  }
  // O_NONBLOCK: a FIFO without a reader would wait for one.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  constexpr mode_t kMode = S_IRUSR | S_IWUSR;
  // (A structured binding is captured through a name of its own.)
  const auto fresh = [&, &leaf = name] {
    if (::unlinkat(folder.fd, leaf.c_str(), 0) != 0 && errno != ENOENT) return -1;
    return ::openat(folder.fd, leaf.c_str(), kFlags | O_EXCL, kMode);
  };
  int fd = ::openat(folder.fd, name.c_str(), kFlags, kMode);
  if (fd < 0 && errno == ELOOP) fd = fresh();
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  if (st.st_uid != user) {
    ::close(fd);
    fd = fresh();
    if (fd < 0) return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace bw
