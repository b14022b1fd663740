#pragma once
// Win one of several (GroupRules.h), as the run keeps it: minutes ahead of a
// later member's second, outside the quiet window, the program reads what
// became of the earlier members (the won list, then their item pages) and
// closes the group once one was won; at the second it decides from what is
// already known, with no read in the bid's way.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/bidding/GroupRules.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TDesktopNotices;
class TFace;
class TListStore;
class TPageReader;
class TRun;
class TTransferService;

class TGroups final {
public:
  TGroups(TRun& run, TFace& face, TListStore& lists, TTransferService& transfers,
          TPageReader& pages, TDesktopNotices& notices);
  TGroups(const TGroups&) = delete;
  TGroups& operator=(const TGroups&) = delete;

  // The rows of the reservation list due now, split by their groups' verdicts.
  TGroupSift Sift(const std::vector<int>& due) const;
  // After the bids of the second went: the rows that do not fire get their
  // states, the log and a notice say why.
  void Apply(const TGroupSift& sift);
  // Each tick, after its bids: the reads the groups still need.
  void ReadAhead();

private:
  void ItemPageDone(const std::string& auctionId);
  // A member was won: the waiting ones of its group never fire.
  void CloseGroup(int group);
  void Learn(const std::string& auctionId, TMemberFate fate);

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TPageReader& pages;
  TDesktopNotices& notices;
  TKnownFates known;
  std::set<std::string> reading;                 // item pages on their way
  std::map<std::string, std::int64_t> lastRead;  // civil second each was asked
};

}  // namespace bw
