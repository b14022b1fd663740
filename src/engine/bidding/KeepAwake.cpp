#include "engine/bidding/KeepAwake.h"

#include <algorithm>

#include "engine/bidding/DesktopRules.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {
const std::string& WaitingState() {
  static const std::string text = Sj("入札待ち");
  return text;
}
const std::string& FiringState() {
  static const std::string text = Sj("入札中");
  return text;
}
}  // namespace

TKeepAwake::TKeepAwake(const TServices& s)
    : run(s.run), face(s.face), lists(s.lists), index(WaitingState(), FiringState()) {}

void TKeepAwake::Start() {
  if (started) return;
  started = true;
  TListModel* list = lists.Model(ListIndex::Reservations);
  if (!list) return;
  // Only the rows a change names are read again: a fired bid's row changes
  // in the second its request goes out.
  const auto rowsChanged = [this, list](int first, int last) {
    const std::int64_t nowCivil = CivilSecondsOf(run.World().Now());
    for (int row = std::max(first, 0); row <= last && row < list->RowCount(); ++row)
      index.Update(list->Row(row), nowCivil);
    Decide();
  };
  connect(list, &QAbstractItemModel::rowsInserted, this,
          [rowsChanged](const QModelIndex&, int first, int last) { rowsChanged(first, last); });
  connect(list, &QAbstractItemModel::dataChanged, this,
          [rowsChanged](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                        const QList<int>& roles) {
            if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
              rowsChanged(topLeft.row(), bottomRight.row());
          });
  connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this, list](const QModelIndex&, int first, int last) {
            for (int row = std::max(first, 0); row <= last && row < list->RowCount(); ++row)
              index.Erase(list->Row(row).Key);
          });
  connect(list, &QAbstractItemModel::rowsRemoved, this, [this] { Decide(); });
  connect(list, &QAbstractItemModel::modelReset, this,
          [this] { RebuildAndDecide(run.World().Now()); });
  RebuildAndDecide(run.World().Now());
}

void TKeepAwake::Tick(const QDateTime& now) {
  // Only the passing of `until` can change the answer between list changes;
  // then every row is read again, in the year nearest to now.
  if (held && until && CivilSecondsOf(now) >= *until) RebuildAndDecide(now);
}

void TKeepAwake::Stop() {
  stopped = true;
  Release();
}

void TKeepAwake::RebuildAndDecide(const QDateTime& now) {
  if (const TListModel* list = lists.Model(ListIndex::Reservations))
    index.Rebuild(list->Rows(), CivilSecondsOf(now));
  Decide(now);
}

void TKeepAwake::Decide() { Decide(run.World().Now()); }

void TKeepAwake::Decide(const QDateTime& now) {
  if (stopped) return;
  const std::int64_t nowCivil = CivilSecondsOf(now);
  until = index.Until(nowCivil);
  if (until && *until > nowCivil)
    Take();
  else
    Release();
}

void TKeepAwake::Take() {
  if (held) return;
  held = true;
  run.World().TakeSleepInhibitor(QStringLiteral("Bidwarden"), QStringLiteral("入札予約があります"),
                                 [weak = std::weak_ptr<TKeepAwake*>(self)](const QString& reason) {
                                   const auto alive = weak.lock();
                                   if (!alive || (*alive)->refusalLogged) return;
                                   (*alive)->refusalLogged = true;
                                   (*alive)->face.AddLog(Sj("スリープを止められません: ") +
                                                         SjBytes(reason));
                                 });
}

void TKeepAwake::Release() {
  if (!held) return;
  held = false;
  run.World().ReleaseSleepInhibitor();
}

}  // namespace bw
