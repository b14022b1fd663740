#include "engine/bidding/BidTimer.h"

#include "engine/bidding/BidRecord.h"

#include <time.h>

#include <string>
#include <vector>

#include "engine/bidding/BidRules.h"
#include "engine/bidding/BidShot.h"
#include "engine/bidding/Bids.h"
#include "engine/bidding/DesktopRules.h"
#include "engine/bidding/GroupRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

using std::chrono::microseconds;
using C = TReservationColumn;

// Between two ticks the corrected clock moves with CLOCK_REALTIME to within
// this, or it is not a clock a timer can be aimed by.
constexpr microseconds kSteady = std::chrono::milliseconds(20);
constexpr microseconds kPaceSpan = std::chrono::milliseconds(500);
// A re-aim is worth it past this.
constexpr microseconds kReaimGap = std::chrono::microseconds(500);

microseconds RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return microseconds(std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000);
}

microseconds Abs(microseconds d) { return d.count() < 0 ? -d : d; }

}  // namespace

TBidTimer::TBidTimer(TRun& run, TListStore& lists, TBidding& bidding)
    : run(run), lists(lists), bidding(bidding) {}

TBidTimer::~TBidTimer() {
  // A worker still waiting sends nothing once the engine is gone.
  if (shot) shot->Disarm();
}

TBidTimer::TReading TBidTimer::Read() {
  TOutside& world = run.World();
  const microseconds real = RealNow();
  const microseconds corrected = world.NowMicros();
  const QDateTime now = world.Now();
  return {real, corrected - real, CivilSecondsOf(now),
          CivilSecondsOf(now) - now.toSecsSinceEpoch()};
}

microseconds TBidTimer::RealtimeOf(const TReading& r, std::int64_t civilSecond) const {
  return microseconds((civilSecond - r.utcOffset) * 1000000) - r.offset;
}

void TBidTimer::Reaim() {
  if (!shot || shot->State() != TBidShot::TState::Armed) return;
  const TReading r = Read();
  aimedOffset = r.offset;
  shot->Aim(RealtimeOf(r, second));
}

void TBidTimer::Step() {
  if (run.IsClosing()) return;
  const TReading r = Read();
  // Judged over half a second at least: a still clock read twice in a row
  // would look like one that runs.
  if (!lastReal || r.real - *lastReal >= kPaceSpan) {
    steady = lastOffset && Abs(r.offset - *lastOffset) < kSteady;
    lastOffset = r.offset;
    lastReal = r.real;
  }
  if (shot) {
    const TBidShot::TState state = shot->State();
    // Disarmed, or fired and its second well past without the tick taking it
    // (a row the tick no longer finds due): the next may be armed.
    if (state == TBidShot::TState::Disarmed || (shot->Fired() && second < r.nowCivil - 1)) {
      shot.reset();
      key = 0;
    } else if (state == TBidShot::TState::Armed && index &&
               index->NextWaiting(r.nowCivil + 1).value_or(second) < second) {
      // A row reserved meanwhile comes first: this one is armed again after it.
      Disarm(key);
      return;
    } else {
      if (state == TBidShot::TState::Armed && Abs(r.offset - aimedOffset) > kReaimGap) {
        aimedOffset = r.offset;
        shot->Aim(RealtimeOf(r, second));
      }
      return;
    }
  }
  if (steady) Arm(r);
}

void TBidTimer::Arm(const TReading& r) {
  if (!index || bidding.Queue().InFlight() || bidding.Queue().WaitingCount() > 0) return;
  // The tick's own second is the tick's to fire.
  const std::optional<std::int64_t> next = index->NextWaiting(r.nowCivil + 1);
  if (!next || *next - r.nowCivil > kArmLeadSeconds) return;
  TListModel* model = lists.Model(ListIndex::Reservations);
  if (!model) return;
  static const std::string waiting = Sj("入札待ち");
  // The row the tick would fire first in that second, found as it finds them.
  const std::vector<int> due =
      DueReservationRows(model->Rows(), {ClockTextOfSeconds(*next)}, waiting);
  if (due.empty()) return;
  const ListRow& row = model->Row(due.front());
  // A member of a group fires only as its group decides at its second: the
  // tick decides, from what is known then; a timer armed ahead would not.
  if (GroupOf(row) != 0) return;
  auto armed = std::make_shared<TBidShot>(RealtimeOf(r, *next));
  TBidOrder order = MakeBidOrder(SubItemOf(row, C::kAuctionId), SubItemOf(row, C::kAmount),
                                 QuantityOf(SubItemOf(row, C::kQuantity)), row.Key);
  // The record's times count from the reservation's second, which is ahead.
  order.Start = TBidRecord::StartNow(run.World(), ClockTextOfSeconds(*next));
  const std::int64_t ahead = (RealtimeOf(r, *next) - r.real).count();
  order.Start.WallUs += ahead;
  order.Start.SteadyUs += ahead;
  const std::uint64_t rowKey = row.Key;
  if (!bidding.ArmBid(std::move(order), armed, *next - r.nowCivil)) return;
  shot = std::move(armed);
  key = rowKey;
  second = *next;
  aimedOffset = r.offset;
}

bool TBidTimer::TakeForTick(std::uint64_t rowKey) {
  if (!shot || rowKey != key) return false;
  const bool taken = shot->ClaimForTick() || shot->Fired();
  shot.reset();
  key = 0;
  return taken;
}

void TBidTimer::Disarm(std::uint64_t rowKey) {
  if (!shot || rowKey != key) return;
  shot->Disarm();
  shot.reset();
  key = 0;
}

}  // namespace bw
