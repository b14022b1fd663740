/*
 * Turns page commands into calls that open something through the outside world's shell. A row
 * command finds the selected row of the active list, takes the page's key from it and goes through
 * OpenInBrowser, which builds the address; saved files and the help page go to the shell directly.
 * When the shell refuses, SayNotOpened reports it. PopupMenu1Popup reads the same selection to
 * work out which commands are available.
 */
#include "engine/browser/BrowserPages.h"

#include <QFileInfo>

#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/QtText.h"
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
  const QString program = run.Settings().DefaultBrow ? QString() : world.HtmlProgram();
  if (!world.OpenWithShell(target, program))
    SayNotOpened(SjWithPath("ブラウザで %s を開けません", target));
}

void TBrowserPages::OpenPageFile(const QString& path) {
  if (!run.World().OpenWithShell(path)) SayNotOpened(SjWithPath("%s を開けません", path));
}

void TBrowserPages::SayNotOpened(std::string_view sjisLine) {
  face.AddLog(sjisLine);
  face.SetStatusPanel(1, sjisLine);
}

void TBrowserPages::OpenRowPage(TBrowserPage page) {
  const int list = face.ActiveListIndex();
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  // A tab without a model, or a selection outside its rows, ends here without a message, so Row()
  // gets a valid index.
  if (!model || row < 0 || row >= model->RowCount()) return;
  // A row without the key, such as one whose user column is "-", opens nothing and says nothing.
  if (const auto key = BrowserPageKey(page, model->Row(row)))
    OpenInBrowser(BrowserPageTemplate(page), *key);
}

void TBrowserPages::btnHelpClick() {
  const QString help = run.HelpFile();
  // Checked first so that a missing file gets its own message, apart from that of a failed
  // opening.
  if (!QFileInfo(help).isFile())
    SayNotOpened(SjWithPath("ヘルプ %s がありません", help));
  else if (!run.World().OpenWithShell(help))
    SayNotOpened(SjWithPath("ヘルプ %s を開けません", help));
}

TItemMenuStates TBrowserPages::PopupMenu1Popup(const TItemMenuStates& previous) const {
  const int list = face.ActiveListIndex();
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  TMenuSelection selection;
  // Must be settled before UserName: the next statement dereferences model only when this is true.
  selection.Row = model && row >= 0 && row < model->RowCount();
  selection.UserName =
      selection.Row && BrowserPageKey(TBrowserPage::UserInfo, model->Row(row)).has_value();
  return ItemMenuStates(list, transfers.IsBusy(), selection, previous);
}

}  // namespace bw
