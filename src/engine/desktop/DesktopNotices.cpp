/*
 * Turns bid results and alerts into desktop notifications. BidResult finds a readable title in the
 * lists and passes it to Show, which builds the text and hands it to the platform layer together
 * with a click handler. That handler can outlive this object, so it reaches back only through a
 * weak pointer.
 */
#include "engine/desktop/DesktopNotices.h"

#include "engine/browser/BrowserPages.h"
#include "engine/run/Run.h"
#include "engine/run/Services.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {
namespace {

QString SummaryOf(TNotice kind) {
  switch (kind) {
    case TNotice::BidSucceeded: return QStringLiteral("入札成功");
    case TNotice::BidFailed: return QStringLiteral("入札失敗");
    case TNotice::PriceChanged: return QStringLiteral("価格が変わりました");
    case TNotice::EndAlert: return QStringLiteral("まもなく終了します");
    case TNotice::MissedReservation: return QStringLiteral("予約時刻を過ぎた予約があります");
    case TNotice::ClockNotSet: return QStringLiteral("時計を合わせませんでした");
    case TNotice::RehearsalProblem: return QStringLiteral("予約入札が失敗しそうです");
    case TNotice::GroupHeld: return QStringLiteral("グループ保留で入札しませんでした");
  }
  return {};
}

}  // namespace

TDesktopNotices::TDesktopNotices(const TServices& s, TBrowserPages& browser)
    : run(s.run), lists(s.lists), browser(browser) {}

void TDesktopNotices::BidResult(bool success, std::uint64_t reservationKey,
                                std::string_view auctionId, std::string_view amount) {
  // The auction ID stands in as the title when no list has a matching row.
  std::string title(auctionId);
  const TListModel* reservations = lists.Model(ListIndex::Reservations);
  if (const int row =
          reservationKey && reservations ? reservations->FindRowByKey(reservationKey) : -1;
      row >= 0) {
    title = reservations->Row(row).Title;
  } else {
    // Also reached when a reservation key no longer finds its row; the first of these lists that
    // holds the auction gives the title.
    for (int list : {ListIndex::Watch, ListIndex::Bidding, ListIndex::Search}) {
      const TListModel* model = lists.Model(list);
      if (const int r = model ? model->FindRowById(auctionId) : -1; r >= 0) {
        title = model->Row(r).Title;
        break;
      }
    }
  }
  static const std::string label = Sj("入札額 ");
  Show(success ? TNotice::BidSucceeded : TNotice::BidFailed, title, auctionId,
       label + std::string(amount));
}

void TDesktopNotices::Show(TNotice kind, std::string_view title, std::string_view auctionId,
                           std::string_view detail) {
  // Read at each call, so a changed setting counts from the next notification on.
  if (!run.Settings().Notify) return;
  QString body = QStr(title);
  if (!detail.empty()) body += QLatin1Char('\n') + QStr(detail);
  // The ID is copied because the caller's view may be gone by the time of the click.
  run.World().ShowNotification(SummaryOf(kind), body,
                               [weak = std::weak_ptr<TDesktopNotices*>(self),
                                id = std::string(auctionId)] {
                                 // Only the notices object owns self, so a failed lock means it
                                 // was destroyed. A successful lock holds the pointer, not the
                                 // object, so clicks and destruction belong on the same thread.
                                 const auto alive = weak.lock();
                                 if (id.empty() || !alive || (*alive)->run.IsClosing()) return;
                                 (*alive)->browser.OpenInBrowser(ItemPageTemplate(), id);
                               });
}

}  // namespace bw
