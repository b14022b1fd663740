#pragma once
// The bid and login dialogs as an operation asks them: each is made for one
// use, filled from a value, run through the host's modal seam (ticks and
// completions run while it is open, so callers keep copies of what they
// need) and answers with a value, or nothing when cancelled.
#include <optional>

#include "engine/bidding/BidForms.h"

namespace bw {

class TOperationHost;

// The bid dialog in `item`'s mode, showing `item` and `form`.
std::optional<TBidForm> AskBid(TOperationHost& host, const TBidItemView& item,
                               const TBidForm& form);
// The login dialog, opened with `form` (empty: it is never filled from the session record).
std::optional<TLoginForm> AskLogin(TOperationHost& host, const TLoginForm& form = {});

}  // namespace bw
