// Operations of subsystems that come later, as the refresh cycle calls them.
// Each does what can be done without its subsystem and hands the call to its
// hook, where a test watches it. The subsystem's own file replaces the
// definition here when it lands.
#include "app/ListRow.h"
#include "app/Main.h"
#include "app/QtFiles.h"
#include "app/QtText.h"
#include "platform/Outside.h"
#include "readers/EucText.h"
#include "readers/OperationPages.h"
#include "transfer/Endpoints.h"

namespace bw {

void TMainForm::OpenInBrowser(std::string_view urlTemplate, std::string_view key) {
  // A page address that does not fit the browser's limit is not opened.
  if (const auto url = BrowserUrl(urlTemplate, key)) Outside.OpenWithShell(QStr(*url));
}

void TMainForm::SendItemMail(const ListRow& row, std::string_view message) {
  if (LaterHooks.SendItemMail) LaterHooks.SendItemMail(row, message);
}

std::string TMainForm::ReadRating(const QString& fileName) {
  const TFileBytes file = ReadFileBytes(fileName);
  if (file.State != TFileBytes::Read) return "-";
  return ReadRatingText(ConvertEucPage(file.Bytes));
}

void TMainForm::FireDueReservation(std::string_view clockText) {
  if (LaterHooks.FireDueReservation) LaterHooks.FireDueReservation(clockText);
}

}  // namespace bw
