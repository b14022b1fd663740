// Operations of subsystems that come later, as the refresh cycle and the tick
// call them. Each does what can be done without its subsystem; its own object
// replaces the definition here when it lands.
#include "operations/LaterOperations.h"

#include "app/QtFiles.h"
#include "operations/OperationHost.h"
#include "readers/EucText.h"
#include "readers/OperationPages.h"

namespace bw {

std::string TLaterOperations::ReadRating(const QString& fileName) {
  const TFileBytes file = ReadFileBytes(fileName);
  if (file.State != TFileBytes::Read) return "-";
  return ReadRatingText(ConvertEucPage(file.Bytes));
}

}  // namespace bw
