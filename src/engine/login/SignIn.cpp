// Login and logout. One at a time: a second one would take over the slot of
// a transfer still running.
#include "engine/login/SignIn.h"

#include "engine/refresh/RefreshCycle.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/SjisText.h"

namespace bw {

TSignIn::TSignIn(const TServices& s, TRefreshCycle& refresh)
    : run(s.run), face(s.face), transfers(s.transfers), refresh(refresh) {}

void TSignIn::LoginClick() {
  if (run.IsClosing() || !transfers.SlotFree(TSlot::LoginThread)) return;
  // Used for this request only; the session record learns the ID from the
  // watch list page that follows.
  const std::optional<TLoginForm> typed = face.AskLogin({});
  if (!typed) return;
  // The dialog may have been open while another login started or the window closed.
  if (run.IsClosing() || !transfers.SlotFree(TSlot::LoginThread)) return;
  static const std::string text = Sj("ログイン中");
  transfers.StartTransfer(
      TSlot::LoginThread, LoginUrl(typed->LoginID, typed->Password.View()), false,
      QStringLiteral("watchlist.html"), [this](const TTransferOutcome& o) { LoginDone(o); }, text);
  transfers.EnterBusy();
}

void TSignIn::LoginDone(const TTransferOutcome&) {
  face.SetPagesEnabled(true);
  // Whatever the login's answer: the next tick reads the watch list, whose
  // reader takes the ID and the title from the page, and whose end ends the
  // busy state.
  refresh.RaiseDue(TDue::Watch);
}

void TSignIn::LogoutClick() {
  if (run.IsClosing() || !transfers.SlotFree(TSlot::LoginThread)) return;
  static const std::string text = Sj("ログアウト中");
  transfers.StartTransfer(
      TSlot::LoginThread, LogoutUrl(), false, QStringLiteral("logout.html"),
      [this](const TTransferOutcome& o) { LogoutDone(o); }, text);
  transfers.EnterBusy();
}

void TSignIn::LogoutDone(const TTransferOutcome&) {
  // Also after a failed logout: the program forgets the user all the same.
  face.ShowSignedIn({});
  TSessionRecord& session = run.Session();
  session.LoginID.clear();
  session.Password.clear();
  transfers.EndOfWork();
}

}  // namespace bw
