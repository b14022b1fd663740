#pragma once
// At start-up: reservations still waiting whose second passed while the
// program was not running. Each gets a log line and a notification, and one
// message lists them all; they keep their state and never fire (the auction
// may be over), so the user decides.
namespace bw {

class TOperationHost;

void ReportMissedReservations(TOperationHost& host);

}  // namespace bw
