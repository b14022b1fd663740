#pragma once
// The window as an operation sees it. Each operation object (refresh cycle,
// login, and the ones that follow) is given this and nothing of Main.h: what
// it may report, ask, read and start is all here. TMainForm implements it.
#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/desktop/DesktopNotices.h"
#include "engine/readers/ItemPage.h"
#include "engine/refresh/RefreshRules.h"
#include "ground/AppSettings.h"
#include "ground/ListIndex.h"
#include "ground/Secret.h"

class QDateTime;
class QDialog;
class QWidget;

namespace bw {

class TOutside;
class TListModel;
struct ListRow;

// The seven transfer slots, one per purpose; a slot holds one transfer.
// Listed here once, in the order the stop command ends them.
enum class TSlot {
  ListThread,
  BidThread,
  LoginThread,
  MailThread,
  FindThread,
  ValueThread,
  WatchThread
};
inline constexpr TSlot kAllSlots[] = {TSlot::ListThread, TSlot::BidThread,  TSlot::LoginThread,
                                      TSlot::MailThread, TSlot::FindThread, TSlot::ValueThread,
                                      TSlot::WatchThread};
inline constexpr int kSlotCount = static_cast<int>(std::size(kAllSlots));

// How a transfer ended, handed to its completion. The answer file holds what
// arrived in every case; only Saved promises a whole answer.
struct TTransferOutcome {
  enum class TKind {
    Saved,        // the whole answer is in the file (or the saved copy was kept)
    StatusError,  // the server answered with another status; the file is untouched
    Failed,       // no answer, or one cut short; ErrorText says why
    Stopped,      // the stop command ended it; what arrived is in the file
  };
  TKind Kind = TKind::Saved;
  std::uint32_t StatusCode = 0;  // the last status seen, 0 when none
  std::string ErrorText;         // CP932, as the log shows it

  bool Saved() const { return Kind == TKind::Saved; }
  bool Stopped() const { return Kind == TKind::Stopped; }
};
using TTransferDone = std::function<void(const TTransferOutcome&)>;

// The session record: who is signed in, and the bid in flight.
struct TSessionRecord {
  std::string LoginID;  // at most 63 bytes
  TSecret Password;     // at most 63 bytes; never logged
  std::string BidItemID;
  std::string BidAmount;
};

class TOperationHost {
public:
  // ---- reporting: the log pane and the status panels (CP932 text)
  virtual void AddLog(std::string_view sjisLine) = 0;
  virtual void SetStatusPanel(int panel, std::string_view sjisText) = 0;
  // The window title: "Bidwarden(ID)", or "Bidwarden(ゲスト)" for an empty ID.
  virtual void ShowSignedIn(std::string_view loginId) = 0;

  // ---- asking the user, through the outside world. Both run a modal loop:
  // timer ticks and completions run inside them, so callers copy any shared
  // state they still need into locals first.
  virtual QMessageBox::StandardButton ShowMessage(std::string_view sjisText, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButtons buttons) = 0;
  // Runs a dialog the caller made (parented to DialogParent()); returns exec()'s code.
  virtual int RunDialog(QDialog& dialog) = 0;
  // A warning with OK alone. Start-up's wait until the tick runs, and one
  // that comes while they are still open joins them at the end; otherwise it
  // is shown at once, as ShowMessage.
  virtual void ShowWarningInTurn(std::string_view sjisText) = 0;
  virtual QWidget* DialogParent() = 0;
  // Shows "既に実行中です" and returns false when `slot` holds a transfer.
  virtual bool SlotFree(TSlot slot) = 0;

  // ---- the lists (ListIndex.h) and the tab in front
  virtual TListModel* ListModel(int index) const = 0;  // nullptr outside 0..7
  virtual int ActiveListIndex() const = 0;
  virtual int SelectedRow(int index) const = 0;                // -1 when none
  virtual std::vector<int> SelectedRows(int index) const = 0;  // ascending
  // Writes list `index` to its list file now (atomically, readable by the
  // user alone), as a change that must survive a crash needs. A failure is
  // logged with its reason; false then.
  virtual bool SaveListFile(int index) = 0;
  virtual void SetPagesEnabled(bool enabled) = 0;
  // How far a long run has got (a detail walk, a chain of list pages, a
  // search through its pages, a rating batch), as "done / total" in a bar
  // beside the status panels; a total of 0 or less hides it. The bar also
  // hides itself when the commands return to idle.
  virtual void ShowProgress(int done, int total) = 0;
  virtual void ShowTrayPicture(TTrayPicture picture) = 0;

  // ---- transfers and the busy state
  // Starts `url` into `fileName` of the data folder in `slot`; `done` runs on
  // the main thread with the outcome, whatever happened. `text` (CP932) goes
  // to status panel 1 and the log. False when nothing started (the window
  // closes).
  virtual bool StartTransfer(TSlot slot, const std::string& url, bool useCache,
                             const QString& fileName, TTransferDone done,
                             std::string_view text) = 0;
  // The same, ahead of the slot's other work: it waits for the transfer in
  // the slot (if any) and runs before anything started into the slot after
  // it, never beside another (a bid dialog's item page during a list chain).
  virtual bool StartTransferFirst(TSlot slot, const std::string& url, bool useCache,
                                  const QString& fileName, TTransferDone done,
                                  std::string_view text) = 0;
  // The same for work that yields to the quiet window before a scheduled
  // bid (list pages, detail steps, ratings, search pages): while the window
  // is open the request waits to go out, and a completion that arrives waits
  // to run, until it has ended; then they go on in order.
  virtual bool StartQuietTransfer(TSlot slot, const std::string& url, bool useCache,
                                  const QString& fileName, TTransferDone done,
                                  std::string_view text) = 0;
  // The quiet window is open (QuietRules.h): no refresh starts.
  virtual bool QuietWindowOpen() const = 0;
  // Once it has ended, what it held goes on; each tick asks.
  virtual void ResumeQuietWork() = 0;
  // A slot holds a transfer, or a completion the quiet window holds.
  virtual bool SlotBusy(TSlot slot) const = 0;
  virtual void EnterBusy() = 0;
  virtual void EndOfWork() = 0;
  // Set when the window has begun to close: start nothing more.
  virtual bool IsClosing() const = 0;
  // The stop button is enabled: a command is under way.
  virtual bool IsBusy() const = 0;

  // ---- settings, the session record, files, the outside world
  virtual TAppSettings& Settings() = 0;
  virtual TSessionRecord& Session() = 0;
  virtual QString DataPath(const QString& fileName) const = 0;  // file of the data folder
  virtual QString HelpFile() const = 0;                         // the help page, index.html
  virtual TOutside& World() = 0;

  // ---- page reading (readers/ glue): into the lists, the log, the caption
  // Reads the saved list page `fileName` into list `mode` (0-5, 7); `append`
  // adds to the rows already there. Writes the next-page link (empty when
  // none); true when the page was read as a list. The rows a page replaces
  // go to `replaced` (may be null) instead of being freed.
  virtual bool ReadStatusPage(const QString& fileName, int mode, bool append,
                              std::string& nextPageLink, std::vector<ListRow>* replaced) = 0;
  // Reads the saved item page at `path` into the item detail record; true
  // when it gave an end time.
  virtual bool ParseItemPage(const QString& path) = 0;
  virtual const TItemDetail& ItemDetailRecord() const = 0;
  // Rows from `fromRow` on of the watch or bidding list take the end times
  // of their saved item pages; a page is read again only once it changed.
  virtual void FillEndTimes(int listIndex, int fromRow) = 0;

  // ---- other operations, as the form mediates them
  virtual void OpenInBrowser(std::string_view urlTemplate, std::string_view key) = 0;
  virtual void SendItemMail(const ListRow& row, std::string_view message) = 0;  // percent-encoded
  virtual void FireDueReservation(std::string_view clockText) = 0;
  virtual bool IsMailSending() const = 0;  // a mail is in flight: the tray blinks
  // A result or an alert on the desktop too (texts CP932; detail may be empty).
  virtual void NotifyDesktop(TNotice kind, std::string_view title, std::string_view auctionId,
                             std::string_view detail) = 0;
  virtual void NotifyBidResult(bool success, std::uint64_t reservationKey,
                               std::string_view auctionId, std::string_view amount) = 0;
  // The last step of every tick: the sleep lock lets go once its time has passed.
  virtual void KeepAwakeTick(const QDateTime& now) = 0;
  // A batch rating fetch in progress goes on to no further row.
  virtual void EndRatingBatch() = 0;
  // The clock text of the last tick, as status panel 3 shows it.
  virtual const std::string& ClockText() const = 0;

protected:
  ~TOperationHost() = default;
};

}  // namespace bw
