#pragma once
// What every operation reads of the run: the settings, the session record,
// where the files are, the world outside (its clock corrected), and whether
// the program has begun to close.
#include <QString>

#include <string>

#include "ground/AppSettings.h"
#include "ground/Secret.h"
#include "platform/FileLocations.h"

namespace bw {

class TOutside;

// Who is signed in, and the bid in flight.
struct TSessionRecord {
  std::string LoginID;  // at most 63 bytes
  TSecret Password;     // at most 63 bytes; never logged
  std::string BidItemID;
  std::string BidAmount;
};

class TRun final {
public:
  TRun(TOutside& world, const TFileLocations& files) : world(world), files(files) {}
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  TAppSettings& Settings() { return settings; }
  const TAppSettings& Settings() const { return settings; }
  TSessionRecord& Session() { return session; }
  const TSessionRecord& Session() const { return session; }
  TOutside& World() { return world; }
  const TFileLocations& Files() const { return files; }
  QString DataPath(const QString& fileName) const {
    return files.DataFolder + QLatin1Char('/') + fileName;
  }
  QString HelpFile() const { return files.HelpFile; }

  // The clock text of the last tick, as status panel 3 shows it.
  const std::string& ClockText() const { return clockText; }
  void SetClockText(std::string text) { clockText = std::move(text); }

  // Set when the close begins: from then on nothing may start (no
  // transfer, no timer, no dialog).
  bool IsClosing() const { return closing; }
  void BeginClosing() { closing = true; }

private:
  TOutside& world;
  const TFileLocations files;
  TAppSettings settings;
  TSessionRecord session;
  std::string clockText;
  bool closing = false;
};

}  // namespace bw
