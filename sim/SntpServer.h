#pragma once
// SNTP on UDP: every request packet is recorded; unless silent, the answer is
// 48 bytes whose transmit timestamp is the sim's clock plus a settable offset.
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
  std::string from;  // "address:port"
  TimePoint simTime{};
  TimePoint wallTime{};
  bool answered = false;
};

// NTP timestamp (seconds since 1900 in the era of t, and the fraction) of a time point.
uint64_t NtpTimestamp(TimePoint t);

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
  std::vector<SntpRequest> Requests() const;
  void ClearRequests();

 private:
  void Loop();
  SimClock& clock_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> silent_{false};
  std::atomic<long long> offset_{0};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<SntpRequest> requests_;
};

}  // namespace bw::sim
