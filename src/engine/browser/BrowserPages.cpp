#include "engine/browser/BrowserPages.h"

#include <QFileInfo>

#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

void TBrowserPages::OpenInBrowser(std::string_view urlTemplate, std::string_view key) {
  const auto address = BrowserAddress(urlTemplate, key);
  if (!address) {
    static const std::string tooLong = Sj("アドレスが長すぎるためブラウザで開けません");
    face.AddLog(tooLong);
    return;
  }
  // The address is ASCII: every other byte of the key is percent-encoded.
  const QString target =
      QString::fromLatin1(address->data(), static_cast<qsizetype>(address->size()));
  TOutside& world = run.World();
  if (!run.Settings().DefaultBrow) {
    const QString program = world.HtmlProgram();
    if (!program.isEmpty()) {
      world.OpenWithShell(target, program);
      return;
    }
  }
  world.OpenWithShell(target);
}

void TBrowserPages::OpenRowPage(TBrowserPage page) {
  const int list = face.ActiveListIndex();
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  if (!model || row < 0 || row >= model->RowCount()) return;
  if (const auto key = BrowserPageKey(page, model->Row(row)))
    OpenInBrowser(BrowserPageTemplate(page), *key);
}

void TBrowserPages::btnHelpClick() {
  const QString help = run.HelpFile();
  if (QFileInfo(help).isFile()) run.World().OpenWithShell(help);
}

TItemMenuStates TBrowserPages::PopupMenu1Popup(const TItemMenuStates& previous) const {
  const int list = face.ActiveListIndex();
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  TMenuSelection selection;
  selection.Row = model && row >= 0 && row < model->RowCount();
  selection.UserName =
      selection.Row && BrowserPageKey(TBrowserPage::UserInfo, model->Row(row)).has_value();
  return ItemMenuStates(list, transfers.IsBusy(), selection, previous);
}

}  // namespace bw
