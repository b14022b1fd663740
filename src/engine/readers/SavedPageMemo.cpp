#include "engine/readers/SavedPageMemo.h"

#include <sys/stat.h>

#include <iterator>

#include "ground/FileBytes.h"

namespace bw {

namespace {

// File times come from a coarse clock: a second write of the same size within
// its tick may leave the stamp as the first one left it. A page modified this
// close to the moment it was read is read again next time (as git treats a
// file modified within its index's second).
constexpr std::int64_t kCoarseNs = 2'000'000'000;

std::int64_t Ns(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

}  // namespace

bool TSavedPageMemo::TStamp::operator==(const TStamp& o) const {
  return device == o.device && inode == o.inode && size == o.size &&
         Ns(modified) == Ns(o.modified) && Ns(changed) == Ns(o.changed);
}

std::optional<std::string> TSavedPageMemo::Value(const std::string& path, const TReader& read) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    entries.erase(path);
    return std::nullopt;
  }
  const TStamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  TEntry& entry = entries[path];
  entry.pass = pass;
  if (entry.trusted && entry.stamp == stamp) return entry.value;

  // Taken before the read: a write during it leaves another stamp.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  entry.stamp = stamp;
  entry.trusted = Ns(now) - Ns(stamp.modified) > kCoarseNs;
  const TFileBytes file = ReadOwnFileBytes(path);
  entry.value = file.State == TFileBytes::Read ? read(file.Bytes) : std::nullopt;
  if (file.State != TFileBytes::Read) entry.trusted = false;
  return entry.value;
}

void TSavedPageMemo::NewPass() {
  for (auto i = entries.begin(); i != entries.end();)
    i = i->second.pass == pass ? std::next(i) : entries.erase(i);
  ++pass;
}

}  // namespace bw
