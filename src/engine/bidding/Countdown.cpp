#include "engine/bidding/Countdown.h"

#include "engine/bidding/CountdownRules.h"
#include "engine/bidding/KeepAwake.h"
#include "engine/run/Face.h"
#include "engine/store/ListStore.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"

namespace bw {

TCountdown::TCountdown(const TServices& s, const TKeepAwake& keepAwake)
    : face(s.face), lists(s.lists), keepAwake(keepAwake) {}

void TCountdown::Tick(const QDateTime& now) {
  const std::int64_t nowCivil = CivilSecondsOf(now);
  // The trigger has run: a row of this second reads "入札中" by now, so the
  // next one lies ahead.
  const auto next = keepAwake.Index().NextWaitingRow(nowCivil + 1);
  std::string text;
  if (const TListModel* list = lists.Model(ListIndex::Reservations); next && list) {
    if (titleKey != next->Key || titleGeneration != list->Generation()) {
      const int row = list->FindRowByKey(next->Key);
      title = row >= 0 ? list->Row(row).Title : std::string();
      titleKey = next->Key;
      titleGeneration = list->Generation();
    }
    text = NextBidText(title, next->Second - nowCivil);
  }
  // Every tick while one waits: a menu's hint may have taken the panel
  // meanwhile. Cleared once when the last one has gone.
  if (!text.empty() || !shown.empty()) face.SetStatusPanel(0, text);
  if (text == shown) return;
  shown = std::move(text);
  face.ShowTrayTip(shown);
}

}  // namespace bw
