#pragma once
// The bid and login dialogs as the window asks them: each is made for one
// use, filled from a value, run through the window's modal seam (ticks and
// completions run while it is open) and answers with a value, or nothing
// when cancelled.
#include <optional>

#include "engine/run/BidForms.h"

class QDialog;
class QWidget;

namespace bw {

// How the window runs a dialog it made: parented to DialogParent(), run
// through the outside world's modal seam; exec()'s code.
class TDialogRunner {
public:
  virtual QWidget* DialogParent() = 0;
  virtual int RunDialog(QDialog& dialog) = 0;

protected:
  ~TDialogRunner() = default;
};

// The bid dialog in `item`'s mode, showing `item` and `form`.
std::optional<TBidForm> AskBid(TDialogRunner& runner, const TBidItemView& item,
                               const TBidForm& form);
// The login dialog, opened with `form` (empty: it is never filled from the session record).
std::optional<TLoginForm> AskLogin(TDialogRunner& runner, const TLoginForm& form = {});

}  // namespace bw
