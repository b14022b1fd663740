#pragma once
// Mail through the service: the item-mail form, or with MobileMail the mobile
// site's two-step exchange, in MailThread. Mails started while one is in
// flight wait their turn in order; none is dropped, none is sent twice.
#include <deque>
#include <string_view>

#include "engine/mail/MailRules.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

struct ListRow;

class TMail final {
public:
  explicit TMail(const TServices& s)
      : run(s.run), face(s.face), lists(s.lists), transfers(s.transfers) {}
  TMail(const TMail&) = delete;
  TMail& operator=(const TMail&) = delete;

  // A mail of the row (its auction ID and title) with `message`, already
  // percent-encoded; it goes out when the mails before it have ended.
  void SendItemMail(const ListRow& row, std::string_view message);
  // "メールする": the selected row of the tab in front, "見てね".
  void MailToClick();

  // A mail is in flight or waiting: the tray blinks.
  bool MailSending() const { return sending; }
  // Start-up: no mail is in flight.
  void ClearMailSending();
  // The stop command: the mails still waiting are not sent.
  void Stop();

private:
  void StartNextMail();
  void MailFormDone(const TTransferOutcome& outcome);
  void MobileMailDone();  // the answer is not read
  // The mail in flight has ended; the next one starts.
  void EndMail();
  TMailSender Sender() const;

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  std::deque<TQueuedMail> waiting;
  bool sending = false;
  TMailSender current;  // who and how, for the mail in flight
};

}  // namespace bw
