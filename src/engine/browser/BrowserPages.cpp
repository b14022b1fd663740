#include "engine/browser/BrowserPages.h"

#include <QFileInfo>

#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

void TBrowserPages::OpenInBrowser(std::string_view urlTemplate, std::string_view key) {
  const auto address = BrowserAddress(urlTemplate, key);
  if (!address) {
    static const std::string tooLong = Sj("アドレスが長すぎるためブラウザで開けません");
    host.AddLog(tooLong);
    return;
  }
  // The address is ASCII: every other byte of the key is percent-encoded.
  const QString target =
      QString::fromLatin1(address->data(), static_cast<qsizetype>(address->size()));
  TOutside& world = host.World();
  if (!host.Settings().DefaultBrow) {
    const QString program = world.HtmlProgram();
    if (!program.isEmpty()) {
      world.OpenWithShell(target, program);
      return;
    }
  }
  world.OpenWithShell(target);
}

void TBrowserPages::OpenRowPage(TBrowserPage page) {
  const int list = host.ActiveListIndex();
  const TListModel* model = host.ListModel(list);
  const int row = host.SelectedRow(list);
  if (!model || row < 0 || row >= model->RowCount()) return;
  if (const auto key = BrowserPageKey(page, model->Row(row)))
    OpenInBrowser(BrowserPageTemplate(page), *key);
}

void TBrowserPages::btnHelpClick() {
  const QString help = host.HelpFile();
  if (QFileInfo(help).isFile()) host.World().OpenWithShell(help);
}

TItemMenuStates TBrowserPages::PopupMenu1Popup(const TItemMenuStates& previous) const {
  const int list = host.ActiveListIndex();
  const TListModel* model = host.ListModel(list);
  const int row = host.SelectedRow(list);
  TMenuSelection selection;
  selection.Row = model && row >= 0 && row < model->RowCount();
  selection.UserName =
      selection.Row && BrowserPageKey(TBrowserPage::UserInfo, model->Row(row)).has_value();
  return ItemMenuStates(list, host.IsBusy(), selection, previous);
}

}  // namespace bw
