#pragma once
// What the engine asks of the person, and all it asks: messages, the
// dialogs (asked with a value, answered with a value or nothing), the
// panels, the log, the tray picture, the busy state of the commands, and
// which list and rows the person has chosen. The window implements it;
// tests implement it with a fake that answers as a person would.
//
// Everything that asks (ShowMessage and the Ask* calls) runs a modal loop:
// ticks and completions run while it is open, so callers copy any shared
// state they still need into locals first.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/BidForms.h"
#include "engine/run/TrayPicture.h"

namespace bw {

// Commands an operation disables while it runs: "評価を取得", "評価取得(&V)".
enum class TCommand { ValueGet, LumpValue };

enum class TMessageIcon { None, Warning };
enum class TMessageButtons { Ok, YesNo };
// The button pressed; None when nobody could answer (the session ends).
enum class TAnswer { None, Ok, Yes, No };

class TFace {
public:
  // ---- reporting (CP932 text)
  // One line of the log pane.
  virtual void AddLog(std::string_view sjisLine) = 0;
  // Status panel 0..3.
  virtual void SetStatusPanel(int panel, std::string_view sjisText) = 0;
  // The window title: "Bidwarden(ID)", or "Bidwarden(ゲスト)" for an empty ID.
  virtual void ShowSignedIn(std::string_view loginId) = 0;
  // How far a long run has got, "done / total"; a total of 0 or less hides it.
  virtual void ShowProgress(int done, int total) = 0;
  virtual void ShowTrayPicture(TTrayPicture picture) = 0;
  // A line under the program's name in the tray icon's tooltip (the next
  // bid); empty leaves the name alone. A face without a tray has nowhere to
  // show it.
  virtual void ShowTrayTip(std::string_view sjisText) { (void)sjisText; }
  // A command is under way: stop is offered, the commands that start
  // another are not; false gives them back.
  virtual void ShowBusy(bool busy) = 0;
  virtual void SetPagesEnabled(bool enabled) = 0;
  // A command the operation that runs it keeps disabled meanwhile.
  virtual void EnableCommand(TCommand command, bool enabled) = 0;

  // ---- asking
  // A message box with the caption "確認".
  virtual TAnswer ShowMessage(std::string_view sjisText, TMessageIcon icon,
                              TMessageButtons buttons) = 0;
  // A warning with OK alone. Start-up's wait until the tick runs, and one
  // that comes while they are still open joins them at the end; otherwise it
  // is shown at once.
  virtual void ShowWarningInTurn(std::string_view sjisText) = 0;
  // The bid dialog in `item`'s mode, showing `item` and `form`.
  virtual std::optional<TBidForm> AskBid(const TBidItemView& item, const TBidForm& form) = 0;
  // The login dialog, opened with `form`.
  virtual std::optional<TLoginForm> AskLogin(const TLoginForm& form) = 0;

  // ---- what the person has chosen
  virtual int ActiveListIndex() const = 0;                    // the tab in front
  virtual int SelectedRow(int list) const = 0;                // -1 when none
  virtual std::vector<int> SelectedRows(int list) const = 0;  // ascending
  // The search bar: the title words and the category number (CP932).
  virtual std::string SearchWords() const = 0;
  virtual std::string SearchCategory() const = 0;

protected:
  ~TFace() = default;
};

}  // namespace bw
