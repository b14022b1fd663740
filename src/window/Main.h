#pragma once
// The main window: the face of the engine. It builds the window, shows what
// the engine reports, asks the person what the engine asks (TFace), and
// wires menus and buttons to the engine's operations.
#include <QDateTime>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QSystemTrayIcon>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/run/Face.h"
#include "ground/ListIndex.h"
#include "ground/ListTools.h"
#include "platform/FileLocations.h"
#include "window/dialogs/FormDialogs.h"

class QAction;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QVBoxLayout;
class QToolButton;
class QStatusBar;
class QTabWidget;
class QTreeView;

namespace bw {

class TOutside;
class TTray;
class TCloseSignals;
struct TSettingsData;

class TMainForm final : public QMainWindow, public TFace, private TDialogRunner {
  Q_OBJECT

public:
  // Everything beside `programFolder` (the described layout).
  TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent = nullptr);
  // The files where `files` says (LocateFiles at start).
  TMainForm(TOutside& outside, const QString& programFolder, const TFileLocations& files,
            QWidget* parent = nullptr);
  ~TMainForm() override;

  // What the window shows and drives.
  TEngine& Engine() { return engine; }
  // The close has begun (also during the constructor, on a signal).
  bool IsClosing() const { return engine.Run().IsClosing(); }
  // The normal close without the question (signals, desktop logout).
  void CloseQuietly();
  // Closes quietly on SIGTERM, SIGINT and SIGHUP, also one that came before.
  void WatchCloseSignals(TCloseSignals& closeSignals);
  // The messages start-up gathered, shown one at a time; the constructor
  // posts this to the event loop once the tick is armed.
  void ShowStartUpMessages();
  // Some of them are still to be shown or answered.
  bool StartUpMessagesWaiting() const { return StartUpMessagesWait; }
  Q_SIGNAL void Closed();  // the close has written everything; the program may end

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // ---- the face (engine/Face.h)
  void AddLog(std::string_view sjisLine) override;
  void SetStatusPanel(int panel, std::string_view sjisText) override;
  void ShowSignedIn(std::string_view loginId) override;
  void ShowProgress(int done, int total) override;
  void ShowTrayPicture(TTrayPicture picture) override;
  void ShowTrayTip(std::string_view sjisText) override;
  void ShowBusy(bool busy) override;
  void SetPagesEnabled(bool enabled) override;
  void EnableCommand(TCommand command, bool enabled) override;
  // A message box with the caption "確認", run through the outside world.
  TAnswer ShowMessage(std::string_view sjisText, TMessageIcon icon,
                      TMessageButtons buttons) override;
  void ShowWarningInTurn(std::string_view sjisText) override;
  std::optional<TBidForm> AskBid(const TBidItemView& item, const TBidForm& form) override;
  std::optional<TLoginForm> AskLogin(const TLoginForm& form) override;
  int ActiveListIndex() const override;
  int SelectedRow(int list) const override;
  std::vector<int> SelectedRows(int list) const override;
  std::string SearchWords() const override;
  std::string SearchCategory() const override;

  // ---- the dialogs' seam (window/dialogs/FormDialogs.h)
  QWidget* DialogParent() override { return this; }
  int RunDialog(QDialog& dialog) override;

  // ---- the window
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

  // Toolbar; btnStop's enabled state means "busy".
  QToolBar* ToolBar1 = nullptr;
  QToolButton* btnRefresh = nullptr;
  QToolButton* btnStop = nullptr;
  QToolButton* mnBidReserve = nullptr;
  QToolButton* btnHelp = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  QWidget* TabSheet5 = nullptr;
  QWidget* TabSheet6 = nullptr;
  QWidget* TabSheet7 = nullptr;
  QWidget* TabSheet8 = nullptr;
  // Search bar of TabSheet6 (besides Find and Cate)
  QPushButton* CateNo = nullptr;
  QPushButton* btnFind = nullptr;
  QPushButton* NextPage = nullptr;  // hidden until a result has a next page
  std::array<QLabel*, 4> StatusPanels{};
  QProgressBar* ProgressBar1 = nullptr;  // beside the panels, hidden when idle
  // Main menu
  QMenu* File1 = nullptr;
  QAction* Login = nullptr;
  QAction* Logout = nullptr;
  QAction* mnRefresh = nullptr;
  QAction* mnStop = nullptr;
  QAction* Export = nullptr;
  QAction* Exit1 = nullptr;
  QMenu* Show1 = nullptr;
  QAction* Total = nullptr;
  QAction* ListClear = nullptr;
  QAction* LogDisp = nullptr;
  QAction* NewList = nullptr;
  QMenu* S1 = nullptr;
  QAction* O1 = nullptr;
  QMenu* Lump = nullptr;
  QAction* LumpValue = nullptr;
  QAction* ClosedDelete = nullptr;
  QAction* LumpAdd = nullptr;
  QAction* LumpDelete = nullptr;
  QMenu* Help1 = nullptr;
  QAction* Contents1 = nullptr;
  QAction* About1 = nullptr;
  // Item menu of the lists but ListView7
  QMenu* PopupMenu1 = nullptr;
  QAction* Info = nullptr;
  QAction* Hist = nullptr;
  QAction* QandA = nullptr;
  QAction* CountDown = nullptr;
  QAction* UserInfo = nullptr;
  QAction* Rating = nullptr;
  QAction* BidNow = nullptr;
  QAction* BidReserve = nullptr;
  QAction* Remember = nullptr;
  QAction* ValueGet = nullptr;
  QAction* GoValue = nullptr;
  QAction* DetailNew = nullptr;
  QAction* MailTo = nullptr;
  QAction* Forget = nullptr;
  // Menu of ListView7
  QMenu* PopupMenu2 = nullptr;
  QAction* BidCancel = nullptr;
  QAction* BidChange = nullptr;
  // Tray menu
  QMenu* PopupMenu3 = nullptr;
  QAction* Show = nullptr;
  QAction* Refresh2 = nullptr;
  QAction* Exit2 = nullptr;

  TTray* Tray = nullptr;
  QIcon ICON1;  // program icon
  QIcon ICON3;  // tray blink pictures
  QIcon ICON4;
  // Closing on a signal or desktop logout: no question, and messages go to
  // the log instead of waiting for a user who is not there.
  bool QuietClose = false;
  // FormCreate is running: a close request waits for its end.
  bool Creating = false;
  // What start-up has to say (its messages, the credentials prompt), in the
  // order said: nothing of it may wait for a person before the tick runs, so
  // ShowStartUpMessages shows it from the event loop once the tick is armed.
  std::deque<std::function<void()>> StartUpMessages;
  bool StartUpMessagesWait = true;  // until the last of them is answered
  // [Find] Title and Cate as the file held them, written back byte for byte
  // while the edits still show them.
  std::string TitleAsRead;
  std::string CateAsRead;
  // Each list's sort state (ListCommands.cpp), shown on its heading. Not saved.
  std::array<TListSort, ListIndex::Count> Sorts;

  void CreateControls();  // every control, menu and component of the window, in this order:
  void CreateToolBar();
  void CreatePages();  // tabs, the eight lists, the search bar, the log pane
  void CreateSearchBar();
  void CreateListViews();
  void CreateLogPane(QVBoxLayout& column);
  void CreateStatusBar();
  void CreateMainMenu();
  void CreateItemMenus();  // the lists' pop-up menus and which widget carries which
  void CreateTray();
  void FormCreate();      // run by the constructor
  bool FormCloseQuery();  // true: the window may close
  void FormClose();
  void TrayCallback(QSystemTrayIcon::ActivationReason reason);
  void ShowClick();
  void Exit1Click();
  void File1Click();
  void LogDispClick();
  void About1Click();
  // Says, in one message, the log and stderr, which files could not be
  // written at close (lines in CP932); nothing when all were.
  void ReportUnsavedFiles(const std::vector<std::string>& lines);

  // Handlers the form defines itself.
  void btnStopClick();
  void ExportClick();
  void TotalClick();
  void ListClearClick();
  void Show1Click();
  void LumpClick();
  void O1Click();
  void PopupMenu1Popup();
  void ListView7ColumnClick(QTreeView* sender, int column);
  void PageControl1Change();
  void TabSheet6Show();
  void CateNoClick();

  // ---- the settings file's window part (Settings.cpp) and the lists' views (Lists.cpp)
  // Reads the settings file through the engine and places the window, its
  // column widths and the search bar.
  void LoadSettings();
  // The window's [Window] and [Find] keys as the person left them.
  TSettingsData WindowSettings() const;
  // The views over the engine's list models, their columns as the models say.
  void SetupColumns();
  QTreeView* ListViewByIndex(int index) const;  // nullptr outside 0..7
  TListModel* ListModel(int index) const { return engine.Lists().Model(index); }

  QString ProgramFolder;  // folder of the executable, no trailing slash
  TEngine engine;         // made before the controls, which show its lists
};

}  // namespace bw
