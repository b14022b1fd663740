#pragma once
// The main window: owner of everything for the run and the mediator between
// the operations. It builds the window, wires menus and buttons to the
// operation objects below, and is the window they see (TOperationHost).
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

#include "engine/OperationHost.h"
#include "engine/Tick.h"
#include "engine/bidding/Bids.h"
#include "engine/bidding/QuietWindow.h"
#include "engine/bidding/Reservations.h"
#include "engine/browser/BrowserPages.h"
#include "engine/clock/ClockAdjust.h"
#include "engine/clock/CorrectedOutside.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/desktop/KeepAwake.h"
#include "engine/login/SignIn.h"
#include "engine/mail/Mail.h"
#include "engine/ratings/Ratings.h"
#include "engine/readers/ItemPage.h"
#include "engine/readers/SavedPageMemo.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/search/Search.h"
#include "engine/store/BackgroundWriter.h"
#include "engine/transfer/TransferSlots.h"
#include "engine/watch/WatchListEdit.h"
#include "ground/AppSettings.h"
#include "ground/FileBytes.h"
#include "platform/FileLocations.h"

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
class THttpThread;
class TListModel;
class TTray;
class TCloseSignals;
class TKeyStore;

class TMainForm final : public QMainWindow, public TOperationHost {
  Q_OBJECT

public:
  // Everything beside `programFolder` (the described layout).
  TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent = nullptr);
  // The files where `files` says (LocateFiles at start).
  TMainForm(TOutside& outside, const QString& programFolder, const TFileLocations& files,
            QWidget* parent = nullptr);
  ~TMainForm() override;

  // The world as the program sees it: the one given, its clock corrected
  // by the offset the clock adjustment keeps when it cannot set the PC's.
  TCorrectedOutside CorrectedWorld;
  TOutside& Outside;      // CorrectedWorld
  QString ProgramFolder;  // folder of the executable, no trailing slash
  TFileLocations Files;   // settings file, data folder, help page, category file
  QString DataFolder;     // Files.DataFolder: ProgramFolder + "/DATA" beside the program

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
  // Set when FormClose begins: from then on nothing may start (no transfer,
  // no timer, no dialog).
  bool Closing = false;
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
  // The time start-up's report of missed reservations went by; the tick's
  // trigger takes every second from it on.
  QDateTime StartedAt;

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
  void FormCreate();  // run by the constructor
  void ShowStartUpMessages();
  bool FormCloseQuery();  // true: the window may close
  void FormClose();
  void TrayCallback(QSystemTrayIcon::ActivationReason reason);
  void ShowClick();
  void Exit1Click();
  void File1Click();
  void LogDispClick();
  void About1Click();
  // The normal close without the question (signals, desktop logout).
  void CloseQuietly();
  // Closes quietly on SIGTERM, SIGINT and SIGHUP, also one that came before.
  void WatchCloseSignals(TCloseSignals& closeSignals);
  Q_SIGNAL void Closed();  // FormClose has written everything; the program may end

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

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
  void ResetTransferState();        // start-up: idle slots empty (app/MainTransfers.cpp)
  bool AnyTransferRunning() const;  // some transfer slot holds a running transfer

  // ---- the window as operations see it (operations/OperationHost.h)
  // Appends one line (CP932) to the log pane. Main thread only.
  void AddLog(std::string_view sjisLine) override;
  // Sets the text (CP932) of status panel 0..3.
  void SetStatusPanel(int panel, std::string_view sjisText) override;
  void ShowSignedIn(std::string_view loginId) override;
  // Message box with the caption "確認" run through Outside; returns the button.
  QMessageBox::StandardButton ShowMessage(std::string_view sjisText, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons) override;
  int RunDialog(QDialog& dialog) override;
  void ShowWarningInTurn(std::string_view sjisText) override;
  QWidget* DialogParent() override { return this; }
  bool SlotFree(TSlot slot) override;
  int SelectedRow(int index) const override;
  std::vector<int> SelectedRows(int index) const override;
  void SetPagesEnabled(bool enabled) override;
  void ShowProgress(int done, int total) override;
  void ShowTrayPicture(TTrayPicture picture) override;
  bool IsClosing() const override { return Closing; }
  bool IsBusy() const override;
  TAppSettings& Settings() override { return AppSettings; }
  TSessionRecord& Session() override { return SessionRecord; }
  QString DataPath(const QString& fileName) const override;
  QString HelpFile() const override { return Files.HelpFile; }
  TOutside& World() override { return Outside; }
  const std::string& ClockText() const override { return Tick.ClockText(); }
  // ==== end window ====

  // ==== settings and lists (app/Settings.cpp, app/Lists.cpp) ====
  TAppSettings AppSettings;
  TSessionRecord SessionRecord;  // LoginID, Password: read and written by the settings

  void LoadSettings();
  // Replaces the settings file; on failure (also a file kept, see
  // SettingsFileKept) the file is as it was and the result says why.
  TWriteResult SaveSettings();
  void SetupColumns();
  // Reads list `index` from its file; one that exists but cannot be read is
  // marked in ListFileKept, and shows nothing.
  void LoadListFile(int index);
  // The list in list-file form, replacing the file at `path` atomically
  // (0600); on failure the old file stays as it was. Shows nothing.
  TWriteResult WriteListFile(const QString& path, int index);
  TListModel* ListModel(int index) const override;  // nullptr outside 0..7
  QTreeView* ListViewByIndex(int index) const;      // nullptr outside 0..7
  int ActiveListIndex() const override;
  QString SettingsFilePath() const;       // Files.SettingsFile
  QString ListFilePath(int index) const;  // DataFolder + "/log<i>.csv"
  // Takes the list's bytes at once and writes them on ListWriter's thread;
  // a failure reaches the log.
  bool SaveListFile(int index) override;
  std::string ListFileBytes(int index) const;  // the list in list-file form
  void ListWriteFailed(const std::string& path, TWriteResult result);
  TBackgroundWriter ListWriter{
      [this](const std::string& path, TWriteResult r) { ListWriteFailed(path, r); }};
  // All eight in index order (DATA made first when missing); one line
  // (CP932) per list not saved, for the one message at close.
  std::vector<std::string> SaveListFiles();
  // Where the password key is kept; the system store (keyring, else a
  // user-only file) unless a test puts its own here before LoadSettings.
  std::shared_ptr<TKeyStore> PasswordKeys;
  std::array<TListModel*, 8> ListModels{};  // owned by the form, made by CreateListModels
  // Makes the eight models once, ListView1's with its design columns; the
  // settings and SetupColumns both start from it.
  void CreateListModels();
  // A list file that exists but could not be read at start-up is never
  // replaced, so its rows survive this run.
  std::array<bool, 8> ListFileKept{};
  // The same for the settings file (no regular file, too large, unreadable).
  bool SettingsFileKept = false;
  // The data folder is the user's own and closed to others (start-up makes
  // it so where it can); else no list file in it is read or written.
  bool DataFolderOwn = true;
  // Says, in one message, the log and stderr, which files could not be
  // written at close (lines in CP932); nothing when all were.
  void ReportUnsavedFiles(const std::vector<std::string>& lines);
  // Sort state of all eight lists (app/ListCommands.cpp): the last clicked
  // column + 1 (0 = none yet) and the direction. Not saved.
  int SortColumn = 0;
  bool SortDescending = false;
  // A stored Pass this run could not open (its key out of reach for now) and
  // the ID it was read with: written back unchanged while the run leaves the
  // password empty under that ID, so a keyring that answers late costs no
  // password.
  std::string UnopenedPass;
  std::string UnopenedPassID;
  // [Find] Title and Cate as the file held them, written back byte for byte
  // while the edits still show them.
  std::string TitleAsRead;
  std::string CateAsRead;
  // ==== end settings and lists ====

  // ==== transfer slots and busy state (transfer/) ====
  // One slot per purpose (TSlot): the worker of the request in flight, or
  // empty. The slot is emptied before its completion runs; a slot whose
  // transfer was taken over then names the older one still running.
  std::array<THttpThread*, kSlotCount> Slots{};
  THttpThread*& Slot(TSlot slot) { return Slots[static_cast<std::size_t>(slot)]; }
  THttpThread* Slot(TSlot slot) const { return Slots[static_cast<std::size_t>(slot)]; }
  // Every worker until its completion ran, also one whose slot was taken over.
  TTransfers Transfers;
  // The next list page read adds to its list: set by a chain before its next
  // page, cleared by the reader and by EnterBusy.
  bool AppendFlag = false;

  // A transfer whose answer file another one is writing starts when that
  // one's completion has run. Nothing starts once the window closes.
  bool StartTransfer(TSlot slot, const std::string& url, bool useCache, const QString& fileName,
                     TTransferDone done, std::string_view text) override;
  bool StartTransferFirst(TSlot slot, const std::string& url, bool useCache,
                          const QString& fileName, TTransferDone done,
                          std::string_view text) override;
  bool StartQuietTransfer(TSlot slot, const std::string& url, bool useCache,
                          const QString& fileName, TTransferDone done,
                          std::string_view text) override;
  bool StartTransferIn(TSlot slot, const std::string& url, bool useCache, const QString& fileName,
                       TTransferDone done, std::string_view text, bool first, bool yields);
  // The waiting transfers whose turn has come (not those that yield to an
  // open quiet window).
  void StartWaitingTransfers();
  void ResumeQuietWork() override;
  // Open in the seconds before a scheduled bid (QuietRules.h); a look-up,
  // as every start and completion of the work that yields to it asks.
  bool QuietWindowOpen() const override { return Quiet.Open(); }
  void PrepareSpareWorker();
  bool SlotBusy(TSlot slot) const override { return Slot(slot) != nullptr || Quiet.Holds(slot); }
  void EnterBusy() override;
  void LeaveBusy();
  void EndOfWork() override;
  // btnStopClick and AnyTransferRunning are declared with the handlers above.
  // ==== end transfer ====

  // ==== page reading (readers/ glue) ====
  // What the last item page read held (ParseItemPage resets it first).
  TItemDetail ItemDetail;
  // Reads the saved list page `fileName` of the data folder into list `mode`
  // (0-5, 7), logging as it goes, and writes the next-page link (empty when
  // none). True when the page was read as a list, also one with no items.
  // The rows a page replaces go to `replaced` when given.
  bool ParseStatusPage(const QString& fileName, int mode, std::string& nextPageLink,
                       std::vector<ListRow>* replaced = nullptr);
  // The same with the append flag set for this read alone; a value left by
  // another reader's chain (the search) is kept for it.
  bool ReadStatusPage(const QString& fileName, int mode, bool append, std::string& nextPageLink,
                      std::vector<ListRow>* replaced) override;
  // Reads the saved item page at `path` into ItemDetail; true when it gave an
  // end time (row 9).
  bool ParseItemPage(const QString& path) override;
  const TItemDetail& ItemDetailRecord() const override { return ItemDetail; }
  // Each row of the list from `fromRow` on whose saved item page gives an
  // end time takes it as sub-item 4; rows without a page keep theirs.
  void FillEndTimes(int listIndex, int fromRow) override;
  // The end times read from the watch and bidding lists' saved item pages.
  std::array<TSavedPageMemo, 2> EndTimePages;
  // ==== end page reading ====

  // ==== operations (operations/), each told to stop by btnStopClick ====
  TRefreshCycle Refresh{*this};                   // refresh cycle with the detail walk
  TTick Tick{*this, Refresh};                     // Timer1 and the one-second tick
  TSignIn SignIn{*this, Refresh};                 // login and logout
  TClockAdjust Clock{*this, CorrectedWorld};      // the clock by SNTP, or its correction
  TBidding Bidding{*this, Refresh};               // bids made now, and every bid's two requests
  TReservations Reservations{*this, Bidding};     // scheduled bids
  TDesktopNotices Notices{*this};                 // results and alerts on the desktop
  TKeepAwake KeepAwake{*this};                    // no sleep while a reservation waits
  TQuietWindow Quiet{*this, KeepAwake, Bidding};  // nothing else in the seconds before a bid
  TBrowserPages Pages{*this};                     // pages in the browser, the help page
  TMail Mail{*this};                              // mail through the service, one after another
  TWatchListEdit WatchEdit{*this, Refresh};       // watch-list add and remove
  TSearch Search{*this};                          // search and the category picker
  TRatings Ratings{*this};                        // ratings and feedback

  // Calls between operations, mediated here.
  void OpenInBrowser(std::string_view urlTemplate, std::string_view key) override;
  void SendItemMail(const ListRow& row, std::string_view message) override;
  void FireDueReservation(std::string_view clockText) override;
  bool IsMailSending() const override { return Mail.MailSending(); }
  void NotifyDesktop(TNotice kind, std::string_view title, std::string_view auctionId,
                     std::string_view detail) override {
    Notices.Show(kind, title, auctionId, detail);
  }
  void NotifyBidResult(bool success, std::uint64_t reservationKey, std::string_view auctionId,
                       std::string_view amount) override {
    Notices.BidResult(success, reservationKey, auctionId, amount);
  }
  void KeepAwakeTick(const QDateTime& now) override { KeepAwake.Tick(now); }
  void EndRatingBatch() override;
  // ==== end operations ====
};

}  // namespace bw
