#pragma once
// Which commands of the lists' item menu (PopupMenu1) and of the menu
// "一括(&L)" are available when they open, as a table of the tab in front, the
// busy state and the selected row.
#include <array>
#include <cstddef>

namespace bw {

// PopupMenu1's commands in menu order.
enum class TItemCommand {
  Info,
  Hist,
  QandA,
  CountDown,
  UserInfo,
  Rating,
  BidNow,
  BidReserve,
  Remember,
  ValueGet,
  GoValue,
  DetailNew,
  MailTo,
  Forget,
};
inline constexpr std::size_t ItemCommandCount = 14;
using TItemMenuStates = std::array<bool, ItemCommandCount>;

inline bool& At(TItemMenuStates& states, TItemCommand c) {
  return states[static_cast<std::size_t>(c)];
}
inline bool At(const TItemMenuStates& states, TItemCommand c) {
  return states[static_cast<std::size_t>(c)];
}

struct TMenuSelection {
  bool Row = false;       // the current tab's list has a selected row
  bool UserName = false;  // and its user column names somebody
};

// The states when the menu opens on tab `tab` (list index 0..7). Every
// command acts on the selected row, so without one nothing is available; the
// user pages also need a name. The bid commands follow the tab alone. The
// list-editing, rating and detail commands are for an idle window: while a
// transfer runs they keep the state they had (`previous`), but never stay
// available on a tab they do not serve.
TItemMenuStates ItemMenuStates(int tab, bool busy, TMenuSelection selection,
                               const TItemMenuStates& previous);

struct TLumpMenuStates {
  bool LumpValue = false;     // won and closed lists
  bool ClosedDelete = false;  // closed watch list
  bool LumpAdd = false;       // never
  bool LumpDelete = false;    // never
};
TLumpMenuStates LumpMenuStates(int tab);

}  // namespace bw
