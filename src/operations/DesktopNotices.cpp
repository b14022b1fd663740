/*
 * Turns an auction event into a desktop notification, unless the Notify setting is off, and hands
 * over a callback that opens the item's page in the browser.
 */
#include "operations/DesktopNotices.h"

#include "app/QtText.h"
#include "operations/OperationHost.h"
#include "app/SjisText.h"
#include "platform/Outside.h"
#include "transfer/Endpoints.h"

namespace bw {
namespace {

QString SummaryOf(TNotice kind) {
  switch (kind) {
    case TNotice::BidSucceeded: return QStringLiteral("入札成功");
    case TNotice::BidFailed: return QStringLiteral("入札失敗");
    case TNotice::PriceChanged: return QStringLiteral("価格が変わりました");
    case TNotice::EndAlert: return QStringLiteral("まもなく終了します");
    case TNotice::MissedReservation: return QStringLiteral("予約時刻を過ぎた予約があります");
  }
  // Reached only by a value outside the enumerators; the summary is then empty.
  return {};
}

}  // namespace

void TDesktopNotices::Show(TNotice kind, std::string_view title, std::string_view auctionId,
                           std::string_view detail) {
  if (!host.Settings().Notify) return;
  QString body = QStr(title);
  if (!detail.empty()) body += QLatin1Char('\n') + QStr(detail);
  host.World().ShowNotification(SummaryOf(kind), body,
                                [weak = std::weak_ptr<TDesktopNotices*>(self), id = std::string(auctionId)] {
                                  // The callback can outlive this object, so it holds only a weak
                                  // pointer and gives up once that has expired. The id is copied
                                  // because the caller's view may be gone by then.
                                  const auto alive = weak.lock();
                                  if (!alive || (*alive)->host.IsClosing()) return;
                                  (*alive)->host.OpenInBrowser(ItemPageTemplate(), id);
                                });
}

}  // namespace bw
