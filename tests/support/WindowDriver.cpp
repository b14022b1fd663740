/*
 * Turns a test's steps into calls on a real TMainForm. They reach it by two routes: straight to
 * the form and its engine, or through Find to a widget looked up by object name, where an unknown
 * name ends the process. A test that wants to control time calls HoldTick first and then Tick for
 * each step.
 */
#include "support/WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "platform/Tray.h"
#include "window/Main.h"

namespace bw::test {

TWindowDriver::TWindowDriver(TOutside& outside, const QString& programFolder)
    : form(std::make_unique<TMainForm>(outside, programFolder)) {}

TWindowDriver::TWindowDriver(TOutside& outside, const QString& programFolder,
                             const TFileLocations& files)
    : form(std::make_unique<TMainForm>(outside, programFolder, files)) {}

TWindowDriver::~TWindowDriver() = default;

QMainWindow& TWindowDriver::Window() { return *form; }
TEngine& TWindowDriver::Engine() { return form->Engine(); }
TFace& TWindowDriver::Face() { return *form; }

void TWindowDriver::HoldTick() {
  // Stopping is not enough by itself: with Rearm still set, the handler that Tick() calls could
  // start the timer again.
  Engine().Tick().Timer1.stop();
  Engine().Tick().Rearm = false;
}

void TWindowDriver::Tick() { Engine().Tick().Timer1Timer(); }

void TWindowDriver::ShowStartUpMessages() { form->ShowStartUpMessages(); }
bool TWindowDriver::StartUpMessagesWaiting() { return form->StartUpMessagesWaiting(); }

TListModel& TWindowDriver::List(int index) { return *Engine().Lists().Model(index); }

QTreeView& TWindowDriver::View(int index) {
  // Lists count from 0 but their widgets from 1: index 0 is "ListView1".
  const std::string name = "ListView" + std::to_string(index + 1);
  return Find<QTreeView>(name.c_str());
}

void TWindowDriver::ShowTab(int list) {
  auto& tabs = Find<QTabWidget>("PageControl1");
  QTreeView& view = View(list);
  // The view sits somewhere inside its page, so the page is found by ancestry.
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.widget(i)->isAncestorOf(&view)) tabs.setCurrentIndex(i);
}

void TWindowDriver::SelectRows(int list, const std::vector<int>& rows) {
  ShowTab(list);
  QTreeView& view = View(list);
  view.clearSelection();
  for (int row : rows) {
    const QModelIndex index = view.model()->index(row, 0);
    view.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Only the current row moves here; NoUpdate keeps the rows already selected. The last entry of
    // `rows` ends up current.
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
}

std::string TWindowDriver::ListFile(int index) {
  // Without the flush, the read could meet the file as it was before a pending write.
  Engine().Lists().FlushWrites();
  const TFileBytes file = ReadFileBytes(Engine().Lists().ListFilePath(index));
  return file.State == TFileBytes::Read ? file.Bytes : std::string();
}

QString TWindowDriver::Panel(int index) {
  const std::string name = "Panel" + std::to_string(index);
  return Find<QLabel>(name.c_str()).text();
}

QString TWindowDriver::LogText() { return Find<QPlainTextEdit>("Log").toPlainText(); }
QString TWindowDriver::Title() { return form->windowTitle(); }
// isHidden asks about the log's own state, so a window that is not on screen does not make the log
// count as hidden.
bool TWindowDriver::LogShown() { return !Find<QPlainTextEdit>("Log").isHidden(); }
QWidget& TWindowDriver::ProgressBar() { return Find<QProgressBar>("ProgressBar1"); }

TTray& TWindowDriver::Tray() {
  TTray* tray = form->findChild<TTray*>();
  if (!tray) Missing("TTray");
  return *tray;
}

bool TWindowDriver::Trigger(const char* actionName) {
  QAction& action = Action(actionName);
  if (!action.isEnabled()) return false;
  action.trigger();
  return true;
}

bool TWindowDriver::Click(const char* buttonName) {
  auto& button = Find<QAbstractButton>(buttonName);
  // click() on a disabled button does nothing and says nothing, so the test is told here.
  if (!button.isEnabled()) return false;
  button.click();
  return true;
}

void TWindowDriver::SetText(const char* editName, const QString& text) {
  // setText emits textChanged but not textEdited.
  Find<QLineEdit>(editName).setText(text);
}

QString TWindowDriver::Text(const char* editName) { return Find<QLineEdit>(editName).text(); }

void TWindowDriver::ClickHeading(int list, int column) {
  emit View(list).header()->sectionClicked(column);
}

// Runs the slots that prepare the menu without popping it up.
void TWindowDriver::OpenMenu(const char* menuName) { emit Find<QMenu>(menuName).aboutToShow(); }

bool TWindowDriver::Close() { return form->close(); }
void TWindowDriver::CloseQuietly() { form->CloseQuietly(); }
bool TWindowDriver::Closing() { return form->IsClosing(); }
void TWindowDriver::WatchCloseSignals(TCloseSignals& closeSignals) {
  form->WatchCloseSignals(closeSignals);
}

void TWindowDriver::Missing(const char* objectName) {
  // Find returns a reference, so there is no value to hand back for a missing widget.
  std::fprintf(stderr, "the window has no control named %s\n", objectName);
  std::abort();
}

}  // namespace bw::test
