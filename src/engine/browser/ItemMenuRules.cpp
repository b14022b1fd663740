/*
 * Works out menu availability from its arguments alone. ItemMenuStates starts with everything off,
 * stops there without a selected row, then sets the commands by group: the ones any row allows,
 * the user pages, the bids, and the idle-only ones that Serves ties to tabs. LumpMenuStates
 * depends on the tab only.
 */
#include "engine/browser/ItemMenuRules.h"

#include "ground/ListIndex.h"

namespace bw {

namespace {

constexpr int kWatch = ListIndex::Watch, kBidding = ListIndex::Bidding, kWon = ListIndex::Won,
              kClosed = ListIndex::Closed, kSearch = ListIndex::Search,
              kClosedWatch = ListIndex::ClosedWatch;

// The tabs an idle-only command serves.
bool Serves(TItemCommand c, int tab) {
  switch (c) {
    case TItemCommand::Remember: return tab == kSearch;
    case TItemCommand::ValueGet:
    case TItemCommand::GoValue: return tab == kWon || tab == kClosed;
    // Takes in every index from Watch to Closed, so it depends on the order of ListIndex's
    // numbers.
    case TItemCommand::DetailNew: return tab >= kWatch && tab <= kClosed;
    case TItemCommand::Forget: return tab == kWatch || tab == kClosedWatch;
    default: return false;
  }
}

// A command needs both an entry here and a case in Serves; with only one of them it stays off.
constexpr TItemCommand kIdleOnly[] = {TItemCommand::Remember, TItemCommand::ValueGet,
                                      TItemCommand::GoValue, TItemCommand::DetailNew,
                                      TItemCommand::Forget};
constexpr TItemCommand kAlways[] = {TItemCommand::Info, TItemCommand::Hist, TItemCommand::QandA,
                                    TItemCommand::CountDown, TItemCommand::MailTo};

}  // namespace

TItemMenuStates ItemMenuStates(int tab, bool busy, TMenuSelection selection,
                               const TItemMenuStates& previous) {
  TItemMenuStates s{};
  if (!selection.Row) return s;
  for (const TItemCommand c : kAlways) At(s, c) = true;
  At(s, TItemCommand::UserInfo) = At(s, TItemCommand::Rating) = selection.UserName;
  const bool bids = tab == kWatch || tab == kBidding || tab == kSearch;
  At(s, TItemCommand::BidNow) = At(s, TItemCommand::BidReserve) = bids;
  // While busy, Remember on the search tab keeps its previous state, but on the watch tab it is
  // off whatever it was.
  for (const TItemCommand c : kIdleOnly)
    At(s, c) = Serves(c, tab) && (busy ? At(previous, c) : true);
  return s;
}

TLumpMenuStates LumpMenuStates(int tab) {
  TLumpMenuStates s;
  s.LumpValue = tab == kWon || tab == kClosed;
  s.ClosedDelete = tab == kClosedWatch;
  return s;
}

}  // namespace bw
