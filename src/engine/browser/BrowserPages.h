#pragma once
// The service's pages in the user's browser: the item menu's page commands,
// the double click of the lists, the help page, and OpenInBrowser for every
// other operation that shows a page (alerts, bid results, feedback).
#include <QString>

#include <string_view>

#include "engine/browser/BrowserRules.h"
#include "engine/browser/ItemMenuRules.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TBrowserPages final {
public:
  explicit TBrowserPages(const TServices& s)
      : run(s.run), face(s.face), lists(s.lists), transfers(s.transfers) {}
  TBrowserPages(const TBrowserPages&) = delete;
  TBrowserPages& operator=(const TBrowserPages&) = delete;

  // Template followed by key, in the program registered for HTML files, or
  // with DefaultBrow on (or none registered) in the desktop's browser. One
  // that cannot be opened says so in the log and status panel 1.
  void OpenInBrowser(std::string_view urlTemplate, std::string_view key);
  // A file of the data folder (a saved answer) through the desktop; the same.
  void OpenPageFile(const QString& path);

  // The item menu's page commands on the selected row of the tab in front.
  void InfoClick() { OpenRowPage(TBrowserPage::Info); }
  void HistClick() { OpenRowPage(TBrowserPage::Hist); }
  void QandAClick() { OpenRowPage(TBrowserPage::QandA); }
  void CountDownClick() { OpenRowPage(TBrowserPage::CountDown); }
  void UserInfoClick() { OpenRowPage(TBrowserPage::UserInfo); }
  void RatingClick() { OpenRowPage(TBrowserPage::Rating); }

  // "ヘルプ" and "目次(&C)": the help page through the desktop; one that is
  // missing or cannot be opened is said, as a browser that cannot be.
  void btnHelpClick();

  // What PopupMenu1 offers as it opens, from the states it had.
  TItemMenuStates PopupMenu1Popup(const TItemMenuStates& previous) const;

private:
  void OpenRowPage(TBrowserPage page);
  // What cannot be opened, shown where the person looks.
  void SayNotOpened(std::string_view sjisLine);

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
};

}  // namespace bw
