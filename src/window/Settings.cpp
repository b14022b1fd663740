// Reading the settings file at start-up and writing it at shutdown: the
// window's side of the file form in SettingsFile.
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>

#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "ground/QtText.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/PasswordVault.h"
#include "window/Main.h"

#include <algorithm>
#include <cerrno>

namespace bw {
namespace {

constexpr int kColumnKeys = 6;
// Far past what 55 keys of at most 2047 bytes and a user's own keys take.
constexpr std::size_t kMaxSettingsFileBytes = std::size_t{4} << 20;

std::int32_t TSettingsData::*const kColumnFields[kColumnKeys] = {
    &TSettingsData::Columns0, &TSettingsData::Columns1, &TSettingsData::Columns2,
    &TSettingsData::Columns3, &TSettingsData::Columns4, &TSettingsData::Columns5,
};

// How much of the title bar must lie on a screen for the window to be found.
constexpr int kTitleBarHeight = 32;
constexpr int kTitleBarReachable = 64;

// Where a window of `frame` may stand: where it is when its title bar lands on
// an available screen, else moved the least way onto the screen it overlaps
// most (the primary one when none).
QPoint OnAScreen(const QRect& frame) {
  const QScreen* best = QGuiApplication::primaryScreen();
  qint64 bestArea = -1;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect available = screen->availableGeometry();
    const QRect bar =
        QRect(frame.x(), frame.y(), frame.width(), kTitleBarHeight).intersected(available);
    if (frame.y() >= available.top() && bar.height() == kTitleBarHeight &&
        bar.width() >= std::min(frame.width(), kTitleBarReachable))
      return frame.topLeft();
    const QRect overlap = frame.intersected(available);
    const qint64 area = overlap.isEmpty() ? 0 : qint64{overlap.width()} * overlap.height();
    if (area > bestArea) {
      bestArea = area;
      best = screen;
    }
  }
  if (!best) return frame.topLeft();
  const QRect a = best->availableGeometry();
  const int x = std::clamp(frame.x(), a.left(), a.left() + std::max(0, a.width() - frame.width()));
  const int y = std::clamp(frame.y(), a.top(), a.top() + std::max(0, a.height() - frame.height()));
  return {x, y};
}

// A first start opens in the middle of the screen the desktop puts new
// windows on: the one under the pointer.
QPoint Centred(const QSize& size) {
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect a = screen->availableGeometry();
  return {a.left() + std::max(0, (a.width() - size.width()) / 2),
          a.top() + std::max(0, (a.height() - size.height()) / 2)};
}

TKeyStore& KeysOf(TMainForm& form) {
  if (!form.PasswordKeys) form.PasswordKeys = std::make_shared<TSystemKeyStore>();
  return *form.PasswordKeys;
}

}  // namespace

QString TMainForm::SettingsFilePath() const { return Files.SettingsFile; }

void TMainForm::LoadSettings() {
  // A missing or unreadable file leaves every key at its default; one that
  // exists but cannot be read is not replaced this run (its keys would go).
  TIniFile ini;
  const TFileBytes file = ReadFileBytes(SettingsFilePath(), kMaxSettingsFileBytes);
  SettingsFileKept = file.State == TFileBytes::Unreadable;
  if (file.State == TFileBytes::Read) ini.Load(file.Bytes);

  TSettingsData data;
  data.Left = x();
  data.Top = y();
  data.Width = width();
  data.Height = height();
  ReadSettings(ini, data);

  // Window bounds before the window is first shown, so it never jumps;
  // ListView1's widths.
  // A size past what the screens show (a hand-edited or stale file) would
  // cost a backing store of gigabytes, so it is held to the desktop's.
  if (const QScreen* desktop = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QSize most = desktop->availableVirtualSize();
    if (most.isValid()) {
      data.Width = std::min(data.Width, most.width());
      data.Height = std::min(data.Height, most.height());
    }
  }
  resize(data.Width, data.Height);
  const bool placed = ini.Get("Window", "Left") && ParseIniInteger(*ini.Get("Window", "Left")) &&
                      ini.Get("Window", "Top") && ParseIniInteger(*ini.Get("Window", "Top"));
  move(placed ? OnAScreen(QRect(data.Left, data.Top, width(), height())) : Centred(size()));
  CreateListModels();
  for (int c = 0; c < kColumnKeys; ++c)
    ListModels[ListIndex::Watch]->SetColumnWidth(c, data.*kColumnFields[c]);

  // Proxy and Option keys; the refresh cycle takes its start-up
  // fetches and countdowns from them when it starts.
  AppSettings = data;

  // The last search, as the user left it.
  if (Find) Find->setText(QStr(data.Title));
  if (Cate) Cate->setText(QStr(data.Cate));
  TitleAsRead = data.Title;
  CateAsRead = data.Cate;

  // Credentials. A plain password from an older file is taken as it is;
  // SaveSettings always writes the protected form.
  std::string& LoginID = SessionRecord.LoginID;
  TSecret& Password = SessionRecord.Password;
  LoginID = data.ID;
  Password.clear();
  UnopenedPass.clear();
  UnopenedPassID.clear();
  if (!data.Pass.empty()) {
    TPasswordVault vault(KeysOf(*this));
    TUnprotected pass = vault.Unprotect(data.Pass);
    if (pass.Password.empty() && !pass.WasPlain && !LoginID.empty()) {
      UnopenedPass = data.Pass;
      UnopenedPassID = LoginID;
    }
    if (pass.Password.size() <= kMaxRegistBytes) Password = std::move(pass.Password);
  }
  ShowSignedIn(LoginID);
}

TWriteResult TMainForm::SaveSettings() {
  const QString path = SettingsFilePath();
  // Start from the file as it is now, so keys this program does not know
  // stay where they are; a file that cannot be read now is not replaced.
  const TFileBytes file = ReadFileBytes(path, kMaxSettingsFileBytes);
  if (SettingsFileKept || file.State == TFileBytes::Unreadable)
    return {file.Error ? file.Error : EACCES};
  TIniFile ini;
  if (file.State == TFileBytes::Read) ini.Load(file.Bytes);

  TSettingsData data;
  static_cast<TAppSettings&>(data) = AppSettings;
  // A maximized window keeps the bounds it returns to.
  const bool restored =
      !(isMaximized() || isFullScreen() || isMinimized()) || !normalGeometry().isValid();
  const QRect normal = normalGeometry();
  data.Left = restored ? x() : normal.x();
  data.Top = restored ? y() : normal.y();
  data.Width = restored ? width() : normal.width();
  data.Height = restored ? height() : normal.height();
  // ListView1's widths as the user left them; the other lists' are not kept.
  const TListModel* watch = ListModel(ListIndex::Watch);
  const QHeaderView* header =
      ListView1 && ListView1->model() == watch ? ListView1->header() : nullptr;
  for (int c = 0; c < kColumnKeys; ++c) {
    if (header && c < header->count())
      data.*kColumnFields[c] = header->sectionSize(c);
    else if (watch && c < static_cast<int>(watch->Columns().size()))
      data.*kColumnFields[c] = watch->Columns()[static_cast<size_t>(c)].Width;
  }
  // Bytes that are not CP932 do not survive an edit's text: while the edit
  // shows what was read, what was read goes back.
  if (Find) data.Title = Find->text() == QStr(TitleAsRead) ? TitleAsRead : SjBytes(Find->text());
  if (Cate) data.Cate = Cate->text() == QStr(CateAsRead) ? CateAsRead : SjBytes(Cate->text());
  const TSessionRecord& session = SessionRecord;
  data.ID = session.LoginID;
  const bool keepUnopened =
      session.Password.empty() && !UnopenedPass.empty() && session.LoginID == UnopenedPassID;
  data.Pass =
      keepUnopened ? UnopenedPass : TPasswordVault(KeysOf(*this)).Protect(session.Password.View());
  WriteSettings(ini, data);

  if (QFile::exists(DataFolder))
    QFile::setPermissions(DataFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return WriteFileAtomically(path, ini.Save());
}

}  // namespace bw
