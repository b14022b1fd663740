// Reading the settings file at start-up and writing it at the close, through
// the file form of SettingsFile.
#include "engine/store/SettingsStore.h"

#include <QFile>

#include <cerrno>

#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/OwnFiles.h"
#include "ground/QtFiles.h"
#include "ground/SettingsFile.h"
#include "platform/PasswordVault.h"

namespace bw {
namespace {

constexpr int kColumnKeys = 6;
// Far past what 55 keys of at most 2047 bytes and a user's own keys take.
constexpr std::size_t kMaxSettingsFileBytes = std::size_t{4} << 20;

std::int32_t TSettingsData::*const kColumnFields[kColumnKeys] = {
    &TSettingsData::Columns0, &TSettingsData::Columns1, &TSettingsData::Columns2,
    &TSettingsData::Columns3, &TSettingsData::Columns4, &TSettingsData::Columns5,
};

}  // namespace

TSettingsStore::TSettingsStore(TRun& run, TListStore& lists) : run(run), lists(lists) {}

TKeyStore& TSettingsStore::Keys() {
  if (!keyStore) keyStore = std::make_shared<TSystemKeyStore>();
  return *keyStore;
}

std::string TSettingsStore::FilePath() const {
  return QFile::encodeName(run.Files().SettingsFile).toStdString();
}

bool TSettingsStore::Load(TSettingsData& data) {
  // A missing or unreadable file leaves every key at its default.
  TIniFile ini;
  const TFileBytes file = ReadOwnFileBytes(run.Files().SettingsFile, kMaxSettingsFileBytes);
  fileKept = file.State == TFileBytes::Unreadable;
  if (file.State == TFileBytes::Read) ini.Load(file.Bytes);
  ReadSettings(ini, data);
  for (int c = 0; c < kColumnKeys; ++c) {
    const std::optional<std::string> stored = ini.Get("Window", "Columns" + std::to_string(c));
    lists.Model(ListIndex::Watch)
        ->SetColumnWidth(c, data.*kColumnFields[c], stored && ParseIniInteger(*stored));
  }
  // Proxy and Option keys; the refresh cycle takes its start-up fetches
  // and countdowns from them when it starts.
  run.Settings() = data;
  // Credentials. A plain password from an older file is taken as it is;
  // Save always writes the protected form.
  TSessionRecord& session = run.Session();
  session.LoginID = data.ID;
  session.Password.clear();
  unopenedPass.clear();
  unopenedPassID.clear();
  if (!data.Pass.empty()) {
    TPasswordVault vault(Keys());
    TUnprotected pass = vault.Unprotect(data.Pass);
    if (pass.Password.empty() && !pass.WasPlain && !session.LoginID.empty()) {
      unopenedPass = data.Pass;
      unopenedPassID = session.LoginID;
    }
    if (pass.Password.size() <= kMaxRegistBytes) session.Password = std::move(pass.Password);
  }
  return ini.Get("Window", "Left") && ParseIniInteger(*ini.Get("Window", "Left")) &&
         ini.Get("Window", "Top") && ParseIniInteger(*ini.Get("Window", "Top"));
}

TWriteResult TSettingsStore::Save(const TSettingsData& window) {
  const QString path = run.Files().SettingsFile;
  // Start from the file as it is now, so keys this program does not know
  // stay where they are; a file that cannot be read now is not replaced.
  const TFileBytes file = ReadOwnFileBytes(path, kMaxSettingsFileBytes);
  if (fileKept || file.State == TFileBytes::Unreadable) return {file.Error ? file.Error : EACCES};
  TIniFile ini;
  if (file.State == TFileBytes::Read) ini.Load(file.Bytes);
  TSettingsData data = window;
  static_cast<TAppSettings&>(data) = run.Settings();
  const TSessionRecord& session = run.Session();
  data.ID = session.LoginID;
  const bool keepUnopened =
      session.Password.empty() && !unopenedPass.empty() && session.LoginID == unopenedPassID;
  data.Pass = keepUnopened ? unopenedPass : TPasswordVault(Keys()).Protect(session.Password.View());
  WriteSettings(ini, data);
  const QString dataFolder = run.Files().DataFolder;
  if (QFile::exists(dataFolder)) ClaimOwnFolder(QFile::encodeName(dataFolder).toStdString());
  return WriteFileAtomically(path, ini.Save());
}

}  // namespace bw
