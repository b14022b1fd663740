#pragma once
// The seven transfer slots and how a transfer ended, as operations see them.
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

namespace bw {

// One slot per purpose; a slot holds one transfer. Listed here once, in the
// order the stop command ends them.
enum class TSlot {
  ListThread,
  BidThread,
  LoginThread,
  MailThread,
  FindThread,
  ValueThread,
  WatchThread
};
inline constexpr TSlot kAllSlots[] = {TSlot::ListThread, TSlot::BidThread,  TSlot::LoginThread,
                                      TSlot::MailThread, TSlot::FindThread, TSlot::ValueThread,
                                      TSlot::WatchThread};
inline constexpr int kSlotCount = static_cast<int>(std::size(kAllSlots));

// How a transfer ended, handed to its completion. The answer file holds what
// arrived in every case; only Saved promises a whole answer.
struct TTransferOutcome {
  enum class TKind {
    Saved,        // the whole answer is in the file (or the saved copy was kept)
    StatusError,  // the server answered with another status; the file is untouched
    Failed,       // no answer, or one cut short; ErrorText says why
    Stopped,      // the stop command ended it; what arrived is in the file
  };
  TKind Kind = TKind::Saved;
  std::uint32_t StatusCode = 0;  // the last status seen, 0 when none
  std::string ErrorText;         // CP932, as the log shows it

  bool Saved() const { return Kind == TKind::Saved; }
  bool Stopped() const { return Kind == TKind::Stopped; }
};
using TTransferDone = std::function<void(const TTransferOutcome&)>;

// What the transfer service asks of the features above it, wired once at
// start: whether the quiet window before a scheduled bid is open, and
// whether the refresh cycle still has lists due (the busy state then stays).
class TQuietGate {
public:
  virtual bool QuietWindowOpen() const = 0;

protected:
  ~TQuietGate() = default;
};
class TWorkAhead {
public:
  virtual bool AnyDue() const = 0;

protected:
  ~TWorkAhead() = default;
};

}  // namespace bw
