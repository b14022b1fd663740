/*
 * Holds the system's sleep inhibitor while KeepAwakeUntil, given the reservation rows, names a
 * moment still ahead. Both a change of the list and a tick that reaches that moment lead to
 * Decide, which takes or releases. Stop ends this for good.
 */
#include "operations/KeepAwake.h"

#include "app/ListModel.h"
#include "app/QtText.h"
#include "app/SjisText.h"
#include "operations/CivilTime.h"
#include "operations/DesktopRules.h"
#include "platform/Outside.h"

namespace bw {

TKeepAwake::TKeepAwake(TOperationHost& host) : host(host) {}

void TKeepAwake::Start() {
  if (started) return;
  started = true;
  TListModel* list = host.ListModel(ListIndex::Reservations);
  if (!list) return;
  // Any change recomputes from the whole list, so rows need no tracking of their own.
  const auto changed = [this] { Decide(host.World().Now()); };
  connect(list, &QAbstractItemModel::rowsInserted, this, changed);
  connect(list, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(list, &QAbstractItemModel::dataChanged, this, changed);
  connect(list, &QAbstractItemModel::modelReset, this, changed);
  changed();
}

void TKeepAwake::Tick(const QDateTime& now) {
  // Only the passing of `until` can change the answer between list changes.
  if (held && until && CivilSecondsOf(now) >= *until) Decide(now);
}

void TKeepAwake::Stop() {
  stopped = true;
  Release();
}

void TKeepAwake::Decide(const QDateTime& now) {
  // The list signals stay connected after Stop; without this test a later change would take the
  // inhibitor again.
  if (stopped) return;
  const TListModel* list = host.ListModel(ListIndex::Reservations);
  static const std::string waiting = Sj("入札待ち"), firing = Sj("入札中");
  const std::int64_t nowCivil = CivilSecondsOf(now);
  until = list ? KeepAwakeUntil(list->Rows(), waiting, firing, nowCivil) : std::nullopt;
  // Strictly later: at the very second of `until` it releases, which matches the >= in Tick.
  if (until && *until > nowCivil)
    Take();
  else
    Release();
}

void TKeepAwake::Take() {
  if (held) return;
  // Stays set after a refusal too, so the request is not repeated until a release.
  held = true;
  host.World().TakeSleepInhibitor(QStringLiteral("Bidwarden"), QStringLiteral("入札予約があります"),
                                  [weak = std::weak_ptr<TKeepAwake*>(self)](const QString& reason) {
                                    const auto alive = weak.lock();
                                    if (!alive || (*alive)->refusalLogged) return;
                                    (*alive)->refusalLogged = true;
                                    (*alive)->host.AddLog(Sj("スリープを止められません: ") + SjBytes(reason));
                                  });
}

void TKeepAwake::Release() {
  if (!held) return;
  held = false;
  host.World().ReleaseSleepInhibitor();
}

}  // namespace bw
