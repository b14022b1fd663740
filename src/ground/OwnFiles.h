#pragma once
// Which files and folders the program trusts, without Qt. Another user who
// can write a folder the program reads or writes (a shared program folder, a
// data folder left open) could plant a settings file, swap a saved page, or
// leave a link that turns a page's write into a write over one of the user's
// own files. So only what belongs to the user is used, folders only when no
// one else may write them, and a page is never written through a link.
#include <sys/types.h>

#include <string>

namespace bw {

enum class TOwnership {
  Own,
  Missing,         // nothing there (or it could not be looked at)
  OtherOwner,      // it, or a link that leads to it, belongs to someone else
  OthersMayWrite,  // a folder of the user's that the group or everyone may write
  WrongKind,       // no folder where one is wanted, no regular file where a file is
};

// The rules, on what stat gave for the effective user `user`.
TOwnership JudgeFolder(uid_t user, uid_t owner, mode_t mode);
TOwnership JudgeFile(uid_t user, uid_t owner, mode_t mode);

// The same on the file system, for this process's effective user. A symbolic
// link is followed only when the link itself is the user's; what it ends in
// is judged.
TOwnership FolderOwnership(const std::string& path);
TOwnership FileOwnership(const std::string& path);

// The data folder at start: made 0700 when missing, and an existing one of
// the user's own set to 0700 (an older run or a copy may have left it open).
// A folder of someone else is left as it is; the answer says what it is.
TOwnership ClaimOwnFolder(const std::string& path);

// A page this program saved: a regular file of the user's own, no link, in a
// folder of the user's own that no one else may write. Only such a file is
// taken from the cache or handed to another program.
bool IsOwnSavedPage(const std::string& path);

// A page's file, open for writing and empty (the descriptor, or -1 with
// errno): only in a folder of the user's own that no one else may write,
// never through a link (a link there is removed and the file created
// exclusively, 0600, as is a file of someone else), and only as a regular
// file (a device or a FIFO in its place is refused, not written or removed).
int OpenPageFile(const std::string& path);

}  // namespace bw
