/*
 * Answers SNTP requests over UDP from one background thread that Start launches and Stop joins.
 * For each datagram, Loop takes a planned step if there is one, waits out the inbound delay,
 * stamps the arrival, sends a forged packet if one is set, then the real answer, and records the
 * request last. Both packets are laid out by FillAnswer. Settings reach the thread as atomics,
 * while the plan and the records share one mutex, so they can change while it runs.
 */
#include "SntpServer.h"
#include "ThreadName.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bw::sim {
namespace {

// Seconds from 1900 to 1970: 70 years with 17 leap days, or 25567 days of 86400 seconds.
constexpr uint64_t kUnixToNtp = 2208988800ULL;

void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void Put64(unsigned char* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v >> 32));
  Put32(p + 4, static_cast<uint32_t>(v));
}

}  // namespace

uint64_t NtpTimestamp(TimePoint t) {
  const long long us = t.time_since_epoch().count();
  long long secs = us / 1000000;
  long long frac = us % 1000000;
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1
  // microsecond becomes second -1 and fraction 999999.
  if (frac < 0) {
    frac += 1000000;
    --secs;
  }
  // The 32-bit seconds field wraps in 2036; the era is implied.
  const uint32_t ntpSecs = static_cast<uint32_t>(static_cast<uint64_t>(secs) + kUnixToNtp);
  // Scales microseconds to units of 1/2^32 second: 500000 gives 2^31. The fraction is below 2^20,
  // so the shift fits in 64 bits and the quotient in 32.
  const uint32_t ntpFrac = static_cast<uint32_t>((static_cast<uint64_t>(frac) << 32) / 1000000);
  return (static_cast<uint64_t>(ntpSecs) << 32) | ntpFrac;
}

SntpServer::~SntpServer() { Stop(); }

bool SntpServer::Start(const std::string& address, uint16_t port, std::string* error) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 ||
      ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (error) *error = "bind udp " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  socklen_t len = sizeof sa;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  otherFd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in other = sa;
  other.sin_port = 0;
  if (otherFd_ >= 0) ::bind(otherFd_, reinterpret_cast<sockaddr*>(&other), sizeof other);
  // Cleared before the thread starts, since after an earlier Stop the loop would otherwise return
  // at once.
  stopping_ = false;
  thread_ = std::thread([this] {
    NameThisThread("sim-sntp");
    Loop();
  });
  return true;
}

void SntpServer::Stop() {
  stopping_ = true;
  // Loop must have ended before the sockets close, or it could poll a descriptor number already
  // reused.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (otherFd_ >= 0) ::close(otherFd_);
  otherFd_ = -1;
}

namespace {

// An answer to `in` with the given times and header byte and stratum.
void FillAnswer(unsigned char* out, const unsigned char* in, ssize_t n, unsigned char head, unsigned char stratum,
                TimePoint received, TimePoint sent) {
  std::memset(out, 0, 48);
  out[0] = head;
  out[1] = stratum;
  out[2] = n > 2 ? in[2] : 6;
  out[3] = static_cast<unsigned char>(-20);
  Put32(out + 4, 0x00000100);  // root delay
  Put32(out + 8, 0x00000200);  // root dispersion
  std::memcpy(out + 12, "SIM", 4);
  Put64(out + 16, NtpTimestamp(sent - std::chrono::seconds(64)));  // reference
  // A shorter packet has no complete transmit field, so the originate stays zero.
  if (n >= 48) std::memcpy(out + 24, in + 40, 8);                  // originate = the client's transmit
  Put64(out + 32, NtpTimestamp(received));
  Put64(out + 40, NtpTimestamp(sent));
}

// Packs the first byte: leap 0, version 4 and mode 4 give 0x24, and leap 3 makes it 0xE4.
unsigned char Head(int leap, int version, int mode) {
  return static_cast<unsigned char>((leap << 6) | (version << 3) | mode);
}

void Pause(long long micros) {
  if (micros > 0) std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

}  // namespace

void SntpServer::SendSpoof(const unsigned char* in, ssize_t n, const sockaddr_in& to, TimePoint now) {
  const SntpSpoof spoof = spoof_;
  const int version = n > 0 && ((in[0] >> 3) & 7) ? (in[0] >> 3) & 7 : 4;
  const TimePoint forged = now + std::chrono::hours(24);
  unsigned char out[48];
  FillAnswer(out, in, n, Head(0, version, 4), 2, forged, forged);
  int fd = fd_;
  switch (spoof) {
    case SntpSpoof::None: return;
    case SntpSpoof::OtherPort: fd = otherFd_; break;
    // Flips bits in the last byte of the echoed originate (bytes 24 to 31), so it surely differs
    // from the echo.
    case SntpSpoof::WrongOriginate: out[31] ^= 0x5A; break;
    case SntpSpoof::ClientMode: out[0] = Head(0, version, 3); break;
    case SntpSpoof::Stratum0: out[1] = 0; break;
    case SntpSpoof::Leap3: out[0] = Head(3, version, 4); break;
    case SntpSpoof::ZeroTimes: std::memset(out + 32, 0, 16); break;
    case SntpSpoof::Version2: out[0] = Head(0, 2, 4); break;
    case SntpSpoof::Version5: out[0] = Head(0, 5, 4); break;
  }
  if (fd >= 0) ::sendto(fd, out, sizeof out, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void SntpServer::Loop() {
  while (!stopping_) {
    pollfd p{fd_, POLLIN, 0};
    // The 100 ms timeout bounds how long an idle loop takes to see stopping_.
    if (::poll(&p, 1, 100) <= 0) continue;
    unsigned char in[512];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;
    SntpAnswerStep step{std::chrono::microseconds(outbound_.load()), false};
    {
      std::lock_guard lock(mutex_);
      // Each datagram received uses up a step, even one that goes unanswered because the server is
      // silent.
      if (!plan_.empty()) {
        step = plan_.front();
        plan_.erase(plan_.begin());
      }
    }
    Pause(inbound_);
    const TimePoint received = clock_.Now() + std::chrono::microseconds(offset_.load());
    SntpRequest rec;
    rec.packet.assign(reinterpret_cast<const char*>(in), static_cast<size_t>(n));
    char addr[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, addr, sizeof addr);
    rec.from = std::string(addr) + ":" + std::to_string(ntohs(from.sin_port));
    rec.simTime = clock_.Now();
    rec.wallTime = SimClock::System();
    const bool spoofOnly = spoof_ != SntpSpoof::None && !spoofThenAnswer_;
    const bool quiet = silent_ || step.drop;
    rec.answered = !quiet && n >= 1 && !spoofOnly;
    if (!quiet && n >= 1) SendSpoof(in, n, from, received);
    if (rec.answered) {
      unsigned char out[48];
      const int version = (in[0] >> 3) & 7;
      // Stamped before the outbound pause, so the client takes that delay for travel time: 200 ms
      // of it shifts its computed offset by -100 ms.
      const TimePoint sent = clock_.Now() + std::chrono::microseconds(offset_.load());
      FillAnswer(out, in, n, Head(0, version ? version : 4, 4), 2, received, sent);
      Pause(step.outbound.count());
      ::sendto(fd_, out, sizeof out, 0, reinterpret_cast<sockaddr*>(&from), fromLen);
    }
    // The record is added once the answer has gone, delays included, so Requests may lag behind a
    // client that already has its answer.
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(rec));
  }
}

void SntpServer::PlanAnswers(std::vector<SntpAnswerStep> steps) {
  std::lock_guard lock(mutex_);
  // Replaces what is left of an earlier plan instead of adding to it.
  plan_ = std::move(steps);
}

std::vector<SntpRequest> SntpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void SntpServer::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace bw::sim
