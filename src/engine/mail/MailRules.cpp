/*
 * Chooses the first request of a mail; the mobile branch uses only the sender, so message, auction
 * ID and title play no part in it.
 */
#include "engine/mail/MailRules.h"

#include "engine/transfer/Endpoints.h"

namespace bw {

std::optional<std::string> FirstMailUrl(const TQueuedMail& mail, const TMailSender& sender) {
  if (sender.MobileMail)
    return MobileConfirmUrl(sender.SendAddress, sender.LoginId, sender.Password.View());
  return MailSendUrl(sender.SendAddress, sender.FromAddress, mail.Message, mail.AuctionId,
                     mail.Title);
}

}  // namespace bw
