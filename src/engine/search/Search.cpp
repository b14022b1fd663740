// Search. The link a result page gives is only the
// sign that a next page exists: the next address is built from the current
// search words, category and page number.
#include "engine/search/Search.h"

#include <optional>

#include "engine/readers/PageReader.h"
#include "engine/refresh/ChainRules.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListIndex.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

const QString kFindFile = QStringLiteral("find.html");

}  // namespace

TSearch::TSearch(const TServices& s)
    : run(s.run), face(s.face), transfers(s.transfers), pages(s.pages) {}

std::string TSearch::Words() const { return face.SearchWords(); }
std::string TSearch::Category() const { return face.SearchCategory(); }

bool TSearch::RequestPage(const std::string& url) {
  static const std::string searching = Sj("を検索中");
  // The status panel keeps the first page's text for the later pages.
  const std::string text = state.FindPage == 1 ? Words() + searching : std::string();
  if (!transfers.StartQuietTransfer(
          TSlot::FindThread, url, false, kFindFile,
          [this](const TTransferOutcome& o) { FindDone(o); }, text))
    return false;
  ++state.Requests;
  state.Running = true;
  return true;
}

void TSearch::btnFindClick() {
  // Enter in the boxes reaches here too: never while a search or anything
  // else keeps the commands busy.
  if (run.IsClosing() || transfers.SlotBusy(TSlot::FindThread) || transfers.IsBusy()) return;
  const std::optional<std::string> url = FirstSearchUrl(Words(), Category());
  if (!url) {
    static const std::string tooLong = Sj("検索条件が長すぎます");
    face.SetStatusPanel(1, tooLong);
    face.AddLog(tooLong);
    return;
  }
  transfers.EnterBusy();
  state.FindPage = 1;
  state.Requests = 0;
  state.Stopped = false;
  if (!RequestPage(*url)) transfers.EndOfWork();
}

void TSearch::FindDone(const TTransferOutcome& outcome) {
  state.Running = false;
  std::string next;
  pages.ReadStatusPage(kFindFile, ListIndex::Search, state.FindPage > 1, next, nullptr);
  // The link is never asked for, so only the page limit applies.
  if (!next.empty() && outcome.Saved() && !state.Stopped) {
    if (const std::string end = ChainEndText(next, state.FindPage, false); !end.empty()) {
      face.AddLog(end);
      next.clear();
    }
  }
  // A page that did not arrive whole ends the search, as does stop: what
  // arrived is shown, nothing more is asked for.
  if (next.empty() || !outcome.Saved() || state.Stopped || run.IsClosing()) {
    face.ShowProgress(0, 0);
    transfers.EndOfWork();
    return;
  }
  // Pages read of those known so far: this one, and the one it links to.
  face.ShowProgress(state.FindPage, state.FindPage + 1);
  ++state.FindPage;
  const std::optional<std::string> url = LaterSearchUrl(Words(), Category(), state.FindPage);
  if (!url) {
    static const std::string tooLong = Sj("検索条件が長すぎます");
    face.AddLog(tooLong);
    face.ShowProgress(0, 0);
    transfers.EndOfWork();
    return;
  }
  if (!RequestPage(*url)) transfers.EndOfWork();
}

void TSearch::Stop() { state.Stopped = true; }

void TSearch::NextPageClick() {}

}  // namespace bw
