#pragma once
// The rehearsal before a scheduled bid: RehearsalMin minutes before a
// waiting reservation's second, what would make its bid fail is looked for
// without bidding. The bidding list must name the user (the login holds),
// the item page must show the auction running below the bid's amount, the
// hosts of its group must answer (round trips in the log), and, with
// AutoAdjust, the time server must answer with an offset the clock can take.
// A problem goes to the log, the desktop and the row's tooltip. A rehearsal
// changes no row's state and sends no preview and no place-bid.
//
// Its requests go as work that yields to the quiet window (ListThread, as
// the list pages do), never in BidThread; one rehearsal at a time. No step
// starts within kRehearsalCutoffSeconds of any waiting reservation's second
// (its own: it is dropped; another's: it starts again once that bid has gone),
// so neither a request nor the time server's exchange comes near a bid.
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TClockAdjust;
class TDesktopNotices;
class TKeepAwake;

class TRehearsal final {
public:
  TRehearsal(const TServices& s, const TKeepAwake& keepAwake, TClockAdjust& clock,
             TDesktopNotices& notices);
  TRehearsal(const TRehearsal&) = delete;
  TRehearsal& operator=(const TRehearsal&) = delete;

  // Each tick: the reservations whose rehearsal is due join the queue.
  void Tick(const QDateTime& now);
  bool Running() const { return job.has_value(); }

private:
  struct TJob {
    std::uint64_t Key = 0;
    std::int64_t Second = 0;  // civil
    std::string AuctionId, Amount, Title;
    std::vector<std::string> Problems;
  };
  using TStep = void (TRehearsal::*)(const TTransferOutcome&, std::int64_t micros);

  void StartNext();
  // Starts the request of a step, or ends the rehearsal when its bid is too
  // near. `micros` is the time from the request to its completion.
  void Fetch(const std::string& url, const QString& file, TStep done);
  void SignInDone(const TTransferOutcome& outcome, std::int64_t micros);
  void ItemDone(const TTransferOutcome& outcome, std::int64_t micros);
  void BidHostDone(const TTransferOutcome& outcome, std::int64_t micros);
  void CheckClock();
  void Finish();
  void Abandon(bool tooLate);
  // Back to the front of the queue, to start afresh at a later tick.
  void Defer();
  bool InTime() const;
  // No bid is near: the quiet window is shut and none waits within the cut-off.
  bool Clear() const;
  // The host answered: a status the server chose, not a lost connection or
  // a server that says it cannot serve.
  void RecordHost(const std::string& host, const TTransferOutcome& outcome, std::int64_t micros);

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  const TKeepAwake& keepAwake;
  TClockAdjust& clock;
  TDesktopNotices& notices;
  std::set<std::pair<std::int64_t, std::uint64_t>> taken;  // second, row key: rehearsed once
  std::deque<TJob> waiting;
  std::optional<TJob> job;
  std::uint64_t serial = 0;  // of the job: a completion of an earlier one is ignored
  QElapsedTimer elapsed;
};

}  // namespace bw
