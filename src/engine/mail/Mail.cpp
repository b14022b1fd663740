/*
 * Sends mails one at a time through the MailThread slot. SendItemMail queues a mail and
 * StartNextMail requests its first page; for mobile mail, MailFormDone reads a confirmation value
 * from that page and sends a second request. Both ways end in EndMail, which starts the next in
 * the queue. The sending flag spans all of this and keeps a second mail from starting meanwhile.
 */
#include "engine/mail/Mail.h"

#include <QFile>

#include "engine/readers/OperationPages.h"
#include "engine/readers/SavedPage.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

namespace bw {

namespace {

const QString kMailFile = QStringLiteral("mail.html");
const QString kMobileFile = QStringLiteral("easy.html");

}  // namespace

void TMail::SendItemMail(const ListRow& row, std::string_view message) {
  // The texts are copied, so the row may change while the mail waits; a row without subitems gives
  // an empty first field.
  waiting.push_back(
      {row.SubItems.empty() ? std::string() : row.SubItems[0], row.Title, std::string(message)});
  if (!sending) StartNextMail();
}

void TMail::MailToClick() {
  const int list = face.ActiveListIndex();
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  if (!model || row < 0 || row >= model->RowCount()) return;
  SendItemMail(model->Row(row), MailToMessage);
}

// Unlike Stop, this also lowers the sending flag and writes no log line.
void TMail::ClearMailSending() {
  waiting.clear();
  sending = false;
}

// A mail already under way is left alone: sending stays set, and EndMail then finds the queue
// empty.
void TMail::Stop() {
  if (waiting.empty()) return;
  waiting.clear();
  static const std::string dropped = Sj("送信を待つメールを取り消しました");
  face.AddLog(dropped);
}

TMailSender TMail::Sender() const {
  const TAppSettings& s = run.Settings();
  const TSessionRecord& session = run.Session();
  return {s.SendAddress, s.FromAddress, s.MobileMail, session.LoginID, session.Password.Copy()};
}

void TMail::StartNextMail() {
  static const std::string text = Sj("メール送信");
  static const std::string tooLong = Sj("メールが長すぎるため送信しません");
  while (!waiting.empty() && !run.IsClosing()) {
    const TQueuedMail mail = std::move(waiting.front());
    waiting.pop_front();
    // Taken once per mail, so both requests of a mobile mail use the same addresses and login even
    // if the settings change in between.
    current = Sender();
    const auto url = FirstMailUrl(mail, current);
    if (!url) {
      face.AddLog(tooLong);
      continue;
    }
    // A confirmation that does not arrive must read as no page, not as the
    // page of an earlier mail with its spent confirmation value.
    QFile::remove(run.DataPath(kMailFile));
    // Set before the start, so that a mail queued from within the call waits its turn. If the
    // start is refused, the loop goes on to the next mail.
    sending = true;
    if (transfers.StartTransfer(
            TSlot::MailThread, *url, false, kMailFile,
            [this](const TTransferOutcome& o) { MailFormDone(o); }, text))
      return;
  }
  // Reached with an empty queue or while the program closes, when the remaining mails are dropped.
  waiting.clear();
  sending = false;
}

void TMail::MailFormDone(const TTransferOutcome& outcome) {
  // A stopped or failed confirmation starts no second request.
  if (!current.MobileMail || !outcome.Saved()) return EndMail();
  const TSavedPage page = ReadSavedPage(run.DataPath(kMailFile));
  const auto value =
      page.state == TSavedPage::Read ? ReadMobileConfirmValue(page.text) : std::nullopt;
  const auto url = value ? MobileOkUrl(current.SendAddress, current.LoginId, *value) : std::nullopt;
  if (!url) return EndMail();
  static const std::string text = Sj("メール送信");
  // After a refused start EndMail must run here, or sending would stay set and later mails would
  // only queue up.
  if (!transfers.StartTransfer(
          TSlot::MailThread, *url, false, kMobileFile,
          [this](const TTransferOutcome&) { MobileMailDone(); }, text))
    EndMail();
}

void TMail::MobileMailDone() { EndMail(); }

void TMail::EndMail() {
  face.SetStatusPanel(1, {});
  face.SetStatusPanel(2, {});
  // Lowered first, because StartNextMail raises it again only if it finds a mail to send.
  sending = false;
  StartNextMail();
}

}  // namespace bw
