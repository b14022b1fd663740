#pragma once
// SNTP on UDP: every request packet is recorded; unless silent, the answer is
// 48 bytes whose timestamps are the sim's clock plus a settable offset. The
// way there and back can be slowed apart (a one-sided delay shows as half its
// length in a client's offset), each of the next answers can be given a
// delay of its own or be dropped, and a forged packet can be sent first.
#include <netinet/in.h>
#include <sys/types.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimClock.h"

namespace bw::sim {

struct SntpRequest {
  std::string packet;  // the bytes received
  std::string from;    // "address:port"
  TimePoint simTime{};
  TimePoint wallTime{};
  bool answered = false;
};

// NTP timestamp (seconds since 1900 in the era of t, and the fraction) of a time point.
uint64_t NtpTimestamp(TimePoint t);

// A packet sent just before the real answer (or instead of it), each wrong in
// one way a client must catch; its times are a day off.
enum class SntpSpoof {
  None,
  OtherPort,       // a right answer, but from another port of the sim
  WrongOriginate,  // not echoing the request's transmit time
  ClientMode,      // mode 3
  Stratum0,        // a kiss-o'-death
  Leap3,           // leap indicator 3: unsynchronised
  ZeroTimes,       // receive and transmit timestamps zero
  Version2,        // an answer in version 2
  Version5,        // an answer in version 5
};

// What becomes of one request's answer, in a plan of the next ones.
struct SntpAnswerStep {
  std::chrono::microseconds outbound{0};  // as SetDelays' outbound, for this answer alone
  bool drop = false;                      // no answer at all (nor a spoof)
};

class SntpServer final {
 public:
  explicit SntpServer(SimClock& clock) : clock_(clock) {}
  ~SntpServer();
  SntpServer(const SntpServer&) = delete;
  SntpServer& operator=(const SntpServer&) = delete;

  bool Start(const std::string& address, uint16_t port, std::string* error);
  void Stop();
  uint16_t Port() const { return port_; }

  void SetSilent(bool silent) { silent_ = silent; }
  void SetOffset(std::chrono::microseconds offset) { offset_ = offset.count(); }
  // `inbound` passes before the request's arrival is stamped, `outbound`
  // after the answer's transmit time is stamped, before it is sent.
  void SetDelays(std::chrono::microseconds inbound, std::chrono::microseconds outbound) {
    inbound_ = inbound.count();
    outbound_ = outbound.count();
  }
  // The next requests, one step each, in order; SetDelays' outbound applies
  // again once the plan is used up.
  void PlanAnswers(std::vector<SntpAnswerStep> steps);
  void SetSpoof(SntpSpoof spoof, bool thenAnswer = true) {
    spoof_ = spoof;
    spoofThenAnswer_ = thenAnswer;
  }
  std::vector<SntpRequest> Requests() const;
  void ClearRequests();

 private:
  void Loop();
  void SendSpoof(const unsigned char* in, ssize_t n, const sockaddr_in& to, TimePoint now);
  SimClock& clock_;
  int fd_ = -1;
  int otherFd_ = -1;  // the other port a spoofed answer may come from
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> silent_{false};
  std::atomic<long long> offset_{0};
  std::atomic<long long> inbound_{0};
  std::atomic<long long> outbound_{0};
  std::atomic<SntpSpoof> spoof_{SntpSpoof::None};
  std::atomic<bool> spoofThenAnswer_{true};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SntpRequest> requests_;
  std::vector<SntpAnswerStep> plan_;  // under mutex_, the next step first
};

}  // namespace bw::sim
