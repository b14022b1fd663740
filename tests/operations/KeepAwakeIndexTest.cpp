// The sleep lock's index, row by row, against the rule it stands for
// (KeepAwakeUntil over the whole list) and the next waiting second the quiet
// window asks it, through a long run of the changes a reservation list sees.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/bidding/DesktopRules.h"
#include "engine/bidding/ReservationRules.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

const std::string kWaiting = Sj("入札待ち"), kFiring = Sj("入札中");

TEST(KeepAwakeIndex, AgreesWithTheRuleThroughAddsChangesRemovalsAndPassingTime) {
  const std::int64_t start = *ReadClockSeconds("12/31 23:50:00", 2026);
  // Seconds around now: missed, in flight, ahead (across the new year at
  // first); and texts that are no time.
  const std::vector<std::int64_t> offsets = {-4000, -200, -1, 0, 1, 299, 900, 0, 0};
  const auto timeText = [&](std::int64_t now, std::int64_t offset, unsigned kind) -> std::string {
    if (kind == 7) return "13/40 25:00:00";
    if (kind == 8) return "-";
    return ClockTextOfSeconds(now + offset);
  };
  const std::vector<std::string> states = {kWaiting, kFiring, Sj("入札成功"), Sj("入札失敗"), ""};

  std::mt19937 random(20261220);
  const auto pick = [&random](const auto& v) { return v[random() % v.size()]; };
  std::int64_t now = start;
  const auto pickTime = [&] {
    const unsigned kind = random() % offsets.size();
    return timeText(now, offsets[kind], kind);
  };
  std::vector<ListRow> rows;
  std::uint64_t nextKey = 1;
  TKeepAwakeIndex index(kWaiting, kFiring);
  index.Rebuild(rows, now);
  int held = 0, free = 0;
  for (int step = 0; step < 4000; ++step) {
    const unsigned what = random() % 10;
    if (what < 3 || rows.empty()) {
      ListRow r{"t", {"id", "end", "1000", pickTime(), pick(states), "1"}, nextKey++};
      const auto at = rows.begin() + static_cast<long>(random() % (rows.size() + 1));
      index.Update(*rows.insert(at, r), now);
    } else if (what < 7) {
      ListRow& r = rows[random() % rows.size()];
      if (random() % 2)
        r.SubItems[TReservationColumn::kState] = pick(states);
      else
        r.SubItems[TReservationColumn::kTime] = pickTime();
      index.Update(r, now);
    } else if (what < 9) {
      const auto at = rows.begin() + static_cast<long>(random() % rows.size());
      index.Erase(at->Key);
      rows.erase(at);
    } else {
      now += static_cast<std::int64_t>(random() % 400);
    }
    const auto expected = KeepAwakeUntil(rows, kWaiting, kFiring, now);
    ASSERT_EQ(index.Until(now), expected) << "step " << step;
    // The next waiting second, as a scan of every row finds it.
    std::optional<std::int64_t> next;
    for (const ListRow& r : rows) {
      if (r.SubItems[TReservationColumn::kState] != kWaiting) continue;
      const auto t = NearestClockSeconds(r.SubItems[TReservationColumn::kTime], now);
      if (t && *t >= now && (!next || *t < *next)) next = t;
    }
    ASSERT_EQ(index.NextWaiting(now), next) << "step " << step;
    ++(expected ? held : free);
  }
  // The run went through both answers many times.
  EXPECT_GT(held, 500);
  EXPECT_GT(free, 100);

  // Read again in a later year, a rebuild follows the rule there too.
  now += 200 * 86400;
  index.Rebuild(rows, now);
  EXPECT_EQ(index.Until(now), KeepAwakeUntil(rows, kWaiting, kFiring, now));
}

}  // namespace
}  // namespace bw
