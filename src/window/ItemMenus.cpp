// The enabled states of the item menu and of "一括(&L)" as they open: the
// operations decide, the window applies their answer to its actions.
#include <QAction>

#include "window/Main.h"

namespace bw {

void TMainForm::PopupMenu1Popup() {
  const std::array<QAction*, ItemCommandCount> actions = {Info,     Hist,     QandA,   CountDown,
                                                          UserInfo, Rating,   BidNow,  BidReserve,
                                                          Remember, ValueGet, GoValue, DetailNew,
                                                          MailTo,   Forget};
  TItemMenuStates previous{};
  for (std::size_t i = 0; i < actions.size(); ++i) previous[i] = actions[i]->isEnabled();
  const TItemMenuStates states = engine.Browser().PopupMenu1Popup(previous);
  for (std::size_t i = 0; i < actions.size(); ++i) actions[i]->setEnabled(states[i]);
}

void TMainForm::LumpClick() {
  const TLumpMenuStates states = engine.WatchEdit().LumpClick();
  LumpValue->setEnabled(states.LumpValue);
  ClosedDelete->setEnabled(states.ClosedDelete);
  LumpAdd->setEnabled(states.LumpAdd);
  LumpDelete->setEnabled(states.LumpDelete);
}

}  // namespace bw
