#pragma once
// Scheduled bids: the reservation list's rows and their states, the reserve,
// change and cancel commands, the trigger of the tick and the start-up
// prompt for credentials. Every change is written to the list file at once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QTimer>

#include "engine/bidding/BidTimer.h"
#include "engine/bidding/Bids.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TBidding;
class TMail;
struct TBidForm;

class TReservations final : public TReservationResults {
public:
  TReservations(const TServices& s, TBidding& bidding, TMail& mail);
  TReservations(const TReservations&) = delete;
  TReservations& operator=(const TReservations&) = delete;

  void BidReserveClick();
  void BidChangeClick();
  void BidCancelClick();
  // The tick's trigger, once for each second it looks at: every row of that
  // second still reading "入札待ち" fires, from the top.
  void FireDueReservation(std::string_view clockText);
  // After the tick's rows fired: the next reservation on a timer of its own.
  void StepTimer() { timer.Step(); }
  TBidTimer& Timer() { return timer; }
  // Sees each second the tick hands on, before its rows fire; the tick
  // precision bench times the tick by it.
  std::function<void(std::string_view clockText)> TriggerSeen;
  // A row waits with its second ahead and the ID or the password is missing.
  bool CredentialsWanted() const;
  // The login dialog while they are wanted; start-up asks it in turn, with
  // the tick running.
  void StartupCredentialsPrompt();
  // The place-bid answer of a row's bid: its state, the list file, the mail.
  void RecordResult(std::uint64_t rowKey, bool success) override;

  // Some row waits with its second still ahead: a bid is to fire (what a
  // sleep inhibitor holds on to).
  bool AnyWaitingAhead() const;

private:
  // The form's lead time and end time as a reservation time; reports an
  // end time that cannot be read and gives nothing.
  std::optional<std::string> ReservationTimeOf(const TBidForm& form);
  void Save();
  // A fire's state is written a moment later, after its bid has gone out:
  // the write must not hold up the bid. Lost in a crash, the row reads
  // "入札待ち" with its second past, which never fires again.
  QTimer saveSoon;

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TPageReader& pages;
  TBidding& bidding;
  TMail& mail;
  TBidTimer timer;
};

}  // namespace bw
