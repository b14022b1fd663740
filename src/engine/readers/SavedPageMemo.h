#pragma once
// What was read from the saved pages of the data folder, kept by file with
// the file's identity, so that a list refresh reads again only the pages that
// are new or were saved anew since, not one page for every row of the list.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace bw {

class TSavedPageMemo final {
public:
  // Turns a page's bytes into what is kept of it; nullopt: nothing to keep.
  using TReader = std::function<std::optional<std::string>(const std::string& bytes)>;

  // What `read` makes of the file at `path`, read afresh unless the same file
  // was read before and has not changed since; nullopt when there is no
  // readable page there or `read` keeps nothing of it. One memo serves one
  // reader.
  std::optional<std::string> Value(const std::string& path, const TReader& read);

  // A new pass over the list begins: the files no row asked for in the pass
  // before are forgotten, so that auctions gone from the list are not kept
  // for ever.
  void NewPass();
  std::size_t Size() const { return entries.size(); }

private:
  // A file's identity: the same bytes while all of it holds.
  struct TStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const TStamp& o) const;
  };
  struct TEntry {
    TStamp stamp;
    bool trusted = false;  // the stamp tells a later write apart
    std::optional<std::string> value;
    std::uint64_t pass = 0;
  };
  std::unordered_map<std::string, TEntry> entries;
  std::uint64_t pass = 0;
};

}  // namespace bw
