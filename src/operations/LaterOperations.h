#pragma once
// Where the refresh cycle calls into subsystems that arrive later (mail,
// ratings, scheduled bids). Each call goes through a TMainForm member of the
// same name; until its subsystem defines it for real, the member passes the
// call to the hook below when one is set, so a test sees every call with its
// arguments.
#include <functional>
#include <string_view>

namespace bw {

struct ListRow;

struct TLaterHooks {
  std::function<void(std::string_view clockText)> FireDueReservation;
  std::function<void(const ListRow& row, std::string_view message)> SendItemMail;
};

}  // namespace bw
