#include "ground/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "ground/FileDescriptor.h"
#include "ground/OwnFiles.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

TFileBytes Failed(int error) {
  TFileBytes r;
  r.State = TFileBytes::Unreadable;
  r.Error = error;
  return r;
}

// A link is replaced through its target, as the user made it point there.
std::string ResolvedTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of `bytes`; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // A short write is retried: the next attempt reports why (ENOSPC, EFBIG).
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Whose file it must be: anyone's (what the program ships), or the user's.
enum class TWhose { Anyone, User };

TFileBytes ReadBytes(const std::string& path, std::size_t maxBytes, TWhose whose) {
  // Before the open: a planted link is refused even where it leads nowhere.
  if (whose == TWhose::User && FileOwnership(path) == TOwnership::OtherOwner) return Failed(EACCES);
  // O_NONBLOCK: opening a FIFO with no writer would wait for one.
  TFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.fd < 0) {
    if (errno == ENOENT) return {};
    return Failed(errno);
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return Failed(errno);
  if (!S_ISREG(st.st_mode)) return Failed(EINVAL);
  // What was opened decides, whatever the name pointed at a moment before.
  if (whose == TWhose::User && st.st_uid != ::geteuid()) return Failed(EACCES);
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return Failed(EFBIG);

  // One byte more than the file holds, so that a file growing while it is
  // read is seen; it may grow up to the bound.
  TFileBytes r;
  r.Bytes.resize(static_cast<size_t>(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == r.Bytes.size()) {
      if (have > maxBytes) return Failed(EFBIG);
      r.Bytes.resize(std::min(maxBytes + 1, have * 2));
    }
    const ssize_t n = ::read(file.fd, r.Bytes.data() + have, r.Bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(errno);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > maxBytes) return Failed(EFBIG);
  r.Bytes.resize(have);
  r.State = TFileBytes::Read;
  return r;
}

}  // namespace

TFileBytes ReadFileBytes(const std::string& path, std::size_t maxBytes) {
  return ReadBytes(path, maxBytes, TWhose::Anyone);
}

TFileBytes ReadOwnFileBytes(const std::string& path, std::size_t maxBytes) {
  return ReadBytes(path, maxBytes, TWhose::User);
}

TWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = ResolvedTarget(path);
  std::string temp = target + ".XXXXXX";
  TFd file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.fd < 0) return {errno};
  auto fail = [&temp](int error) {
    ::unlink(temp.c_str());
    return TWriteResult{error};
  };
  if (::fchmod(file.fd, S_IRUSR | S_IWUSR) != 0) return fail(errno);

  if (const int error = WriteAll(file.fd, bytes)) return fail(error);
  // Delayed allocation may report a full disk only here.
  if (::fsync(file.fd) != 0) return fail(errno);
  if (!file.Close()) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

  // The rename itself must reach the disk before the old bytes count as gone.
  TFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd >= 0) ::fsync(folder.fd);
  return {};
}

TWriteResult AppendToFile(const std::string& path, std::string_view bytes, std::size_t rotateAt,
                          const std::string& oldPath, std::string_view header) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<unsigned long long>(st.st_size) + bytes.size() > rotateAt &&
      ::rename(path.c_str(), oldPath.c_str()) != 0)
    return {errno};
  // O_NONBLOCK: a FIFO put in its place must not hang the writer.
  TFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                  S_IRUSR | S_IWUSR));
  if (file.fd < 0) return {errno};
  if (::fstat(file.fd, &st) != 0) return {errno};
  if (!S_ISREG(st.st_mode)) return {EINVAL};
  if (::fchmod(file.fd, S_IRUSR | S_IWUSR) != 0) return {errno};
  const off_t before = st.st_size;
  int error = before == 0 && !header.empty() ? WriteAll(file.fd, header) : 0;
  if (!error) error = WriteAll(file.fd, bytes);
  if (!error && ::fdatasync(file.fd) != 0) error = errno;
  if (error) {
    if (::ftruncate(file.fd, before) == 0) ::fdatasync(file.fd);
    return {error};
  }
  if (!file.Close()) return {errno};
  return {};
}

std::string WithReason(std::string sjisText, int error) {
  if (error != ENOSPC && error != EDQUOT && error != EFBIG) return sjisText;
  static const std::string reason = Sj("（ディスクの空き領域が足りません）");
  return sjisText + reason;
}

}  // namespace bw
