/*
 * Decides where settings, saved pages, help and category file live. LocateFiles gathers the facts
 * from the system and DecideFileLocations turns them into paths, touching the system only through
 * the FileExists function it is given. The result is either the layout beside the program, from
 * BesideProgramFolder, or the XDG folders together with the shipped files. Nothing is created
 * here; the paths are only worked out.
 */
#include "platform/FileLocations.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace bw {
namespace {

// cleanPath works on the text alone: "/usr/bin" and ".." give "/usr", without following symbolic
// links.
QString Under(const QString& folder, const QString& name) {
  return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// An XDG base folder: the variable when it is an absolute path, else the default under HOME.
QString XdgFolder(const QString& variable, const QString& home, const QString& fallback) {
  // An empty or relative value falls through to the default, so "conf" with home "/home/u" and
  // fallback ".config" gives "/home/u/.config".
  if (!variable.isEmpty() && QDir::isAbsolutePath(variable)) return QDir::cleanPath(variable);
  return Under(home, fallback);
}

}  // namespace

TFileLocations BesideProgramFolder(const QString& programFolder) {
  TFileLocations f;
  f.BesideProgram = true;
  f.SettingsFile = programFolder + QStringLiteral("/Bidwarden.ini");
  f.DataFolder = programFolder + QStringLiteral("/DATA");
  f.HelpFile = programFolder + QStringLiteral("/index.html");
  f.CateFile = programFolder + QStringLiteral("/cate.log");
  return f;
}

TFileLocations DecideFileLocations(const TLocationFacts& facts) {
  // Without a FileExists function every file counts as missing, so the program then counts as not
  // installed.
  const auto exists = [&facts](const QString& path) {
    return facts.FileExists && facts.FileExists(path);
  };
  // For a program in "/usr/bin" the prefix is "/usr", the shipped files are in
  // "/usr/share/bidwarden" and the entry looked for is
  // "/usr/share/applications/Bidwarden.desktop".
  const QString prefix = Under(facts.ProgramFolder, QStringLiteral(".."));
  const QString shared = Under(prefix, QStringLiteral("share/bidwarden"));
  const bool installed =
      exists(Under(prefix, QStringLiteral("share/applications/Bidwarden.desktop")));

  const bool own = facts.ProgramFolderOwnership == TOwnership::Own;
  // All three conditions must hold; if one fails, the user's files go to the XDG folders.
  if (facts.ProgramFolderWritable && own && !installed) {
    TFileLocations f = BesideProgramFolder(facts.ProgramFolder);
    // A program folder without its own copies still finds the shipped ones.
    const QString sharedHelp = Under(shared, QStringLiteral("index.html"));
    const QString sharedCate = Under(shared, QStringLiteral("cate.log"));
    // The shipped file is taken only when it exists. With neither copy present the path stays
    // beside the program.
    if (!exists(f.HelpFile) && exists(sharedHelp)) f.HelpFile = sharedHelp;
    if (!exists(f.CateFile) && exists(sharedCate)) f.CateFile = sharedCate;
    return f;
  }

  const QString config =
      Under(XdgFolder(facts.XdgConfigHome, facts.Home, QStringLiteral(".config")),
            QStringLiteral("Bidwarden"));
  const QString data =
      Under(XdgFolder(facts.XdgDataHome, facts.Home, QStringLiteral(".local/share")),
            QStringLiteral("Bidwarden"));
  TFileLocations f;
  f.BesideProgram = false;
  f.SettingsFile = Under(config, QStringLiteral("Bidwarden.ini"));
  f.DataFolder = Under(data, QStringLiteral("DATA"));
  f.HelpFile = Under(shared, QStringLiteral("index.html"));
  const QString ownCate = Under(config, QStringLiteral("cate.log"));
  // The shipped path is given even when that file is missing, so a caller cannot take CateFile as
  // proof of a file.
  f.CateFile = exists(ownCate) ? ownCate : Under(shared, QStringLiteral("cate.log"));
  return f;
}

TFileLocations LocateFiles(const QString& programFolder) {
  TLocationFacts facts;
  facts.ProgramFolder = programFolder;
  const QByteArray folder = QFile::encodeName(programFolder);
  // access() asks the system for the running user, which also covers cases the mode bits do not
  // show, such as a read-only mount.
  facts.ProgramFolderWritable = ::access(folder.constData(), W_OK) == 0;
  facts.ProgramFolderOwnership = FolderOwnership(folder.toStdString());
  facts.XdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  facts.XdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
  facts.Home = QDir::homePath();
  // isFile() is false for a folder, so a directory named like one of the files does not count as
  // that file.
  facts.FileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
  return DecideFileLocations(facts);
}

}  // namespace bw
