/*
 * Judges reservations that share a group number, so that a later one bids only when no earlier one
 * was won or is still open. Each due row gets a verdict from the rows before it, their states and
 * the fates learnt so far. MembersToRead names the ended auctions whose fate is still needed, and
 * FateOfItemPage turns a page into such a fate, which the next verdict then uses. Nothing is
 * stored here: rows, fates and the current time come from the caller. Yearless clock texts are
 * compared only after being read as civil seconds.
 */
#include "engine/bidding/GroupRules.h"

#include <algorithm>
#include <set>

#include "ground/SettingsFile.h"
#include "ground/SjisText.h"

namespace bw {

namespace {

using C = TReservationColumn;

const std::string& Waiting() {
  static const std::string text = Sj("入札待ち");
  return text;
}

std::optional<std::int64_t> SecondOf(const ListRow& r, std::int64_t nowCivil) {
  return NearestClockSeconds(SubItemOf(r, C::kTime), nowCivil);
}

}  // namespace

const std::string& GroupWonState() {
  static const std::string text = Sj("グループ落札済");
  return text;
}

const std::string& GroupHeldState() {
  static const std::string text = Sj("グループ保留");
  return text;
}

// Zero stands for no group throughout, so unreadable text and negative numbers such as -3 end up
// there too.
int GroupNumber(std::string_view text) {
  return text.empty() ? 0 : std::max(0, ParseIniInteger(text).value_or(0));
}

int GroupOf(const ListRow& row) { return GroupNumber(SubItemOf(row, C::kGroup)); }

void SetGroupOf(std::vector<std::string>& subItems, std::string_view group) {
  if (group.empty() && subItems.size() <= static_cast<std::size_t>(C::kGroup)) return;
  // A row too short for a quantity is filled with empty fields up to it and gets the quantity 1,
  // so that the group lands at its own index.
  if (subItems.size() <= static_cast<std::size_t>(C::kQuantity)) {
    subItems.resize(C::kQuantity);
    subItems.emplace_back("1");
  }
  // Cuts off an old group field, or leaves the row as long as needed, so the append writes exactly
  // index kGroup.
  subItems.resize(C::kGroup);
  subItems.emplace_back(group);
}

std::string GroupText(std::string_view typed) {
  const int group = GroupNumber(typed);
  return group > 0 ? std::to_string(group) : std::string();
}

void AddGroupMembers(TBidItemView& view, const std::vector<ListRow>& rows, std::string_view endTime,
                     std::uint64_t exceptKey, std::int64_t nowCivil) {
  // 0 marks an end time that could not be read; GroupWarning then stays silent.
  view.EndCivil = NearestClockSeconds(endTime, nowCivil).value_or(0);
  for (const ListRow& r : rows) {
    const int group = GroupOf(r);
    if (!group || r.Key == exceptKey) continue;
    const auto end = NearestClockSeconds(SubItemOf(r, C::kEndTime), nowCivil);
    const auto second = SecondOf(r, nowCivil);
    // Members are added whatever their state, but one with an unreadable end or second is left
    // out, as the distance could not be worked out.
    if (end && second) view.GroupMembers.push_back({group, *end, *second});
  }
}

bool GroupWarning(const TBidItemView& view, int group, std::int64_t second) {
  if (group <= 0 || view.EndCivil == 0) return false;
  return std::any_of(view.GroupMembers.begin(), view.GroupMembers.end(), [&](const auto& m) {
    return m.Group == group && GroupMembersTooClose(view.EndCivil, second, m.End, m.Second);
  });
}

TMemberFate FateOfMember(const ListRow& member, const TKnownFates& known) {
  static const std::string firing = Sj("入札中"), highest = Sj("入札成功");
  const std::string& state = SubItemOf(member, C::kState);
  if (state == firing) return TMemberFate::Undecided;
  // Any state other than firing or highest bidder counts as lost, including a row still waiting.
  // Callers must therefore treat waiting rows whose bid is yet to go themselves.
  if (state != highest) return TMemberFate::Lost;
  const auto it = known.find(SubItemOf(member, C::kAuctionId));
  return it == known.end() ? TMemberFate::Undecided : it->second;
}

TGroupVerdict GroupVerdict(const std::vector<ListRow>& rows, int row, const TKnownFates& known,
                           std::int64_t nowCivil) {
  const ListRow& self = rows[static_cast<std::size_t>(row)];
  const int group = GroupOf(self);
  const std::optional<std::int64_t> second = group ? SecondOf(self, nowCivil) : std::nullopt;
  // Without a group, or with an unreadable second, there is no order to judge by and the row
  // fires. `row` must be a valid position.
  if (!second) return TGroupVerdict::Fire;
  bool undecided = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ListRow& r = rows[i];
    if (static_cast<int>(i) == row || GroupOf(r) != group) continue;
    const std::optional<std::int64_t> t = SecondOf(r, nowCivil);
    // Only members before this row count; list position breaks a tie. Of two waiting rows due in
    // the same second, the upper ignores the lower, while the lower finds the upper undecided and
    // is held.
    if (!t || *t > *second || (*t == *second && static_cast<int>(i) > row)) continue;
    // One of the same second above fires now, before it.
    const TMemberFate fate = *t == *second && SubItemOf(r, C::kState) == Waiting()
                                 ? TMemberFate::Undecided
                                 : FateOfMember(r, known);
    // A win settles it at once, even if an undecided member was met before; an undecided one only
    // holds after all rows were looked at.
    if (fate == TMemberFate::Won) return TGroupVerdict::GroupWon;
    undecided = undecided || fate == TMemberFate::Undecided;
  }
  return undecided ? TGroupVerdict::Hold : TGroupVerdict::Fire;
}

TGroupSift SiftDueRows(const std::vector<ListRow>& rows, const std::vector<int>& due,
                       const TKnownFates& known, std::int64_t nowCivil) {
  TGroupSift sift;
  for (int row : due) {
    switch (GroupVerdict(rows, row, known, nowCivil)) {
      case TGroupVerdict::Fire: sift.Fire.push_back(row); break;
      case TGroupVerdict::GroupWon: sift.GroupWon.push_back(row); break;
      case TGroupVerdict::Hold: sift.Held.push_back(row); break;
    }
  }
  return sift;
}

std::vector<int> WaitingMembers(const std::vector<ListRow>& rows, int group) {
  std::vector<int> members;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (group != 0 && GroupOf(rows[i]) == group && SubItemOf(rows[i], C::kState) == Waiting())
      members.push_back(static_cast<int>(i));
  return members;
}

std::vector<std::string> MembersToRead(const std::vector<ListRow>& rows, const TKnownFates& known,
                                       std::int64_t nowCivil) {
  // The last waiting second still ahead in each group.
  std::map<int, std::int64_t> lastWaiting;
  for (const ListRow& r : rows) {
    const int group = GroupOf(r);
    if (!group || SubItemOf(r, C::kState) != Waiting()) continue;
    if (const auto t = SecondOf(r, nowCivil); t && *t > nowCivil) {
      // The latest second is kept because every member before it matters to at least that last
      // waiting row. Group 0 never enters the map, so ungrouped rows drop out below.
      auto [it, added] = lastWaiting.emplace(group, *t);
      if (!added) it->second = std::max(it->second, *t);
    }
  }
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const ListRow& r : rows) {
    const auto group = lastWaiting.find(GroupOf(r));
    if (group == lastWaiting.end()) continue;
    const std::string& id = SubItemOf(r, C::kAuctionId);
    const auto t = SecondOf(r, nowCivil);
    const auto end = NearestClockSeconds(SubItemOf(r, C::kEndTime), nowCivil);
    // With now 1000 and the group's last waiting second 1500, a highest bid placed at 800 on an
    // auction ending at 900 is read; one ending at 1100 has to wait.
    if (!t || *t >= group->second || !end || *end > nowCivil) continue;
    if (FateOfMember(r, known) != TMemberFate::Undecided || known.count(id)) continue;
    if (SubItemOf(r, C::kState) == Waiting()) continue;  // its bid is still to go
    // Two rows may name the same auction; one read serves both.
    if (seen.insert(id).second) ids.push_back(id);
  }
  return ids;
}

std::optional<TMemberFate> FateOfItemPage(std::string_view timeLeft, std::string_view bidder,
                                          std::string_view loginId) {
  static const std::string ended = Sj("終了");
  if (timeLeft.substr(0, ended.size()) != ended) return std::nullopt;
  // The login must be followed by the end, a space or a bracket: "abc" matches "abc (5)" but not
  // "abcd (5)".
  const bool ours = !loginId.empty() && bidder.substr(0, loginId.size()) == loginId &&
                    (bidder.size() == loginId.size() || bidder[loginId.size()] == ' ' ||
                     bidder[loginId.size()] == '(');
  return ours ? TMemberFate::Won : TMemberFate::Lost;
}

bool GroupMembersTooClose(std::int64_t endA, std::int64_t secondA, std::int64_t endB,
                          std::int64_t secondB) {
  // Measures from the earlier end to the other's reservation second. Ends 1000 and 1500 with a
  // later second of 1290 leave 290 seconds, too close; 1300 is enough.
  return endA <= endB ? secondB - endA < kGroupReadMarginS : secondA - endB < kGroupReadMarginS;
}

}  // namespace bw
