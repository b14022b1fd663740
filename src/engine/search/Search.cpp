// Search and the category picker. The link a result page gives is only the
// sign that a next page exists: the next address is built from the current
// search words, category and page number.
#include "engine/search/Search.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "engine/refresh/ChainRules.h"
#include "engine/transfer/Endpoints.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/dialogs/CategoryBox.h"

namespace bw {
namespace {

const QString kFindFile = QStringLiteral("find.html");

}  // namespace

TSearch::TSearch(TOperationHost& host) : host(host) {}

void TSearch::Attach(const TSearchBar& controls) { bar = controls; }

std::string TSearch::Words() const { return bar.Find ? SjBytes(bar.Find->text()) : std::string(); }
std::string TSearch::Category() const {
  return bar.Cate ? SjBytes(bar.Cate->text()) : std::string();
}

bool TSearch::RequestPage(const std::string& url) {
  static const std::string searching = Sj("を検索中");
  // The status panel keeps the first page's text for the later pages.
  const std::string text = state.FindPage == 1 ? Words() + searching : std::string();
  if (!host.StartQuietTransfer(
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
  if (host.IsClosing() || host.SlotBusy(TSlot::FindThread) ||
      (bar.btnFind && !bar.btnFind->isEnabled()))
    return;
  const std::optional<std::string> url = FirstSearchUrl(Words(), Category());
  if (!url) {
    static const std::string tooLong = Sj("検索条件が長すぎます");
    host.SetStatusPanel(1, tooLong);
    host.AddLog(tooLong);
    return;
  }
  host.EnterBusy();
  if (bar.NextPage) bar.NextPage->setEnabled(false);
  state.FindPage = 1;
  state.Requests = 0;
  state.Stopped = false;
  if (!RequestPage(*url)) host.EndOfWork();
}

void TSearch::FindDone(const TTransferOutcome& outcome) {
  state.Running = false;
  std::string next;
  host.ReadStatusPage(kFindFile, ListIndex::Search, state.FindPage > 1, next, nullptr);
  // The link is never asked for, so only the page limit applies.
  if (!next.empty() && outcome.Saved() && !state.Stopped) {
    if (const std::string end = ChainEndText(next, state.FindPage, false); !end.empty()) {
      host.AddLog(end);
      next.clear();
    }
  }
  // A page that did not arrive whole ends the search, as does stop: what
  // arrived is shown, nothing more is asked for.
  if (next.empty() || !outcome.Saved() || state.Stopped || host.IsClosing()) {
    host.ShowProgress(0, 0);
    host.EndOfWork();
    return;
  }
  // Pages read of those known so far: this one, and the one it links to.
  host.ShowProgress(state.FindPage, state.FindPage + 1);
  ++state.FindPage;
  const std::optional<std::string> url = LaterSearchUrl(Words(), Category(), state.FindPage);
  if (!url) {
    static const std::string tooLong = Sj("検索条件が長すぎます");
    host.AddLog(tooLong);
    host.ShowProgress(0, 0);
    host.EndOfWork();
    return;
  }
  if (!RequestPage(*url)) host.EndOfWork();
}

void TSearch::Stop() { state.Stopped = true; }

void TSearch::NextPageClick() {}

void TSearch::TabSheet6Show() {
  if (bar.Find) bar.Find->setFocus();
}

void TSearch::CateNoClick() {
  if (!bar.Cate || host.IsClosing()) return;
  {
    TCateBox box(bar.CateFile, *bar.Cate, host.DialogParent());
    host.RunDialog(box);
  }
  if (bar.CateNo) bar.CateNo->setDefault(false);
  if (bar.Find) bar.Find->setFocus();
}

}  // namespace bw
