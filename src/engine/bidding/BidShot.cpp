#include "engine/bidding/BidShot.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bw {

namespace {

itimerspec AbsoluteAt(std::int64_t us) {
  itimerspec moment{};
  // Zero disarms a timerfd: a moment at (or before) 1970 is aimed at 1 ns.
  if (us <= 0) {
    moment.it_value.tv_nsec = 1;
    return moment;
  }
  moment.it_value.tv_sec = static_cast<time_t>(us / 1000000);
  moment.it_value.tv_nsec = static_cast<long>(us % 1000000) * 1000;
  return moment;
}

void SetTimer(int fd, std::int64_t us) {
  const itimerspec moment = AbsoluteAt(us);
  timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &moment, nullptr);
}

}  // namespace

TBidShot::TBidShot(std::chrono::microseconds realtime) : target(realtime.count()) {
  timerFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (timerFd < 0 || wakeFd < 0) {
    const std::string why = std::strerror(errno);
    if (timerFd >= 0) ::close(timerFd);
    if (wakeFd >= 0) ::close(wakeFd);
    throw std::runtime_error("bid timer: " + why);
  }
  SetTimer(timerFd, target.load());
}

TBidShot::~TBidShot() {
  ::close(timerFd);
  ::close(wakeFd);
}

void TBidShot::Aim(std::chrono::microseconds realtime) {
  target.store(realtime.count());
  SetTimer(timerFd, realtime.count());
}

void TBidShot::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = ::write(wakeFd, &one, sizeof one);
}

bool TBidShot::ClaimForTick() {
  TState armed = TState::Armed;
  if (!state.compare_exchange_strong(armed, TState::FiredByTick)) return false;
  Wake();
  return true;
}

bool TBidShot::Disarm() {
  TState armed = TState::Armed;
  if (state.compare_exchange_strong(armed, TState::Disarmed)) {
    Wake();
    return true;
  }
  return armed == TState::Disarmed;
}

bool TBidShot::WaitForTurn(const std::function<bool()>& stopped, const TWarm& warm) {
  // A stop is seen within this; the moment itself wakes the poll at once.
  constexpr int kStopLookMs = 20;
  // A connection that could not be opened is tried again after this.
  constexpr std::int64_t kRetryUs = 500000;
  std::vector<int> watched;
  bool warmWanted = static_cast<bool>(warm);
  std::int64_t lastWarm = 0;
  std::vector<pollfd> fds;
  for (;;) {
    const TState now = state.load();
    if (now == TState::FiredByTick) return true;
    if (now == TState::Disarmed) return false;
    if (stopped() && Disarm()) return false;
    if (warm) {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      const std::int64_t us = std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
      const std::int64_t left = target.load() - us;
      const bool retry = std::find(watched.begin(), watched.end(), -1) != watched.end() &&
                         us - lastWarm > kRetryUs;
      // Used once more just before the moment: a server that counts idle
      // time does not close it in the last fraction of a second.
      const bool touch =
          left <= kTouchLead.count() * 1000 && lastWarm < target.load() - kTouchLead.count() * 1000;
      if ((warmWanted || retry || (touch && lastWarm != 0)) && left <= kWarmLead.count() * 1000) {
        watched = warm();
        warmWanted = false;
        lastWarm = us;
        continue;
      }
    }
    fds.assign({{timerFd, POLLIN, 0}, {wakeFd, POLLIN, 0}});
    for (int fd : watched)
      if (fd >= 0) fds.push_back({fd, POLLIN | POLLRDHUP, 0});
    if (::poll(fds.data(), fds.size(), kStopLookMs) <= 0) continue;
    // Bytes or the end on an idle connection: the server closed it (or sent
    // what the next use reads); either way it is opened again now.
    for (std::size_t i = 2; i < fds.size(); ++i)
      if (fds[i].revents != 0) warmWanted = true;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto n = ::read(wakeFd, &count, sizeof count);
    }
    if (!(fds[0].revents & POLLIN)) continue;
    std::uint64_t expirations = 0;
    if (::read(timerFd, &expirations, sizeof expirations) < 0) {
      // The clock was set: the same moment again, as it stands now.
      if (errno == ECANCELED) SetTimer(timerFd, target.load());
      continue;
    }
    TState armed = TState::Armed;
    if (state.compare_exchange_strong(armed, TState::FiredByTimer)) return true;
    // The tick claimed it meanwhile (it sends now) or it was disarmed.
    return armed == TState::FiredByTick;
  }
}

}  // namespace bw
