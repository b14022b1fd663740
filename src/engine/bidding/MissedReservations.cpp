#include "engine/bidding/MissedReservations.h"

#include "engine/bidding/DesktopRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/run/Services.h"
#include "engine/store/ListStore.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

void ReportMissedReservations(const TServices& services, TDesktopNotices& notices,
                              const QDateTime& now) {
  const TListModel* list = services.lists.Model(ListIndex::Reservations);
  if (!list || services.run.IsClosing()) return;
  static const std::string waiting = Sj("入札待ち");
  const std::vector<ListRow>& rows = list->Rows();
  std::vector<ListRow> missed;
  for (int i : MissedReservationRows(rows, waiting, CivilSecondsOf(now)))
    missed.push_back(rows[static_cast<std::size_t>(i)]);
  if (missed.empty()) return;

  std::string text = Sj("起動していない間に予約時刻を過ぎた予約があります");
  text += '\n';
  for (const ListRow& row : missed) {
    const auto& s = row.SubItems;
    const std::string line =
        s[TReservationColumn::kTime] + ' ' + s[TReservationColumn::kAuctionId] + ' ' + row.Title;
    services.face.AddLog(Sj("予約時刻を過ぎた予約: ") + line);
    notices.Show(TNotice::MissedReservation, row.Title, s[TReservationColumn::kAuctionId],
                 s[TReservationColumn::kTime]);
    text += '\n' + line;
  }
  services.face.ShowWarningInTurn(text);
}

}  // namespace bw
