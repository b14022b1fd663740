#pragma once
// What a mail sends: the fixed messages (percent-encoded EUC-JP, as the
// service's form takes them) and the first request of a mail, the item form
// or the mobile confirmation.
#include <optional>
#include <string>
#include <string_view>

#include "ground/Secret.h"

namespace bw {

inline constexpr std::string_view MailToMessage = "%B8%AB%A4%C6%A4%CD";  // 見てね
inline constexpr std::string_view BidSucceededMailMessage =
    "%C6%FE%BB%A5%C0%AE%B8%F9%A4%B7%A4%DE%A4%B7%A4%BF";  // 入札成功しました
inline constexpr std::string_view BidFailedMailMessage =
    "%C6%FE%BB%A5%BC%BA%C7%D4%A4%B7%A4%DE%A4%B7%A4%BF";  // 入札失敗しました

// One mail as it waits its turn: what it says about which auction.
struct TQueuedMail {
  std::string AuctionId;
  std::string Title;
  std::string Message;
};

// Who and how, read when the mail's turn comes.
struct TMailSender {
  std::string SendAddress;
  std::string FromAddress;
  bool MobileMail = false;
  std::string LoginId;
  TSecret Password;
};

// The first request of a mail: the item form (POST), or with MobileMail the
// mobile confirmation, which carries the password as the service requires.
// None when the address would pass its limit: such a mail is not sent.
std::optional<std::string> FirstMailUrl(const TQueuedMail& mail, const TMailSender& sender);

}  // namespace bw
