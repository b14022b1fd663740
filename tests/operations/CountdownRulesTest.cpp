// The next bid's countdown text, the reservation dialog's fire second, the
// index's look-ups they stand on, and the rehearsal's verdicts on what it
// found.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/bidding/CountdownRules.h"
#include "engine/bidding/DesktopRules.h"
#include "engine/bidding/RehearsalRules.h"
#include "engine/bidding/ReservationRules.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// Only the two largest units are shown and the rest is cut off, not rounded: 7530 seconds are 2
// hours, 5 minutes and 30 seconds, and the 30 are dropped. The cases sit on both sides of each
// change of unit; zero and negative times share one text.
TEST(CountdownRules, TimeLeftInSecondsMinutesHoursAndDays) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } kCases[] = {
      {-5, "まもなく"},          {0, "まもなく"},
      {1, "あと 1秒"},           {59, "あと 59秒"},
      {60, "あと 1分00秒"},      {192, "あと 3分12秒"},
      {3599, "あと 59分59秒"},   {3600, "あと 1時間00分"},
      {7530, "あと 2時間05分"},  {86399, "あと 23時間59分"},
      {86400, "あと 1日 0時間"}, {3 * 86400 + 4 * 3600 + 3599, "あと 3日 4時間"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Utf8FromSjis(CountdownText(c.seconds)), c.text) << c.seconds;
  // The title is CP932 already and goes in as it is, after the countdown.
  EXPECT_EQ(Utf8FromSjis(NextBidText(Sj("カメラ"), 192)), "次の入札 あと 3分12秒 「カメラ」");
}

// The end text carries no year, so the caller passes one; it decides whether the day before 03/01
// is 02/29. An end without seconds counts as :00, so 23:30 less 5 seconds is 23:29:55. An end that
// is no time stays "-" instead of giving a made-up second.
TEST(CountdownRules, FireSecondOfTheDialogIsTheEndLessTheLead) {
  const struct {
    const char* end;
    TLeadTime lead;
    const char* text;
  } kCases[] = {
      {"07/20 23:30:00", {0, 15, 0}, "入札時刻 07/20 23:15:00"},
      {"07/20 23:30", {0, 0, 5}, "入札時刻 07/20 23:29:55"},
      {"01/01 00:10:00", {0, 15, 0}, "入札時刻 12/31 23:55:00"},  // the year before
      {"03/01 00:00:00", {24, 0, 0}, "入札時刻 02/29 00:00:00"},  // 2028 is a leap year
      {"-", {0, 15, 0}, "入札時刻 -"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Utf8FromSjis(FireTimeText(c.end, 2028, c.lead)), c.text) << c.end;
}

TEST(CountdownRules, TheIndexNamesTheNextWaitingRowsAndForgetsOnesThatFired) {
  const std::string waiting = Sj("入札待ち"), firing = Sj("入札中");
  const std::int64_t now = *ReadClockSeconds("07/20 23:00:00", 2026);
  // Sub-item 3 holds the bid time and sub-item 4 the state; the key at the end identifies the row
  // in later updates.
  const auto row = [&](std::uint64_t key, std::int64_t ahead, const std::string& state) {
    return ListRow{"t", {"a", "-", "1000", ClockTextOfSeconds(now + ahead), state, "1"}, key};
  };
  TKeepAwakeIndex index(waiting, firing);
  // Keys 2 and 4 share a second on purpose. Key 3 is already firing, key 5 has its result and key
  // 6 waits but is past, so only 1, 2, 4 and 6 count as waiting.
  index.Rebuild({row(1, 600, waiting), row(2, 60, waiting), row(3, 30, firing), row(4, 60, waiting),
                 row(5, 200, Sj("入札成功")), row(6, -5, waiting)},
                now);
  // Starting at now + 1 passes over key 6, whose time was five seconds ago.
  const auto next = index.NextWaitingRow(now + 1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Second, now + 60);
  EXPECT_EQ(next->Key, 2u);
  const auto keysBetween = [&](std::int64_t from, std::int64_t to) {
    std::vector<std::uint64_t> keys;
    for (const auto& w : index.WaitingBetween(from, to)) keys.push_back(w.Key);
    return keys;
  };
  // Key 3 lies inside this span at now + 30 but is left out for its state. The next two spans show
  // that the upper end is inclusive: key 1 at now + 600 is missing up to now + 599 and found up to
  // now + 600.
  EXPECT_EQ(keysBetween(now + 20, now + 180), (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(keysBetween(now + 61, now + 599), std::vector<std::uint64_t>{});
  EXPECT_EQ(keysBetween(now - 10, now + 600), (std::vector<std::uint64_t>{6, 2, 4, 1}));
  // Fired: the next is the other row of that second, then the later one.
  index.Update(row(2, 60, firing), now + 60);
  EXPECT_EQ(index.NextWaitingRow(now + 1)->Key, 4u);
  index.Update(row(4, 60, firing), now + 60);
  EXPECT_EQ(index.NextWaitingRow(now + 61)->Key, 1u);
  // Only key 6 still waits after this, and it lies before the second asked for, so there is no
  // next row.
  index.Erase(1);
  EXPECT_FALSE(index.NextWaitingRow(now + 1));
}

TEST(RehearsalRules, SpanFromTheCutOffToTheLead) {
  // A lead of zero or less gives a span that ends before it starts, so no second falls in it.
  EXPECT_LT(RehearsalSpan(1000, 0).To, RehearsalSpan(1000, 0).From);
  EXPECT_LT(RehearsalSpan(1000, -2).To, RehearsalSpan(1000, -2).From);
  // The lead is in minutes: 3 of them are 180 seconds, hence 1180 as the far end.
  const TRehearsalSpan span = RehearsalSpan(1000, 3);
  EXPECT_EQ(span.From, 1000 + kRehearsalCutoffSeconds);
  EXPECT_EQ(span.To, 1180);
}

TEST(RehearsalRules, ItemPageAgainstTheAmount) {
  const auto detail = [](const char* price, const char* left) {
    TItemDetail d;
    d.Rows[TItemDetail::kPrice] = Sj(price);
    d.Rows[TItemDetail::kTimeLeft] = Sj(left);
    return d;
  };
  // A price equal to the amount is already a problem; 24,999 against 25,000 is the nearest that
  // passes. The ended auction has a price well below the amount, so its time left alone causes the
  // verdict.
  const struct {
    std::optional<TItemDetail> page;
    const char* amount;
    const char* problem;  // nullptr: none
  } kCases[] = {
      {detail("24,999 円", "2 分"), "25000", nullptr},
      {detail("25,000 円", "2 分"), "25000", "現在価格 25,000円 が入札額 25,000円 以上です"},
      {detail("26,000 円", "2 分"), "25000", "現在価格 26,000円 が入札額 25,000円 以上です"},
      {detail("1,234,567 円", "1 日"), "999", "現在価格 1,234,567円 が入札額 999円 以上です"},
      {detail("1,000 円", "終了"), "25000", "オークションは終了しています"},
      {std::nullopt, "25000", "商品ページを読めません"},
  };
  for (const auto& c : kCases) {
    // A page that could not be read is passed as a null pointer and must give a verdict of its
    // own.
    const auto problem = ItemProblem(c.page ? &*c.page : nullptr, c.amount);
    // The text after << is evaluated only when the check fails, so the optional is dereferenced
    // only when it holds a problem.
    if (!c.problem)
      EXPECT_FALSE(problem) << Utf8FromSjis(*problem);
    else
      EXPECT_EQ(Utf8FromSjis(problem.value_or("")), c.problem);
  }
}

TEST(RehearsalRules, SignInHostAndClockVerdicts) {
  EXPECT_FALSE(SignInProblem(true, "alice", "alice"));
  EXPECT_EQ(Utf8FromSjis(SignInProblem(true, "", "alice").value_or("")), "ログインしていません");
  EXPECT_EQ(Utf8FromSjis(SignInProblem(true, "bob", "alice").value_or("")),
            "別のID bob でログインしています");
  // Matching IDs do not help when the first argument is false.
  EXPECT_TRUE(SignInProblem(false, "alice", "alice"));
  // A missing ID in the settings is reported as such, ahead of the mismatch with "bob".
  EXPECT_EQ(Utf8FromSjis(SignInProblem(true, "bob", "").value_or("")),
            "ログインIDが設定されていません");
  EXPECT_FALSE(HostProblem("h", true));
  EXPECT_EQ(Utf8FromSjis(HostProblem("bid2.example", false).value_or("")),
            "ホスト bid2.example が応答しません");
  // The time is given in microseconds: 12345 of them are 12.3 milliseconds.
  EXPECT_EQ(Utf8FromSjis(RoundTripLine("h", 12345)), "ホスト h 応答 12.3ミリ秒");
  EXPECT_FALSE(ClockProblem(true, false, 400'000));
  EXPECT_TRUE(ClockProblem(false, false, 0));
  // The offset is in microseconds too, and keeps its sign: -1,500,000,000 of them are -1500.000
  // seconds.
  EXPECT_EQ(Utf8FromSjis(ClockProblem(true, true, -1'500'000'000).value_or("")),
            "時計が -1500.000秒ずれたまま合わせられません");
}

}  // namespace
}  // namespace bw
