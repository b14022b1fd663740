#pragma once
// Where the program's files live, decided once at start. A program folder of
// the user's own that no one else may write (and not an installed prefix)
// keeps everything beside the executable, as a copied or unpacked program
// expects; an installed program, or one in a shared folder, keeps the user's
// files in the XDG folders and reads its own from share/bidwarden.
#include <QString>
#include <functional>

#include "ground/OwnFiles.h"

namespace bw {

struct TFileLocations {
  bool BesideProgram = true;
  QString SettingsFile;  // Bidwarden.ini
  QString DataFolder;    // saved pages and list files
  QString HelpFile;      // index.html
  QString CateFile;      // cate.log
};

// What the decision looks at; LocateFiles reads it from the running system.
struct TLocationFacts {
  QString ProgramFolder;  // folder of the executable, no trailing slash
  bool ProgramFolderWritable = false;
  // Judged for the user who runs the program.
  TOwnership ProgramFolderOwnership = TOwnership::Own;
  QString XdgConfigHome;  // the variables as set; empty when unset
  QString XdgDataHome;
  QString Home;
  std::function<bool(const QString&)> FileExists;
};

// The one rule. The program counts as installed when its prefix holds its
// desktop entry (<prefix>/share/applications/Bidwarden.desktop beside
// <prefix>/bin): then even a writable bin/ (root's /usr/bin, ~/.local/bin) gets
// no settings file. A folder of another owner, or one the group or everyone
// may write (a shared 1777 folder), gets none either: anyone there could
// plant the settings or the pages. A user's own cate.log in the settings folder wins over the
// shipped one; XDG variables that are not absolute paths are ignored, as the
// XDG rules say.
TFileLocations DecideFileLocations(const TLocationFacts& facts);

// Everything beside `programFolder`: the described layout, and the one tests use.
TFileLocations BesideProgramFolder(const QString& programFolder);

// The decision for the executable in `programFolder` on this system.
TFileLocations LocateFiles(const QString& programFolder);

}  // namespace bw
