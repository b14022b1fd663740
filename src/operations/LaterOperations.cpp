// Operations of subsystems that come later, as the refresh cycle and the tick
// call them. Each does what can be done without its subsystem; its own object
// replaces the definition here when it lands.
#include "operations/LaterOperations.h"

#include "app/ListRow.h"
#include "app/QtFiles.h"
#include "app/QtText.h"
#include "operations/OperationHost.h"
#include "platform/Outside.h"
#include "readers/EucText.h"
#include "readers/OperationPages.h"
#include "transfer/Endpoints.h"

namespace bw {

void TLaterOperations::OpenInBrowser(std::string_view urlTemplate, std::string_view key) {
  // A page address that does not fit the browser's limit is not opened.
  if (const auto url = BrowserUrl(urlTemplate, key)) host.World().OpenWithShell(QStr(*url));
}

void TLaterOperations::SendItemMail(const ListRow& row, std::string_view message) {
  if (SendItemMailSeen) SendItemMailSeen(row, message);
}

std::string TLaterOperations::ReadRating(const QString& fileName) {
  const TFileBytes file = ReadFileBytes(fileName);
  if (file.State != TFileBytes::Read) return "-";
  return ReadRatingText(ConvertEucPage(file.Bytes));
}

}  // namespace bw
