#pragma once
// The main window: owner of everything for the run and the mediator between
// subsystems. Each subsystem keeps its state in a struct of its own header,
// held here, and defines its handlers in its own .cpp.
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/AppSettings.h"
#include "operations/RefreshState.h"

class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QTreeView;

namespace bw {

class TOutside;
class TListModel;
class TKeyStore;

class TMainForm final : public QMainWindow {
  Q_OBJECT

public:
  TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent = nullptr);
  ~TMainForm() override;

  TOutside& Outside;
  QString ProgramFolder;  // folder of the executable, no trailing slash
  QString DataFolder;     // ProgramFolder + "/DATA"

  // ==== window, menus, tray, log (app/Main.cpp) ====
  QTabWidget* PageControl1 = nullptr;
  QTreeView* ListView1 = nullptr;
  QTreeView* ListView2 = nullptr;
  QTreeView* ListView3 = nullptr;
  QTreeView* ListView4 = nullptr;
  QTreeView* ListView5 = nullptr;
  QTreeView* ListView6 = nullptr;
  QTreeView* ListView7 = nullptr;
  QTreeView* ListView8 = nullptr;
  QLineEdit* Find = nullptr;  // search title edit
  QLineEdit* Cate = nullptr;  // search category edit
  QPlainTextEdit* Log = nullptr;
  QStatusBar* StatusBar1 = nullptr;

  // Appends one line (CP932) to the log pane. Main thread only.
  void AddLog(std::string_view sjisLine);
  // Sets the text (CP932) of status panel 0..3.
  void SetStatusPanel(int panel, std::string_view sjisText);
  // Message box with the caption "確認" run through Outside; returns the button.
  QMessageBox::StandardButton ShowMessage(std::string_view sjisText, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons);
  // ==== end window ====

  // ==== settings and lists (app/Settings.cpp, app/Lists.cpp) ====
  TAppSettings AppSettings;
  std::string LoginID;   // session record, at most 63 bytes
  std::string Password;  // session record, at most 63 bytes; never logged

  void LoadSettings();
  bool SaveSettings();  // false when the file could not be written (message shown)
  void SetupColumns();
  void LoadListFile(int index);
  bool WriteListFile(const QString& path, int index);  // false: message shown
  TListModel* ListModel(int index) const;              // nullptr outside 0..7
  QTreeView* ListViewByIndex(int index) const;         // nullptr outside 0..7
  int ActiveListIndex() const;
  QString SettingsFilePath() const;      // ProgramFolder + "/Bidwarden.ini"
  QString ListFilePath(int index) const;  // DataFolder + "/log<i>.csv"
  bool SaveListFiles();  // all eight in index order; false when any failed (each shown)
  // Where the password key is kept; the system store (keyring, else a
  // user-only file) unless a test puts its own here before LoadSettings.
  std::shared_ptr<TKeyStore> PasswordKeys;
  std::array<TListModel*, 8> ListModels{};  // owned by the form, made by SetupColumns
  // A list file that exists but could not be read at start-up is never
  // replaced, so its rows survive this run.
  std::array<bool, 8> ListFileKept{};
  // ==== end settings and lists ====

  // ==== transfer slots and busy state (transfer/) ====
  // ==== end transfer ====

  // ==== page reading (readers/ glue) ====
  // ==== end page reading ====

  // ==== operations (operations/) ====
  TRefreshState Refresh;
  // ==== end operations ====
};

}  // namespace bw
