#include "engine/bidding/RehearsalRules.h"

#include <cstdio>

#include "ground/ListFile.h"
#include "ground/SjisText.h"

namespace bw {

TRehearsalSpan RehearsalSpan(std::int64_t nowCivil, int leadMinutes) {
  if (leadMinutes <= 0) return {};
  return {nowCivil + kRehearsalCutoffSeconds, nowCivil + std::int64_t{leadMinutes} * 60};
}

std::string YenText(std::int64_t yen) {
  std::string digits = std::to_string(yen < 0 ? -yen : yen);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
  return (yen < 0 ? "-" : "") + digits + Sj("円");
}

std::optional<std::string> SignInProblem(bool pageRead, std::string_view pageId,
                                         std::string_view loginId) {
  if (loginId.empty()) return Sj("ログインIDが設定されていません");
  if (!pageRead) return Sj("入札中リストを読めないため、ログインを確かめられません");
  if (pageId.empty()) return Sj("ログインしていません");
  if (pageId != loginId) return Sj("別のID ") + std::string(pageId) + Sj(" でログインしています");
  return std::nullopt;
}

std::optional<std::string> ItemProblem(const TItemDetail* detail, std::string_view amount) {
  if (!detail) return Sj("商品ページを読めません");
  static const std::string ended = Sj("終了");
  if (detail->Rows[TItemDetail::kTimeLeft].find(ended) != std::string::npos)
    return Sj("オークションは終了しています");
  const std::int32_t price = ParsePriceText(detail->Rows[TItemDetail::kPrice]);
  const std::int32_t bid = ParsePriceText(amount);
  if (price >= bid)
    return Sj("現在価格 ") + YenText(price) + Sj(" が入札額 ") + YenText(bid) + Sj(" 以上です");
  return std::nullopt;
}

std::optional<std::string> HostProblem(std::string_view host, bool answered) {
  if (answered) return std::nullopt;
  return Sj("ホスト ") + std::string(host) + Sj(" が応答しません");
}

std::string RoundTripLine(std::string_view host, std::int64_t micros) {
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.1f", static_cast<double>(micros) / 1000.0);
  return Sj("ホスト ") + std::string(host) + Sj(" 応答 ") + ms + Sj("ミリ秒");
}

std::optional<std::string> ClockProblem(bool answered, bool offsetTooLarge,
                                        std::int64_t offsetMicros) {
  if (!answered) return Sj("時刻サーバーが応答しないため、時計を確かめられません");
  if (!offsetTooLarge) return std::nullopt;
  char s[40];
  std::snprintf(s, sizeof s, "%+.3f", static_cast<double>(offsetMicros) / 1e6);
  return Sj("時計が ") + s + Sj("秒ずれたまま合わせられません");
}

std::string ProblemsText(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& p : problems) {
    if (!text.empty()) text += '\n';
    text += p;
  }
  return text;
}

}  // namespace bw
