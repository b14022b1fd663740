// Login and logout. One at a time: a second one would take over the slot of
// a transfer still running.
#include "engine/login/SignIn.h"

#include "engine/refresh/RefreshCycle.h"
#include "engine/transfer/Endpoints.h"
#include "ground/SjisText.h"
#include "window/dialogs/FormDialogs.h"

namespace bw {

TSignIn::TSignIn(TOperationHost& host, TRefreshCycle& refresh) : host(host), refresh(refresh) {}

void TSignIn::LoginClick() {
  if (host.IsClosing() || !host.SlotFree(TSlot::LoginThread)) return;
  // Used for this request only; the session record learns the ID from the
  // watch list page that follows.
  const std::optional<TLoginForm> typed = AskLogin(host);
  if (!typed) return;
  // The dialog may have been open while another login started or the window closed.
  if (host.IsClosing() || !host.SlotFree(TSlot::LoginThread)) return;
  static const std::string text = Sj("ログイン中");
  host.StartTransfer(
      TSlot::LoginThread, LoginUrl(typed->LoginID, typed->Password.View()), false,
      QStringLiteral("watchlist.html"), [this](const TTransferOutcome& o) { LoginDone(o); }, text);
  host.EnterBusy();
}

void TSignIn::LoginDone(const TTransferOutcome&) {
  host.SetPagesEnabled(true);
  // Whatever the login's answer: the next tick reads the watch list, whose
  // reader takes the ID and the title from the page, and whose end ends the
  // busy state.
  refresh.RaiseDue(TDue::Watch);
}

void TSignIn::LogoutClick() {
  if (host.IsClosing() || !host.SlotFree(TSlot::LoginThread)) return;
  static const std::string text = Sj("ログアウト中");
  host.StartTransfer(
      TSlot::LoginThread, LogoutUrl(), false, QStringLiteral("logout.html"),
      [this](const TTransferOutcome& o) { LogoutDone(o); }, text);
  host.EnterBusy();
}

void TSignIn::LogoutDone(const TTransferOutcome&) {
  // Also after a failed logout: the program forgets the user all the same.
  host.ShowSignedIn({});
  TSessionRecord& session = host.Session();
  session.LoginID.clear();
  session.Password.clear();
  host.EndOfWork();
}

}  // namespace bw
