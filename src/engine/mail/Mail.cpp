#include "engine/mail/Mail.h"

#include <QFile>

#include "engine/readers/OperationPages.h"
#include "engine/readers/SavedPage.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

namespace bw {

namespace {

const QString kMailFile = QStringLiteral("mail.html");
const QString kMobileFile = QStringLiteral("easy.html");

}  // namespace

void TMail::SendItemMail(const ListRow& row, std::string_view message) {
  waiting.push_back(
      {row.SubItems.empty() ? std::string() : row.SubItems[0], row.Title, std::string(message)});
  if (!sending) StartNextMail();
}

void TMail::MailToClick() {
  const int list = host.ActiveListIndex();
  const TListModel* model = host.ListModel(list);
  const int row = host.SelectedRow(list);
  if (!model || row < 0 || row >= model->RowCount()) return;
  SendItemMail(model->Row(row), MailToMessage);
}

void TMail::ClearMailSending() {
  waiting.clear();
  sending = false;
}

void TMail::Stop() {
  if (waiting.empty()) return;
  waiting.clear();
  static const std::string dropped = Sj("送信を待つメールを取り消しました");
  host.AddLog(dropped);
}

TMailSender TMail::Sender() const {
  const TAppSettings& s = host.Settings();
  const TSessionRecord& session = host.Session();
  return {s.SendAddress, s.FromAddress, s.MobileMail, session.LoginID, session.Password.Copy()};
}

void TMail::StartNextMail() {
  static const std::string text = Sj("メール送信");
  static const std::string tooLong = Sj("メールが長すぎるため送信しません");
  while (!waiting.empty() && !host.IsClosing()) {
    const TQueuedMail mail = std::move(waiting.front());
    waiting.pop_front();
    current = Sender();
    const auto url = FirstMailUrl(mail, current);
    if (!url) {
      host.AddLog(tooLong);
      continue;
    }
    // A confirmation that does not arrive must read as no page, not as the
    // page of an earlier mail with its spent confirmation value.
    QFile::remove(host.DataPath(kMailFile));
    sending = true;
    if (host.StartTransfer(
            TSlot::MailThread, *url, false, kMailFile,
            [this](const TTransferOutcome& o) { MailFormDone(o); }, text))
      return;
  }
  waiting.clear();
  sending = false;
}

void TMail::MailFormDone(const TTransferOutcome& outcome) {
  // A stopped or failed confirmation starts no second request.
  if (!current.MobileMail || !outcome.Saved()) return EndMail();
  const TSavedPage page = ReadSavedPage(host.DataPath(kMailFile));
  const auto value =
      page.state == TSavedPage::Read ? ReadMobileConfirmValue(page.text) : std::nullopt;
  const auto url = value ? MobileOkUrl(current.SendAddress, current.LoginId, *value) : std::nullopt;
  if (!url) return EndMail();
  static const std::string text = Sj("メール送信");
  if (!host.StartTransfer(
          TSlot::MailThread, *url, false, kMobileFile,
          [this](const TTransferOutcome&) { MobileMailDone(); }, text))
    EndMail();
}

void TMail::MobileMailDone() { EndMail(); }

void TMail::EndMail() {
  host.SetStatusPanel(1, {});
  host.SetStatusPanel(2, {});
  sending = false;
  StartNextMail();
}

}  // namespace bw
