// The main window's life: creation, the tray, minimizing, the close question,
// the close, and the logging helpers every subsystem reports through.
#include "window/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include <cstdio>

#include "engine/desktop/MissedReservations.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "platform/CloseSignals.h"
#include "platform/Outside.h"
#include "platform/Tray.h"
#include "window/About.h"
#include "window/LogPane.h"

namespace bw {

TMainForm::TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent)
    : TMainForm(outside, programFolder, BesideProgramFolder(programFolder), parent) {}

TMainForm::TMainForm(TOutside& outside, const QString& programFolder, const TFileLocations& files,
                     QWidget* parent)
    : QMainWindow(parent),
      CorrectedWorld(outside),
      Outside(CorrectedWorld),
      ProgramFolder(programFolder),
      Files(files),
      DataFolder(files.DataFolder) {
  CreateControls();
  // A signal during start-up waits for its end (every list loaded, so none
  // is written back empty); the window then closes the normal way.
  Creating = true;
  if (TCloseSignals* closeSignals = TCloseSignals::Current()) WatchCloseSignals(*closeSignals);
  FormCreate();
  Creating = false;
  if (QuietClose) {
    // Nobody answers: what start-up had to say goes to the log and stderr.
    ShowStartUpMessages();
    CloseQuietly();
  }
  // The tick starts only now: nothing of the refresh cycle may act on a
  // half-made window. A close that came during FormCreate starts nothing.
  if (Closing) return;
  Tick.Start(StartedAt);
  // Its messages only once the tick runs, from the event loop: a box left
  // open for hours must not keep a single reservation from its second.
  QTimer::singleShot(0, this, &TMainForm::ShowStartUpMessages);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  // Minimize and hint events are handled from the start (changeEvent, event).
  Tray->Add();
  Mail.ClearMailSending();
  // The data folder is where the start-up's decision put it (under the
  // program folder, or the XDG data folder).
  DataFolder = Files.DataFolder;
  LoadSettings();
  SetupColumns();
  // Readable by the user alone; a failure is not fatal (the list files then
  // cannot be written, which shutdown reports). Beside the program it is one
  // level; in the XDG folders the Bidwarden folders above it and the
  // settings file's folder are made too.
  const auto userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  if (!Files.BesideProgram) {
    for (const QString& own : {QFileInfo(DataFolder).path(), QFileInfo(Files.SettingsFile).path()})
      if (!QDir(own).exists() && QDir().mkpath(own)) QFile::setPermissions(own, userOnly);
  }
  if (!QDir(DataFolder).exists()) QDir().mkdir(DataFolder, userOnly);
  for (int i = 0; i < ListIndex::Count; ++i) LoadListFile(i);
  // Before anything can fire: what passed while the program was not running
  // is reported, never fired; the trigger takes over from this second.
  // Every message is gathered here and shown once the tick runs.
  StartedAt = Outside.Now();
  ReportMissedReservations(*this, StartedAt);
  for (int i = 0; i < ListIndex::Count; ++i)
    if (ListFileKept[static_cast<size_t>(i)])
      ShowWarningInTurn(SjWithPath("ﾌｧｲﾙ %s は開けません", ListFilePath(i)));
  // It looks again when its turn comes: a reservation may have fired by then.
  if (Reservations.CredentialsWanted())
    StartUpMessages.push_back([this] { Reservations.StartupCredentialsPrompt(); });
  KeepAwake.Start();
  Clock.StartUp();
  // Only a transfer a test started can be running here.
  ResetTransferState();
  // The first transfer's worker waits ready, as every later one's does.
  PrepareSpareWorker();
  Refresh.StartUp(Transfers.Empty());
  if (!AppSettings.LogDisplay) {
    LogDisp->setChecked(false);
    Log->setVisible(false);
  }
}

bool TMainForm::FormCloseQuery() {
  if (QuietClose || Closing || !AnyTransferRunning()) return true;
  static const std::string question = Sj("終了しますか？");
  const auto answer =
      ShowMessage(question, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No);
  // A signal that came while the question was open has closed the window.
  return answer == QMessageBox::Yes || Closing;
}

void TMainForm::FormClose() {
  if (Closing) return;
  Closing = true;
  Tick.Timer1.stop();
  KeepAwake.Stop();
  Tray->Remove();
  // A settings file that cannot be written must not cost the lists:
  // they are written anyway, the program still ends, and one message names
  // every file left as it was.
  std::vector<std::string> unsaved;
  if (const TWriteResult written = SaveSettings(); !written) {
    unsaved.push_back(
        SettingsFileKept
            ? SjWithPath("ﾌｧｲﾙ %s は開けなかったため保存していません", SettingsFilePath())
            : WithReason(SjWithPath("%s に書き込めません", SettingsFilePath()), written.Error));
  }
  // A change's write still on its way lands first, so it cannot replace
  // the one below.
  ListWriter.Flush();
  for (std::string& line : SaveListFiles()) unsaved.push_back(std::move(line));
  ReportUnsavedFiles(unsaved);
  emit Closed();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TMainForm::CloseQuietly() {
  QuietClose = true;
  if (Closing) return;
  // Open modal boxes (the close question, a dialog) are answered "cancel" so
  // that their callers unwind once the event loop ends.
  for (int guard = 0; guard < 16; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
  if (Creating) return;  // the constructor closes once FormCreate is done
  FormClose();
  hide();
}

void TMainForm::WatchCloseSignals(TCloseSignals& closeSignals) {
  connect(&closeSignals, &TCloseSignals::Requested, this, &TMainForm::CloseQuietly,
          Qt::UniqueConnection);
  if (closeSignals.Received()) CloseQuietly();
}

void TMainForm::ReportUnsavedFiles(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) {
    AddLog(line);
    std::fprintf(stderr, "Bidwarden: %s\n", Utf8FromSjis(line).c_str());
    if (!text.empty()) text += '\n';
    text += line;
  }
  // On a quiet close nobody answers a box; the log and stderr have it.
  if (!QuietClose) ShowMessage(text, QMessageBox::Warning, QMessageBox::Ok);
}

void TMainForm::Exit1Click() { close(); }

void TMainForm::ShowClick() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void TMainForm::TrayCallback(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      // Many tray hosts send no double click: a click on the icon of a
      // hidden window restores it; otherwise it brings the window forward.
      if (isHidden() || isMinimized()) {
        ShowClick();
      } else {
        raise();
        activateWindow();
      }
      break;
    case QSystemTrayIcon::DoubleClick: ShowClick(); break;
    case QSystemTrayIcon::Context:
      // PopupMenu3 is the icon's context menu; the tray opens it at the pointer.
      if (isVisible() && !isMinimized()) {
        raise();
        activateWindow();
      }
      break;
    default: break;
  }
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // Minimized, the window lives on as the tray icon. Without a tray host
  // there is no icon to come back through, so it stays minimized instead.
  if (!Tray->HostAvailable()) return;
  QTimer::singleShot(0, this, [this] {
    if (isMinimized() && Tray->HostAvailable()) hide();
  });
}

bool TMainForm::event(QEvent* event) {
  // The hint of the control under the pointer goes to panel 0, not over the
  // whole status bar.
  if (event->type() == QEvent::StatusTip) {
    StatusPanels[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TabSheet6 && event->type() == QEvent::Show) Search.TabSheet6Show();
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::File1Click() {
  const bool signedIn = !SessionRecord.LoginID.empty() && !SessionRecord.Password.empty();
  Login->setEnabled(!signedIn);
  Logout->setEnabled(signedIn);
}

void TMainForm::LogDispClick() {
  AppSettings.LogDisplay = !AppSettings.LogDisplay;
  LogDisp->setChecked(AppSettings.LogDisplay);
  Log->setVisible(AppSettings.LogDisplay);
}

void TMainForm::About1Click() {
  TAboutBox box(this);
  Outside.RunModal(box);
}

void TMainForm::AddLog(std::string_view sjisLine) { AppendLogLine(*Log, QStr(sjisLine)); }

void TMainForm::SetStatusPanel(int panel, std::string_view sjisText) {
  if (panel < 0 || panel >= static_cast<int>(StatusPanels.size())) return;
  StatusPanels[static_cast<size_t>(panel)]->setText(QStr(sjisText));
}

QMessageBox::StandardButton TMainForm::ShowMessage(std::string_view sjisText,
                                                   QMessageBox::Icon icon,
                                                   QMessageBox::StandardButtons buttons) {
  if (QuietClose) {
    // Nobody is there to answer while the session ends: keep the message
    // where it can be read afterwards and let the close go on.
    AddLog(sjisText);
    std::fprintf(stderr, "Bidwarden: %s\n", Utf8FromSjis(sjisText).c_str());
    return QMessageBox::NoButton;
  }
  static const QString caption = QStr(Sj("確認"));
  QMessageBox box(icon, caption, QStr(sjisText), buttons, this);
  box.setTextFormat(Qt::PlainText);  // messages may quote a page or a list file
  return static_cast<QMessageBox::StandardButton>(Outside.RunModal(box));
}

void TMainForm::ShowStartUpMessages() {
  // One at a time, in order: each box lets ticks and completions run, and a
  // message they add (the clock's) waits its turn at the end. On a quiet
  // close the rest go to the log and stderr; a plain close shows no more.
  while (!StartUpMessages.empty() && (!Closing || QuietClose)) {
    const std::function<void()> show = std::move(StartUpMessages.front());
    StartUpMessages.pop_front();
    show();
  }
  StartUpMessages.clear();
  StartUpMessagesWait = false;
}

void TMainForm::ShowWarningInTurn(std::string_view sjisText) {
  if (!StartUpMessagesWait) {
    ShowMessage(sjisText, QMessageBox::Warning, QMessageBox::Ok);
    return;
  }
  StartUpMessages.push_back([this, text = std::string(sjisText)] {
    ShowMessage(text, QMessageBox::Warning, QMessageBox::Ok);
  });
}

int TMainForm::RunDialog(QDialog& dialog) {
  // Nobody answers while the session ends (a signal during start-up).
  if (QuietClose) return QDialog::Rejected;
  return Outside.RunModal(dialog);
}

void TMainForm::ShowSignedIn(std::string_view loginId) {
  static const std::string guest = Sj("Bidwarden(ゲスト)");
  setWindowTitle(QStr(loginId.empty() ? guest : "Bidwarden(" + std::string(loginId) + ")"));
}

void TMainForm::SetPagesEnabled(bool enabled) { PageControl1->setEnabled(enabled); }

void TMainForm::ShowProgress(int done, int total) {
  if (!ProgressBar1) return;
  if (total <= 0) {
    ProgressBar1->hide();
    return;
  }
  // QProgressBar repaints itself at once on a new value: with its updates
  // held, the value only schedules a paint, which the next paint of the
  // window takes along instead of a page's completion waiting for it.
  ProgressBar1->setUpdatesEnabled(false);
  ProgressBar1->setRange(0, total);
  ProgressBar1->show();
  ProgressBar1->setValue(std::clamp(done, 0, total));
  ProgressBar1->setUpdatesEnabled(true);  // update(), not repaint()
}

void TMainForm::ShowTrayPicture(TTrayPicture picture) {
  if (!Tray) return;
  switch (picture) {
    case TTrayPicture::ICON1: Tray->SetIcon(ICON1); break;
    case TTrayPicture::ICON3: Tray->SetIcon(ICON3); break;
    case TTrayPicture::ICON4: Tray->SetIcon(ICON4); break;
  }
}

QString TMainForm::DataPath(const QString& fileName) const {
  return DataFolder + QLatin1Char('/') + fileName;
}

bool TMainForm::IsBusy() const { return btnStop && btnStop->isEnabled(); }

// Calls between operations; those not built yet go to their call points.
void TMainForm::OpenInBrowser(std::string_view urlTemplate, std::string_view key) {
  Pages.OpenInBrowser(urlTemplate, key);
}
void TMainForm::SendItemMail(const ListRow& row, std::string_view message) {
  Mail.SendItemMail(row, message);
}
void TMainForm::EndRatingBatch() { Ratings.Stop(); }
void TMainForm::FireDueReservation(std::string_view clockText) {
  Reservations.FireDueReservation(clockText);
}

}  // namespace bw
