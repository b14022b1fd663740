// The main window's life: creation, the tray, minimizing, the close question,
// the close, and the logging helpers every subsystem reports through.
#include "window/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include <cstdio>

#include "engine/bidding/MissedReservations.h"
#include "ground/QtText.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/CloseSignals.h"
#include "platform/Outside.h"
#include "platform/Tray.h"
#include "window/About.h"
#include "window/LogPane.h"
#include "window/MessageText.h"
#include "window/dialogs/CategoryBox.h"

namespace bw {

TMainForm::TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent)
    : TMainForm(outside, programFolder, BesideProgramFolder(programFolder), parent) {}

TMainForm::TMainForm(TOutside& outside, const QString& programFolder, const TFileLocations& files,
                     QWidget* parent)
    : QMainWindow(parent), ProgramFolder(programFolder), engine(outside, files, *this) {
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
  if (IsClosing()) return;
  engine.ArmTick();
  // Its messages only once the tick runs, from the event loop: a box left
  // open for hours must not keep a single reservation from its second.
  QTimer::singleShot(0, this, &TMainForm::ShowStartUpMessages);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  // Minimize and hint events are handled from the start (changeEvent, event).
  Tray->Add();
  LoadSettings();
  SetupColumns();
  // Every message is gathered here and shown once the tick runs.
  engine.Start();
  // It looks again when its turn comes: a reservation may have fired by then.
  TReservations& reservations = engine.Reservations();
  if (reservations.CredentialsWanted())
    StartUpMessages.push_back([&reservations] { reservations.StartupCredentialsPrompt(); });
  if (!engine.Run().Settings().LogDisplay) {
    LogDisp->setChecked(false);
    Log->setVisible(false);
  }
}

bool TMainForm::FormCloseQuery() {
  if (QuietClose || IsClosing() || !engine.Transfers().AnyTransferRunning()) return true;
  static const std::string question = Sj("終了しますか？");
  const TAnswer answer = ShowMessage(question, TMessageIcon::Warning, TMessageButtons::YesNo);
  // A signal that came while the question was open has closed the window.
  return answer == TAnswer::Yes || IsClosing();
}

void TMainForm::FormClose() {
  if (IsClosing()) return;
  const TSettingsData window = WindowSettings();
  // The settings and list files are written; the program still ends when
  // one cannot be, and one message names every file left as it was.
  const std::vector<std::string> unsaved = engine.Close(window);
  Tray->Remove();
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
  if (IsClosing()) return;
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
  if (!QuietClose) ShowMessage(text, TMessageIcon::Warning, TMessageButtons::Ok);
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
  if (watched == TabSheet6 && event->type() == QEvent::Show) TabSheet6Show();
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::File1Click() {
  const TSessionRecord& session = engine.Run().Session();
  const bool signedIn = !session.LoginID.empty() && !session.Password.empty();
  Login->setEnabled(!signedIn);
  Logout->setEnabled(signedIn);
}

void TMainForm::LogDispClick() {
  bool& shown = engine.Run().Settings().LogDisplay;
  shown = !shown;
  LogDisp->setChecked(shown);
  Log->setVisible(shown);
}

void TMainForm::About1Click() {
  TAboutBox box(this);
  engine.World().RunModal(box);
}

void TMainForm::AddLog(std::string_view sjisLine) { AppendLogLine(*Log, QStr(sjisLine)); }

void TMainForm::SetStatusPanel(int panel, std::string_view sjisText) {
  if (panel < 0 || panel >= static_cast<int>(StatusPanels.size())) return;
  // Panel 0 shows the hint of the menu item under the pointer while a menu
  // is open; the countdown comes back with the next tick after it.
  if (panel == 0 && QApplication::activePopupWidget()) return;
  StatusPanels[static_cast<size_t>(panel)]->setText(QStr(sjisText));
}

TAnswer TMainForm::ShowMessage(std::string_view sjisText, TMessageIcon icon,
                               TMessageButtons buttons) {
  if (QuietClose) {
    // Nobody is there to answer while the session ends: keep the message
    // where it can be read afterwards and let the close go on.
    AddLog(sjisText);
    std::fprintf(stderr, "Bidwarden: %s\n", Utf8FromSjis(sjisText).c_str());
    return TAnswer::None;
  }
  static const QString caption = QStr(Sj("確認"));
  const QMessageBox::Icon shown =
      icon == TMessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon;
  const QMessageBox::StandardButtons offered =
      buttons == TMessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
  QMessageBox box(shown, caption, QStr(sjisText), offered, this);
  box.setTextFormat(Qt::PlainText);  // messages may quote a page or a list file
  WrapMessageText(box);
  switch (engine.World().RunModal(box)) {
    case QMessageBox::Ok: return TAnswer::Ok;
    case QMessageBox::Yes: return TAnswer::Yes;
    case QMessageBox::No: return TAnswer::No;
    default: return TAnswer::None;
  }
}

void TMainForm::ShowStartUpMessages() {
  // One at a time, in order: each box lets ticks and completions run, and a
  // message they add (the clock's) waits its turn at the end. On a quiet
  // close the rest go to the log and stderr; a plain close shows no more.
  while (!StartUpMessages.empty() && (!IsClosing() || QuietClose)) {
    const std::function<void()> show = std::move(StartUpMessages.front());
    StartUpMessages.pop_front();
    show();
  }
  StartUpMessages.clear();
  StartUpMessagesWait = false;
}

void TMainForm::ShowWarningInTurn(std::string_view sjisText) {
  if (!StartUpMessagesWait) {
    ShowMessage(sjisText, TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  StartUpMessages.push_back([this, text = std::string(sjisText)] {
    ShowMessage(text, TMessageIcon::Warning, TMessageButtons::Ok);
  });
}

int TMainForm::RunDialog(QDialog& dialog) {
  // Nobody answers while the session ends (a signal during start-up).
  if (QuietClose) return QDialog::Rejected;
  return engine.World().RunModal(dialog);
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

void TMainForm::ShowTrayTip(std::string_view sjisText) {
  if (!Tray) return;
  const QString name = QStringLiteral("Bidwarden");
  Tray->SetTip(sjisText.empty() ? name : name + QLatin1Char('\n') + QStr(sjisText));
}

std::optional<TBidForm> TMainForm::AskBid(const TBidItemView& item, const TBidForm& form) {
  return bw::AskBid(*this, item, form);
}

std::optional<TLoginForm> TMainForm::AskLogin(const TLoginForm& form) {
  return bw::AskLogin(*this, form);
}

}  // namespace bw

namespace bw {
namespace {
template <typename T>
void Enable(T* control, bool on) {
  if (control) control->setEnabled(on);
}
}  // namespace

void TMainForm::ShowBusy(bool busy) {
  Enable(btnStop, busy);
  Enable(mnStop, busy);
  Enable(btnRefresh, !busy);
  Enable(mnRefresh, !busy);
  Enable(NewList, !busy);
  Enable(btnFind, !busy);
  Enable(DetailNew, !busy);
  Enable(Forget, !busy);
  // Remember is only taken away: the item menu enables it on the search tab.
  if (busy) Enable(Remember, false);
}

void TMainForm::EnableCommand(TCommand command, bool enabled) {
  switch (command) {
    case TCommand::ValueGet: Enable(ValueGet, enabled); break;
    case TCommand::LumpValue: Enable(LumpValue, enabled); break;
  }
}

void TMainForm::btnStopClick() {
  static const std::string question = Sj("中止しますか？");
  if (ShowMessage(question, TMessageIcon::Warning, TMessageButtons::YesNo) != TAnswer::Yes) return;
  Enable(btnStop, false);
  engine.StopAll();
}

std::string TMainForm::SearchWords() const { return Find ? SjBytes(Find->text()) : std::string(); }

std::string TMainForm::SearchCategory() const {
  return Cate ? SjBytes(Cate->text()) : std::string();
}

void TMainForm::TabSheet6Show() {
  if (Find) Find->setFocus();
}

void TMainForm::CateNoClick() {
  if (!Cate || IsClosing()) return;
  {
    TCateBox box(engine.Run().Files().CateFile, *Cate, this);
    RunDialog(box);
  }
  if (CateNo) CateNo->setDefault(false);
  if (Find) Find->setFocus();
}

}  // namespace bw
