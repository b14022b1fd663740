#pragma once
// The record of every bid, free of Qt: what one attempt was (its auction,
// amount and second, when its requests went out and came back, what became
// of it), its line in DATA/bids.csv, its line in the log, and the last
// attempt of an auction or a reservation as the lists and the bid dialog
// show it. Texts are CP932.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/transfer/TransferTypes.h"

namespace bw {

// The record file is moved aside to bids.1.csv (replacing the one there)
// before a line would take it past this.
inline constexpr std::size_t kBidRecordRotateBytes = std::size_t{4} << 20;

// Where a bid's times count from, taken when it is fired or made: a steady
// clock, and the program's clock (corrected) to the microsecond.
struct TBidStart {
  std::string Second;  // the reservation's "mm/dd hh:nn:ss"; empty for a bid made now
  std::int64_t WallUs = 0;
  std::int64_t SteadyUs = 0;
};

enum class TBidResult { Won, Failed, Stopped };

// The four moments of an attempt, in their order.
enum TBidMoment { kPreviewOut, kPreviewBack, kPlaceBidOut, kPlaceBidBack, kMomentCount };

struct TBidAttempt {
  // "yyyy/mm/dd hh:nn:ss": the second its times count from (a reservation's
  // own second, or the second a bid now was made in).
  std::string When;
  std::string AuctionId;
  std::string Amount;
  std::string Second;  // the reservation's clock text, or "now"
  // Milliseconds after When; none for a moment the attempt never reached.
  std::array<std::optional<std::int64_t>, kMomentCount> Ms;
  TBidResult Result = TBidResult::Failed;
  std::string Reason;  // why it failed or stopped; empty when won
  // The steady clock's microseconds at When's start (not written).
  std::int64_t OriginSteadyUs = 0;
};

// An attempt begun: `civilAtStart` is start.WallUs as local civil seconds
// (ReservationRules' count). A reservation's times count from its own second
// (the one nearest the moment it fired), so one fired late shows how late.
TBidAttempt BeginBidAttempt(std::string_view auctionId, std::string_view amount,
                            const TBidStart& start, std::int64_t civilAtStart);
// Notes a moment at the steady clock's `steadyUs`.
void NoteBidMoment(TBidAttempt& attempt, TBidMoment moment, std::int64_t steadyUs);

// The result from the place-bid's answer: its page (CP932) when one was read,
// else the transfer's outcome. A page is won when it says the bid is the
// highest; otherwise its reason is the service's own sentence.
void JudgePlaceBid(TBidAttempt& attempt, const TTransferOutcome& outcome, const std::string* page);
// The result of an attempt that sent no place-bid: the preview's outcome,
// and `why` when the preview came back whole but gave no way on.
void JudgeNoPlaceBid(TBidAttempt& attempt, const TTransferOutcome& outcome, std::string_view why);

// Why a preview that came back gave no way on to the place-bid: the
// service's own sentence on its page (CP932) when it has one.
std::string PreviewRefusal(const std::string* page);

// "成功", "失敗", "中止".
std::string_view BidResultText(TBidResult result);

// The record's line with CR LF, in the list files' form: the fields When,
// auction ID, amount, second, the four moments' milliseconds (empty when not
// reached), result and reason.
std::string BidRecordLine(const TBidAttempt& attempt);
// The first line of a new record file: the fields' names.
std::string BidRecordHeader();
// A line read back; nullopt for any line that is not one (the header, a line
// cut by a crash, a hand edit).
std::optional<TBidAttempt> ReadBidRecordLine(std::string_view line);

// The log's line: "入札結果: 成功 b101 1500円", with the reservation's second,
// and on failure its reason.
std::string BidResultLogLine(const TBidAttempt& attempt);
// What a row's tooltip and the bid dialog show of the last attempt: when,
// the result and reason, and when the place-bid went out and came back.
std::string BidAttemptSummary(const TBidAttempt& attempt);

// The last attempt of each auction, and of each reservation (auction and
// second), from the record's lines in their order.
class TBidHistory final {
public:
  void Add(TBidAttempt attempt);
  // Every line of a record file's bytes, in order.
  void AddFile(std::string_view bytes);
  const TBidAttempt* LastOfAuction(std::string_view auctionId) const;
  const TBidAttempt* LastOfReservation(std::string_view auctionId, std::string_view second) const;

private:
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TByKey = std::unordered_map<std::string, TBidAttempt, THash, std::equal_to<>>;
  TByKey byAuction;
  TByKey byReservation;  // by auction ID, a tab and the second
};

}  // namespace bw
