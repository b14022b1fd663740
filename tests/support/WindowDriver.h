#pragma once
// The one way tests reach the window: they start it, let the tick run, choose
// rows, press its buttons and menu items, and read what it shows (panels,
// log, title, lists, list files), as a person would. The engine behind it is
// the window's own; tests read and drive it through its public handlers.
// Widgets are found by their object names, the names the program gives them.
#include <QAction>
#include <QMainWindow>
#include <QString>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/run/Face.h"
#include "platform/FileLocations.h"

namespace bw {

class TCloseSignals;
class TMainForm;
class TOutside;
class TTray;

namespace test {

class TWindowDriver final {
public:
  // Everything beside `programFolder`, as the program's own folder layout.
  TWindowDriver(TOutside& outside, const QString& programFolder);
  TWindowDriver(TOutside& outside, const QString& programFolder, const TFileLocations& files);
  ~TWindowDriver();
  TWindowDriver(const TWindowDriver&) = delete;
  TWindowDriver& operator=(const TWindowDriver&) = delete;

  // ---- the window and the engine it shows
  QMainWindow& Window();
  TEngine& Engine();
  TAppSettings& Settings() { return Engine().Run().Settings(); }
  TSessionRecord& Session() { return Engine().Run().Session(); }
  QString DataPath(const QString& fileName) { return Engine().Run().DataPath(fileName); }
  // The window as the engine's face: what the engine shows, shown as it would.
  TFace& Face();

  // ---- time
  // Timer1 stops and no longer re-arms itself: only Tick() moves the program.
  void HoldTick();
  void Tick();
  // What start-up gathered for the person, shown now (the event loop would).
  void ShowStartUpMessages();
  // Some of them are still to come or to be answered.
  bool StartUpMessagesWaiting();

  // ---- lists
  TListModel& List(int index);
  QTreeView& View(int index);
  // Brings the list's tab to the front and selects `rows` (ascending or not).
  void SelectRows(int list, const std::vector<int>& rows);
  void SelectRow(int list, int row) { SelectRows(list, {row}); }
  void ShowTab(int list);
  // The list file's bytes as they are on disk once every pending write has
  // landed; empty when there is no file.
  std::string ListFile(int index);

  // ---- what it shows
  QString Panel(int index);  // status panel 0..3
  QString LogText();
  QString Title();
  bool LogShown();
  QWidget& ProgressBar();
  TTray& Tray();

  // ---- controls, by object name
  template <typename T>
  T& Find(const char* objectName) {
    T* found = Window().findChild<T*>(QString::fromLatin1(objectName));
    if (!found) Missing(objectName);
    return *found;
  }
  QAction& Action(const char* objectName) { return Find<QAction>(objectName); }
  // Triggers a menu item (as a click on it does); false when it is disabled.
  bool Trigger(const char* actionName);
  // Clicks a button (tool or push); false when it is disabled.
  bool Click(const char* buttonName);
  // Types into a line edit.
  void SetText(const char* editName, const QString& text);
  QString Text(const char* editName);
  // Clicks a column heading of a list.
  void ClickHeading(int list, int column);
  // Opens a menu of the menu bar (its items then say what they offer).
  void OpenMenu(const char* menuName);

  // ---- the close
  // The close as the window's close button asks it; true when it closed.
  bool Close();
  // The close on a signal: no question.
  void CloseQuietly();
  bool Closing();
  // Closes quietly on SIGTERM, SIGINT and SIGHUP, also one that came before.
  void WatchCloseSignals(TCloseSignals& closeSignals);

private:
  [[noreturn]] static void Missing(const char* objectName);
  std::unique_ptr<TMainForm> form;
};

}  // namespace test
}  // namespace bw
