#pragma once
// At start-up: reservations still waiting whose second is before `now`
// (they passed while the program was not running). Each gets a log line and
// a notification at once, and one message, shown in turn, lists them all;
// they keep their state and never fire (the auction may be over), so the
// user decides.
class QDateTime;

namespace bw {

class TDesktopNotices;
struct TServices;

void ReportMissedReservations(const TServices& s, TDesktopNotices& notices, const QDateTime& now);

}  // namespace bw
