#pragma once
// Login and logout through the service's login form, both in LoginThread.
// The sign-in itself is the cookies the transfer layer keeps; the session
// record learns the ID from the watch list read after the login.
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TRefreshCycle;

class TSignIn final {
public:
  TSignIn(const TServices& s, TRefreshCycle& refresh);
  TSignIn(const TSignIn&) = delete;
  TSignIn& operator=(const TSignIn&) = delete;

  void LoginClick();
  void LogoutClick();
  void LoginDone(const TTransferOutcome& outcome);
  void LogoutDone(const TTransferOutcome& outcome);

private:
  TRun& run;
  TFace& face;
  TTransferService& transfers;
  TRefreshCycle& refresh;
};

}  // namespace bw
