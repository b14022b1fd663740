#pragma once
// Win one of several, free of Qt: reservations that share a group number
// fire in time order, and each asks at its second what became of the members
// before it. One that was won closes the group; one still undecided holds
// the later member back, as a second win could not be undone.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bidding/ReservationRules.h"
#include "ground/ListRow.h"

namespace bw {

// The states a group gives its members.
const std::string& GroupWonState();   // "グループ落札済": another member was won
const std::string& GroupHeldState();  // "グループ保留": an earlier one was undecided

// A row's group: the number in its group field, 0 for none (no field, an
// empty one, or no positive number).
int GroupOf(const ListRow& row);
int GroupNumber(std::string_view text);
// Sets a row's group field: a row without one stays as it was written
// (no field is added for no group), a quantity is supplied before it.
void SetGroupOf(std::vector<std::string>& subItems, std::string_view group);

// A group number as typed, as the row keeps it: the number, or empty.
std::string GroupText(std::string_view typed);

// The members of groups in `rows` but the row `exceptKey`, for the dialog's
// warning, and this item's end (`endTime`), all read nearest `nowCivil`.
void AddGroupMembers(TBidItemView& view, const std::vector<ListRow>& rows, std::string_view endTime,
                     std::uint64_t exceptKey, std::int64_t nowCivil);
// Whether the dialog warns: a member of `group` ends too close to an item
// ending at `end` whose reservation second is `second`.
bool GroupWarning(const TBidItemView& view, int group, std::int64_t second);

// What became of an earlier member's auction, as far as the program knows.
enum class TMemberFate { Won, Lost, Undecided };
// What the program read about auctions that ended: won or lost, by ID.
using TKnownFates = std::map<std::string, TMemberFate>;

// An earlier member's fate from its row and what was read: it never bid
// (still waiting with its second behind, held, closed) or its bid failed:
// lost; its bid is on its way, or was the highest and nothing tells how the
// auction ended: undecided.
TMemberFate FateOfMember(const ListRow& member, const TKnownFates& known);

enum class TGroupVerdict { Fire, GroupWon, Hold };
// Whether row `row` of `rows` fires at its second: the members of its group
// before it (earlier second, or the same second higher in the list) decide.
// The yearless times are read nearest `nowCivil`.
TGroupVerdict GroupVerdict(const std::vector<ListRow>& rows, int row, const TKnownFates& known,
                           std::int64_t nowCivil);

// The rows `due` split by their verdicts, in their order.
struct TGroupSift {
  std::vector<int> Fire, GroupWon, Held;
};
TGroupSift SiftDueRows(const std::vector<ListRow>& rows, const std::vector<int>& due,
                       const TKnownFates& known, std::int64_t nowCivil);

// The waiting members of group `group` (the rows a win closes).
std::vector<int> WaitingMembers(const std::vector<ListRow>& rows, int group);

// The earlier members whose fate a later waiting member needs and that the
// program has still to learn: their auctions ended by `nowCivil` (by their
// end time), their fate undecided. IDs, each once.
std::vector<std::string> MembersToRead(const std::vector<ListRow>& rows, const TKnownFates& known,
                                       std::int64_t nowCivil);

// The fate an item page tells once the auction has ended: won when the
// highest bidder is `loginId`; nullopt while it runs.
std::optional<TMemberFate> FateOfItemPage(std::string_view timeLeft, std::string_view bidder,
                                          std::string_view loginId);

// Whether two members end too close for the earlier one's result to be read
// before the later one's second: its reservation second is less than
// kGroupReadMarginS after the earlier end. Times in civil seconds.
inline constexpr std::int64_t kGroupReadMarginS = 300;
bool GroupMembersTooClose(std::int64_t endA, std::int64_t secondA, std::int64_t endB,
                          std::int64_t secondB);

}  // namespace bw
