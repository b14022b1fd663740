#pragma once
// Results and alerts on the desktop: one notification per event, with the
// auction's title; a click on it opens the item page. Off with the Notify
// setting.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace bw {

class TListStore;
class TRun;
class TBrowserPages;
struct TServices;

enum class TNotice {
  BidSucceeded,
  BidFailed,
  PriceChanged,
  EndAlert,
  MissedReservation,
  ClockNotSet,
  RehearsalProblem,
  GroupHeld
};

class TDesktopNotices final {
public:
  TDesktopNotices(const TServices& s, TBrowserPages& browser);
  TDesktopNotices(const TDesktopNotices&) = delete;
  TDesktopNotices& operator=(const TDesktopNotices&) = delete;

  // `title`, `auctionId` and `detail` (a second line, may be empty) are CP932;
  // a click opens the auction's page, when there is one.
  void Show(TNotice kind, std::string_view title, std::string_view auctionId,
            std::string_view detail = {});

  // A bid's result, with the title of its reservation row (`reservationKey`,
  // 0 for a bid made now) or else of a list row of the auction.
  void BidResult(bool success, std::uint64_t reservationKey, std::string_view auctionId,
                 std::string_view amount);

private:
  TRun& run;
  TListStore& lists;
  TBrowserPages& browser;
  // A click may come after the window is gone.
  std::shared_ptr<TDesktopNotices*> self = std::make_shared<TDesktopNotices*>(this);
};

}  // namespace bw
