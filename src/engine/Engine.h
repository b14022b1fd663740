#pragma once
// The engine: everything the program does, without a widget. It owns the
// run (settings, session record, files, the corrected clock), the list
// store, the transfer service, the page reader and one object per
// operation, and wires them to each other once, here. What it asks of the
// person goes through the face it is given.
#include <QDateTime>

#include <string>
#include <vector>

#include "engine/Tick.h"
#include "engine/bidding/Bids.h"
#include "engine/bidding/Countdown.h"
#include "engine/bidding/KeepAwake.h"
#include "engine/bidding/QuietWindow.h"
#include "engine/bidding/Rehearsal.h"
#include "engine/bidding/Reservations.h"
#include "engine/browser/BrowserPages.h"
#include "engine/clock/ClockAdjust.h"
#include "engine/clock/CorrectedOutside.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/login/SignIn.h"
#include "engine/mail/Mail.h"
#include "engine/ratings/Ratings.h"
#include "engine/readers/PageReader.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/run/Run.h"
#include "engine/run/Services.h"
#include "engine/search/Search.h"
#include "engine/store/ListStore.h"
#include "engine/store/SettingsStore.h"
#include "engine/transfer/TransferService.h"
#include "engine/watch/WatchListEdit.h"

namespace bw {

class TFace;
class TOutside;
struct TSettingsData;

class TEngine final {
public:
  TEngine(TOutside& outside, const TFileLocations& files, TFace& face);
  ~TEngine();
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // ---- the run's life, in its order
  // Reads the settings file (see TSettingsStore::Load) and sets up the
  // lists' columns; true when the file placed the window.
  bool ReadSettings(TSettingsData& window);
  // Everything start-up does before the tick runs: the data folder (made
  // readable by the user alone), the list files, the report of reservations
  // missed while the program was not running, the warnings of list files
  // that cannot be opened (in turn), the sleep lock, the clock at start,
  // the first worker, the refresh cycle's start.
  void Start();
  // The tick from the second start-up's report looked at.
  void ArmTick() { tick.Start(startedAt); }
  // The stop command, once the person said yes: every operation drops what
  // it would start next, then every transfer ends.
  void StopAll();
  // The close: nothing starts from here on; the tick and the sleep lock
  // stop; the settings file (with `window`'s [Window] and [Find] keys) and
  // the eight list files are written. One line (CP932) per file left as it
  // was, for the one message.
  std::vector<std::string> Close(const TSettingsData& window);

  // ---- the parts, for the window's wiring and the tests' driving
  TRun& Run() { return run; }
  const TRun& Run() const { return run; }
  TCorrectedOutside& World() { return corrected; }
  TListStore& Lists() { return lists; }
  const TListStore& Lists() const { return lists; }
  TSettingsStore& SettingsFile() { return settingsFile; }
  TTransferService& Transfers() { return transfers; }
  TPageReader& PageReader() { return pages; }
  TRefreshCycle& Refresh() { return refresh; }
  TTick& Tick() { return tick; }
  TSignIn& SignIn() { return signIn; }
  TClockAdjust& Clock() { return clock; }
  TBidding& Bidding() { return bidding; }
  TReservations& Reservations() { return reservations; }
  TDesktopNotices& Notices() { return notices; }
  TKeepAwake& KeepAwake() { return keepAwake; }
  TQuietWindow& Quiet() { return quiet; }
  TCountdown& Countdown() { return countdown; }
  TRehearsal& Rehearsal() { return rehearsal; }
  TBrowserPages& Browser() { return browser; }
  TMail& Mail() { return mail; }
  TWatchListEdit& WatchEdit() { return watchEdit; }
  TSearch& Search() { return search; }
  TRatings& Ratings() { return ratings; }
  // The time start-up's report of missed reservations went by.
  const QDateTime& StartedAt() const { return startedAt; }

private:
  TCorrectedOutside corrected;  // the world given, its clock corrected
  TRun run;
  TFace& face;
  TListStore lists;
  TSettingsStore settingsFile;
  TTransferService transfers;
  TPageReader pages;
  TServices services;
  TBrowserPages browser;       // pages in the browser, the help page
  TDesktopNotices notices;     // results and alerts on the desktop
  TMail mail;                  // mail through the service, one after another
  TRefreshCycle refresh;       // refresh cycle with the detail walk
  TSignIn signIn;              // login and logout
  TClockAdjust clock;          // the clock by SNTP, or its correction
  TBidding bidding;            // bids made now, and every bid's two requests
  TReservations reservations;  // scheduled bids
  TKeepAwake keepAwake;        // no sleep while a reservation waits
  TQuietWindow quiet;          // nothing else in the seconds before a bid
  TCountdown countdown;        // the next bid, counted down
  TRehearsal rehearsal;        // each bid tried without bidding, minutes ahead
  TRatings ratings;            // ratings and feedback
  TWatchListEdit watchEdit;    // watch-list add and remove
  TSearch search;              // search
  TTick tick;                  // Timer1 and the one-second tick
  QDateTime startedAt;
};

}  // namespace bw
