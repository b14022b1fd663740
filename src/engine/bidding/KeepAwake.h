#pragma once
// The machine stays awake while a reservation waits: the sleep lock is taken
// when the reservation list first has a row waiting for a second ahead, and
// let go as soon as none waits (and the last fired bid had its time). The
// list's own changes (reserve, change, cancel, fire, result, a list loaded)
// and each tick decide it; the lock itself is the outside world's.
#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/bidding/DesktopRules.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TKeepAwake final : public QObject {
public:
  explicit TKeepAwake(const TServices& s);

  // From the start: follows the reservation list, which exists by now.
  void Start();
  // Each tick: lets go once the time the list asked for has passed.
  void Tick(const QDateTime& now);
  // The window closes: lets go and takes nothing more.
  void Stop();
  bool Held() const { return held; }
  // The reservation list by second, kept up with its changes; the quiet
  // window asks it too.
  const TKeepAwakeIndex& Index() const { return index; }

private:
  void RebuildAndDecide(const QDateTime& now);
  void Decide();
  void Decide(const QDateTime& now);
  void Take();
  void Release();

  TRun& run;
  TFace& face;
  TListStore& lists;
  TKeepAwakeIndex index;
  std::optional<std::int64_t> until;  // civil second; nullopt: nothing waits
  bool held = false;
  bool started = false;
  bool stopped = false;
  bool refusalLogged = false;  // without logind (or refused) this is said once a run
  // The refusal may come after the window is gone.
  std::shared_ptr<TKeepAwake*> self = std::make_shared<TKeepAwake*>(this);
};

}  // namespace bw
