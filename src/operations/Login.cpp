// Login and logout through the service's login form. The sign-in itself is
// the cookies the transfer layer keeps; the session record learns the ID from
// the watch list read after the login.
#include <QLineEdit>

#include "app/Main.h"
#include "app/QtText.h"
#include "app/SjisText.h"
#include "operations/Login.h"
#include "platform/Outside.h"
#include "transfer/Endpoints.h"
#include "transfer/HttpThread.h"

namespace bw {

namespace {

// One login or logout at a time: a second one would take over the slot of a
// transfer still running.
bool LoginSlotFree(TMainForm& f) {
  if (!f.LoginThread) return true;
  static const std::string busy = Sj("既に実行中です");
  f.ShowMessage(busy, QMessageBox::NoIcon, QMessageBox::Ok);
  return false;
}

}  // namespace

void TMainForm::LoginClick() {
  if (Closing || !LoginSlotFree(*this)) return;
  std::string id, password;
  {
    TLoginBox box(this);
    if (Outside.RunModal(box) != QDialog::Accepted) return;
    // Used for this request only; the session record learns the ID from the
    // watch list page that follows.
    id = SjBytes(box.Edit1->text());
    password = SjBytes(box.Edit2->text());
  }
  // The dialog may have been open while another login started or the window closed.
  if (Closing || !LoginSlotFree(*this)) return;
  static const std::string text = Sj("ログイン中");
  StartTransfer(LoginThread, LoginUrl(id, password), false, QStringLiteral("watchlist.html"),
                [this] { LoginDone(); }, text);
  EnterBusy();
}

void TMainForm::LoginDone() {
  LoginThread = nullptr;
  PageControl1->setEnabled(true);
  // The next tick reads the watch list; its reader takes the ID and the title
  // from the page, and its end ends the busy state.
  Refresh.WatchDue = true;
}

void TMainForm::LogoutClick() {
  if (Closing || !LoginSlotFree(*this)) return;
  static const std::string text = Sj("ログアウト中");
  StartTransfer(LoginThread, LogoutUrl(), false, QStringLiteral("logout.html"),
                [this] { LogoutDone(); }, text);
  EnterBusy();
}

void TMainForm::LogoutDone() {
  LoginThread = nullptr;
  setWindowTitle(QStr(Sj("Bidwarden(ゲスト)")));
  LoginID.clear();
  Password.clear();
  EndOfWork();
}

}  // namespace bw
