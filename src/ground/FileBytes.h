#pragma once
// Whole files in and out, without Qt. Reading takes regular files only and
// bounds their size, so a FIFO, a device or a huge file cannot hang or flood
// start-up. Writing replaces a file atomically and checks every step, so a
// full disk leaves the old file exactly as it was.
#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// What reading a file gave.
struct TFileBytes {
  enum TState {
    Missing,     // no such file (nothing to read, not an error)
    Unreadable,  // exists, but is no regular file, passes the bound, or a read failed
    Read,
  };
  TState State = Missing;
  std::string Bytes;  // the whole file, when Read
  int Error = 0;      // errno of the failure; EFBIG past the bound, EINVAL for no regular file
};

// A bound past anything this program writes (settings, list files, pages).
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// The whole file at `path` (file-system bytes). Symbolic links are followed;
// what they end in must be a regular file too. Never blocks on a FIFO.
TFileBytes ReadFileBytes(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

// The same for a file that must be the user's own (settings, list files,
// saved pages): one of another owner, or a link of another, is Unreadable
// with EACCES, as a file the user may not read.
TFileBytes ReadOwnFileBytes(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

// How replacing a file ended: 0 when the new bytes are in place, else the
// errno of the step that failed (the old file is then untouched).
struct TWriteResult {
  int Error = 0;
  explicit operator bool() const { return Error == 0; }
};

// Replaces the file at `path` with `bytes`, readable and writable by the user
// alone (0600): a temporary file beside it, every write, the flush to disk and
// the close checked, then one rename. A symbolic link is kept and its target
// replaced. On any failure the temporary file is removed and `path` is left
// as it was.
TWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// Appends `bytes` to the file at `path` (a record that only grows), made
// 0600 when new, with `header` first when it is new or empty. When the file
// holds bytes and would pass `rotateAt` with these, it first becomes
// `oldPath` (replacing the one there) and a new file begins. Written and
// flushed to disk; a failed write takes the file back to its old length, so
// no half line stays.
TWriteResult AppendToFile(const std::string& path, std::string_view bytes, std::size_t rotateAt,
                          const std::string& oldPath, std::string_view header = {});

// `sjisText` with the reason in a user's words appended when `error` means a
// full disk (or a file-size limit); otherwise `sjisText` as it is.
std::string WithReason(std::string sjisText, int error);

}  // namespace bw
