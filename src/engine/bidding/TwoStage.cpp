// Early previews: started by the tick, read into memory, their files removed.
#include "engine/bidding/TwoStage.h"

#include <QFile>

#include "engine/bidding/ReservationRules.h"
#include "engine/readers/OperationPages.h"
#include "engine/readers/SavedPage.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

using C = TReservationColumn;

// One file per row: previews of rows due in the same second go side by side.
QString PreviewFile(std::uint64_t rowKey) { return QStringLiteral("bid_pre_%1.html").arg(rowKey); }

}  // namespace

TEarlyPreviews::TEarlyPreviews(TRun& run, TFace& face, TListStore& lists,
                               TTransferService& transfers)
    : run(run), face(face), lists(lists), transfers(transfers) {}

void TEarlyPreviews::StartDue(std::string_view clockText) {
  const std::int64_t lead = run.Settings().PreviewLead;
  TListModel* model = lists.Model(ListIndex::Reservations);
  if (lead <= 0 || !model || run.IsClosing()) return;
  const std::int64_t now = CivilSecondsOf(run.World().Now());
  const std::optional<std::int64_t> second = NearestClockSeconds(clockText, now);
  // A late tick fires those bids itself, in one stage.
  if (!second || *second + lead <= now) return;
  static const std::string waiting = Sj("入札待ち");
  const std::vector<int> due =
      DueReservationRows(model->Rows(), {ClockTextOfSeconds(*second + lead)}, waiting);
  const TSessionRecord& session = run.Session();
  for (int row : due) {
    const ListRow& r = model->Row(row);
    if (tokens.Has(r.Key)) continue;
    const TBidOrder order = MakeBidOrder(SubItemOf(r, C::kAuctionId), SubItemOf(r, C::kAmount),
                                         QuantityOf(SubItemOf(r, C::kQuantity)), r.Key);
    const QString file = PreviewFile(r.Key);
    QFile::remove(run.DataPath(file));
    tokens.Started(order, CivilMillisecondsOf(run.World().Now()));
    static const std::string text = Sj("入札確認を事前に取得中");
    const std::uint64_t key = r.Key;
    if (!transfers.StartTransfer(
            TSlot::BidThread,
            BidPreviewUrl(order.AuctionId, session.LoginID, order.Quantity, order.Amount,
                          session.Password.View()),
            false, file, [this, key](const TTransferOutcome& o) { PreviewDone(key, o); }, text))
      tokens.Forget(key);
  }
}

void TEarlyPreviews::PreviewDone(std::uint64_t rowKey, const TTransferOutcome& outcome) {
  const QString path = run.DataPath(PreviewFile(rowKey));
  const TSavedPage page = ReadSavedPage(path);
  // The token lives in memory only.
  QFile::remove(path);
  std::optional<std::string> token;
  if (!outcome.Stopped() && page.state == TSavedPage::Read) token = ReadBidPreviewToken(page.text);
  // Nobody waits for an answer after its bid's second: that bid went in one stage.
  if (!tokens.Answered(rowKey, token) || token) return;
  static const std::string failed = Sj("入札確認を事前に取得できませんでした。入札時に取得します");
  face.AddLog(failed);
}

}  // namespace bw
