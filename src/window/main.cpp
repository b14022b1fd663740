// Program entry: one copy per user, then the main window and its event loop.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSessionManager>

#include <cstdio>
#include <exception>
#include <string>

#include "engine/transfer/TlsTrust.h"
#include "platform/CloseSignals.h"
#include "platform/FileLocations.h"
#include "platform/SingleInstance.h"
#include "platform/SystemOutside.h"
#include "platform/Undumpable.h"
#include "window/CommandLine.h"
#include "window/Main.h"
#include "window/QtJapanese.h"

namespace {

void ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Bidwarden"), text, QMessageBox::Ok);
  box.exec();
}

QString ExceptionText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

}  // namespace

namespace bw {

// The exit status when the command line ends the run (help, a mistake, an
// authority that cannot be trusted); -1 when the program is to run.
int TakeCommandLine(int argc, char** argv) {
  const TCommandLine line = ReadCommandLine(argc, argv);
  if (line.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  std::string error = line.error;
  if (error.empty() && !line.caFile.empty()) TrustAuthorityFile(line.caFile, &error);
  if (error.empty()) return -1;
  std::fprintf(stderr, "Bidwarden: %s\n%s", error.c_str(), UsageText());
  return 2;
}

}  // namespace bw

namespace {

// An error that leaves a handler is shown, and the program goes on, as the
// window's event handlers expect of their framework.
class TApplication final : public QApplication {
public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      ShowError(ExceptionText(e));
    } catch (...) {
      ShowError(QStringLiteral("unknown error"));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Before anything holds the password: a crash dumps no core.
  bw::MakeProcessUndumpable();
  // First of all: a close signal from now on waits for the window's normal
  // close instead of ending the process before anything can be written.
  bw::TCloseSignals::HoldEarly();
  // Help and the trust of the run are settled before anything else starts.
  if (const int status = bw::TakeCommandLine(argc, argv); status >= 0) return status;
  // Before any window, and before the display is even opened: a second copy
  // ends at once and shows nothing.
  bw::TSingleInstance instance;
  switch (instance.Acquire()) {
    case bw::TSingleInstance::TResult::Acquired: break;
    case bw::TSingleInstance::TResult::AlreadyRunning: return 1;
    case bw::TSingleInstance::TResult::Failed:
      std::fprintf(stderr, "Bidwarden: cannot take the single-instance lock: %s\n",
                   instance.Error().toLocal8Bit().constData());
      return 1;
  }

  TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Bidwarden"));
  QApplication::setDesktopFileName(QStringLiteral("Bidwarden"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/icon1.svg")));
  // The window hides itself in the tray; only its own close ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  bw::InstallQtJapanese(&app);

  try {
    bw::TCloseSignals closeSignals;
    bw::TSystemOutside outside;
    const QString programFolder = QCoreApplication::applicationDirPath();
    bw::TMainForm form(outside, programFolder, bw::LocateFiles(programFolder));
    QObject::connect(&form, &bw::TMainForm::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.CloseQuietly(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, &bw::TMainForm::CloseQuietly);
    form.WatchCloseSignals(closeSignals);
    // Closed during start-up (a signal): everything is written, and the
    // Closed signal came before anyone listened.
    if (form.IsClosing()) return 0;
    form.show();
    QApplication::exec();
  } catch (const std::exception& e) {
    ShowError(ExceptionText(e));
    return 1;
  }
  return 0;
}
