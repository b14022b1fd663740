/*
 * Follows one bid attempt from its start to its stored and displayed forms. An attempt is begun
 * with a fixed origin on the steady clock, its moments are noted against that origin, and a
 * judging function then sets result and reason. The finished attempt becomes a record line, a log
 * line or a summary. Record lines read back go through the same history maps as new attempts, so
 * reader and writer must agree on field order and result texts.
 */
#include "engine/bidding/BidRecordRules.h"

#include <charconv>
#include <vector>

#include "engine/bidding/ReservationRules.h"
#include "engine/readers/OperationPages.h"
#include "ground/ListFile.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::size_t kFieldCount = 10;

// Rounds down where plain division rounds toward zero: -1500 by 1000 gives -2, not -1. It relies
// on a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

const std::string& Now() {
  static const std::string now = "now";
  return now;
}

// Empty text means a moment not reached and leaves ok alone. Bad text only ever turns ok false, so
// one check after several calls covers them all; the value returned with it must be dropped.
std::optional<std::int64_t> ReadMs(std::string_view text, bool& ok) {
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  ok = ok && error == std::errc() && end == text.data() + text.size();
  return v;
}

std::string MsText(const std::optional<std::int64_t>& ms) {
  // A negative number brings its own sign, so only zero and above get the plus.
  return ms ? (*ms >= 0 ? "+" : "") + std::to_string(*ms) + " ms" : std::string("-");
}

}  // namespace

TBidAttempt BeginBidAttempt(std::string_view auctionId, std::string_view amount,
                            const TBidStart& start, std::int64_t civilAtStart) {
  TBidAttempt a;
  a.AuctionId = std::string(auctionId);
  a.Amount = std::string(amount);
  a.Second = start.Second.empty() ? Now() : start.Second;
  // The clock text carries no year, so the nearest match decides it: 12/31 23:59:59 fired just
  // after midnight on New Year's Day stays in the old year. A text that gives no match counts from
  // the start's own second.
  const std::int64_t due =
      start.Second.empty() ? civilAtStart
                           : NearestClockSeconds(start.Second, civilAtStart).value_or(civilAtStart);
  a.When = std::to_string(CivilYear(due)) + "/" + ClockTextOfSeconds(due);
  const std::int64_t intoSecond =
      start.WallUs - FloorDiv(start.WallUs, kMicrosPerSecond) * kMicrosPerSecond;
  // Steps back from the start to the beginning of the due second. Fired 2.3 s late, the origin is
  // SteadyUs - 2,300,000 and a moment noted at once reads 2300 ms; fired 0.2 s early, -1 s plus
  // 800,000 us puts the origin 200,000 us ahead, giving -200 ms.
  a.OriginSteadyUs = start.SteadyUs - ((civilAtStart - due) * kMicrosPerSecond + intoSecond);
  return a;
}

void NoteBidMoment(TBidAttempt& attempt, TBidMoment moment, std::int64_t steadyUs) {
  attempt.Ms[moment] = FloorDiv(steadyUs - attempt.OriginSteadyUs, 1000);
}

namespace {

void JudgeOutcome(TBidAttempt& attempt, const TTransferOutcome& outcome, std::string_view why) {
  using K = TTransferOutcome::TKind;
  switch (outcome.Kind) {
    case K::Stopped:
      attempt.Result = TBidResult::Stopped;
      attempt.Reason = Sj("中止しました");
      return;
    case K::Failed:
    case K::StatusError:
      attempt.Result = TBidResult::Failed;
      attempt.Reason = Sj("通信エラー: ") + outcome.ErrorText;
      return;
    // The transfer itself succeeded, but this function is reached only without a usable answer, so
    // the attempt still fails, with the caller's reason.
    case K::Saved:
      attempt.Result = TBidResult::Failed;
      attempt.Reason = std::string(why);
      return;
  }
}

}  // namespace

void JudgePlaceBid(TBidAttempt& attempt, const TTransferOutcome& outcome, const std::string* page) {
  if (!page) {
    static const std::string unread = Sj("入札結果のページを読めません");
    JudgeOutcome(attempt, outcome, unread);
    return;
  }
  if (ReadPlaceBidResult(*page).highest) {
    attempt.Result = TBidResult::Won;
    attempt.Reason.clear();
    return;
  }
  attempt.Result = TBidResult::Failed;
  attempt.Reason = ReadPlaceBidReason(*page);
  if (attempt.Reason.empty()) attempt.Reason = Sj("最高額入札者になっていません");
}

void JudgeNoPlaceBid(TBidAttempt& attempt, const TTransferOutcome& outcome, std::string_view why) {
  JudgeOutcome(attempt, outcome, why);
}

std::string PreviewRefusal(const std::string* page) {
  std::string sentence = page ? ReadPlaceBidReason(*page) : std::string();
  return sentence.empty() ? Sj("入札確認のページに入札の確認がありません") : sentence;
}

std::string_view BidResultText(TBidResult result) {
  // Static strings, because the returned view points into them. The record file stores these texts
  // and the reader compares against them: changing one makes lines already written unreadable.
  static const std::string won = Sj("成功"), failed = Sj("失敗"), stopped = Sj("中止");
  switch (result) {
    case TBidResult::Won: return won;
    case TBidResult::Stopped: return stopped;
    case TBidResult::Failed: break;
  }
  return failed;
}

std::string BidRecordLine(const TBidAttempt& a) {
  std::string line;
  const auto field = [&line](std::string_view text) {
    if (!line.empty()) line.push_back(',');
    AppendListField(line, text);
  };
  // The first field never empty, so a line never starts with a comma.
  field(a.When.empty() ? std::string_view("-") : std::string_view(a.When));
  field(a.AuctionId);
  field(a.Amount);
  field(a.Second);
  // An unreached moment still writes its empty field, which keeps the line at kFieldCount fields:
  // four before the moments, four moments, two after.
  for (const auto& ms : a.Ms) field(ms ? std::to_string(*ms) : std::string());
  field(BidResultText(a.Result));
  field(a.Reason);
  line += "\r\n";
  return line;
}

std::string BidRecordHeader() {
  return Sj(
      "日時,オークションID,入札額,予約時刻,確認送信ms,確認応答ms,入札送信ms,入札応答ms,結果,"
      "理由\r\n");
}

std::optional<TBidAttempt> ReadBidRecordLine(std::string_view line) {
  const std::vector<std::string> f = SplitListLine(line);
  if (f.size() != kFieldCount) return std::nullopt;
  TBidAttempt a;
  a.When = f[0];
  a.AuctionId = f[1];
  a.Amount = f[2];
  a.Second = f[3];
  bool ok = true;
  for (std::size_t m = 0; m < kMomentCount; ++m) a.Ms[m] = ReadMs(f[4 + m], ok);
  // This is also what turns the header away: it has ten fields too, but its moment columns hold
  // names instead of numbers.
  if (!ok) return std::nullopt;
  const std::string& result = f[8];
  if (result == BidResultText(TBidResult::Won))
    a.Result = TBidResult::Won;
  else if (result == BidResultText(TBidResult::Failed))
    a.Result = TBidResult::Failed;
  else if (result == BidResultText(TBidResult::Stopped))
    a.Result = TBidResult::Stopped;
  else
    return std::nullopt;
  a.Reason = f[9];
  return a;
}

std::string BidResultLogLine(const TBidAttempt& a) {
  static const std::string head = Sj("入札結果: "), yen = Sj("円"), now = Sj("今すぐ入札");
  std::string line = head + std::string(BidResultText(a.Result)) + " " + a.AuctionId + " " +
                     a.Amount + yen + " (" + (a.Second == Now() ? now : a.Second) + ")";
  if (!a.Reason.empty()) line += " " + a.Reason;
  return line;
}

std::string BidAttemptSummary(const TBidAttempt& a) {
  static const std::string head = Sj("前回の入札: "), sent = Sj(" 入札送信 "), back = Sj(" 応答 ");
  std::string text = head + a.When + " " + std::string(BidResultText(a.Result));
  if (!a.Reason.empty()) text += " " + a.Reason;
  // The times appear only once a place-bid was sent; if no answer came back, its time shows as
  // "-".
  if (a.Ms[kPlaceBidOut])
    text += sent + MsText(a.Ms[kPlaceBidOut]) + back + MsText(a.Ms[kPlaceBidBack]);
  return text;
}

namespace {
std::string ReservationKey(std::string_view auctionId, std::string_view second) {
  std::string key(auctionId);
  // The tab keeps ID and second apart, so that "a1" with "2" and "a" with "12" make different
  // keys.
  key += '\t';
  key += second;
  return key;
}
}  // namespace

void TBidHistory::Add(TBidAttempt attempt) {
  // A bid made now belongs to no reservation and goes into the auction map only. This copy must
  // come before the move below, which empties the attempt.
  if (attempt.Second != Now())
    byReservation.insert_or_assign(ReservationKey(attempt.AuctionId, attempt.Second), attempt);
  // Copied out first, so that the key does not refer into the object being moved.
  std::string id = attempt.AuctionId;
  byAuction.insert_or_assign(std::move(id), std::move(attempt));
}

void TBidHistory::AddFile(std::string_view bytes) {
  ForEachLine(bytes, [this](std::string_view line) {
    if (std::optional<TBidAttempt> a = ReadBidRecordLine(line)) Add(std::move(*a));
  });
}

const TBidAttempt* TBidHistory::LastOfAuction(std::string_view auctionId) const {
  const auto it = byAuction.find(auctionId);
  // The pointer leads into the map: a later Add for the same auction overwrites the attempt it
  // shows.
  return it == byAuction.end() ? nullptr : &it->second;
}

const TBidAttempt* TBidHistory::LastOfReservation(std::string_view auctionId,
                                                  std::string_view second) const {
  const auto it = byReservation.find(ReservationKey(auctionId, second));
  return it == byReservation.end() ? nullptr : &it->second;
}

}  // namespace bw
