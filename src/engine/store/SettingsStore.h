#pragma once
// The settings file: read at start-up into the run's settings, the session
// record (the password opened from its protected form) and the watch list's
// column widths; written back at the close, keys this program does not
// know left where they are. A file that exists but cannot be read is not
// replaced this run (its keys would go).
#include <memory>
#include <string>

#include "ground/FileBytes.h"

namespace bw {

class TKeyStore;
class TListStore;
class TRun;
struct TSettingsData;

class TSettingsStore final {
public:
  TSettingsStore(TRun& run, TListStore& lists);
  TSettingsStore(const TSettingsStore&) = delete;
  TSettingsStore& operator=(const TSettingsStore&) = delete;

  // Where the password key is kept: the system store (keyring, else a
  // user-only file) unless a test puts its own here before Load.
  void SetKeyStore(std::shared_ptr<TKeyStore> keys) { keyStore = std::move(keys); }

  // Reads the file. `window` comes with the window's own bounds, which stay
  // where the file has none, and takes the [Window] and [Find] keys. True
  // when the file placed the window (Left and Top were numbers).
  bool Load(TSettingsData& window);
  // Replaces the file with the run's settings and `window`'s [Window] and
  // [Find] keys; on failure (also a file kept) the file is as it was and
  // the result says why.
  TWriteResult Save(const TSettingsData& window);
  bool FileKept() const { return fileKept; }
  std::string FilePath() const;

private:
  TKeyStore& Keys();

  TRun& run;
  TListStore& lists;
  std::shared_ptr<TKeyStore> keyStore;
  bool fileKept = false;
  // A stored Pass this run could not open (its key out of reach for now) and
  // the ID it was read with: written back unchanged while the run leaves the
  // password empty under that ID, so a keyring that answers late costs no
  // password.
  std::string unopenedPass;
  std::string unopenedPassID;
};

}  // namespace bw
