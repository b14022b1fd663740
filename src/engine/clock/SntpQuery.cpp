#include "engine/clock/SntpQuery.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "engine/clock/SntpFilter.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

std::int64_t RealtimeMicros() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// The time-out is kept on a clock nobody sets.
std::int64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// The bits of the fraction below a microsecond carry no time; random ones
// there make our transmit time, which the answer must echo, hard to guess
// for anyone who did not see the request.
std::uint64_t TransmitStamp(std::int64_t micros) {
  static std::mt19937 bits{std::random_device{}()};
  return NtpFromUnixMicros(micros) ^ (bits() & 0x7FFu);
}

}  // namespace

TSntpQuery::TSntpQuery(QObject* parent) : QObject(parent) {
  timeout_.setSingleShot(true);
  timeout_.setTimerType(Qt::PreciseTimer);
  connect(&timeout_, &QTimer::timeout, this, [this] {
    // A last look: an answer may be queued behind the timer's own event.
    ReadAnswers();
    if (Running() && awaiting_) ExchangeFailed("Error: タイムアウトしました");
  });
}

TSntpQuery::~TSntpQuery() { Abandon(); }

void TSntpQuery::Abandon() {
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
  lookupId_ = -1;
  timeout_.stop();
  CloseSocket();
  done_ = nullptr;
}

void TSntpQuery::CloseSocket() {
  delete notifier_;
  notifier_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TSntpQuery::Start(const std::string& host, const std::string& portText, int timeoutSeconds,
                       TDone done, int exchanges, std::function<bool()> hold) {
  Abandon();
  result_ = {};
  answeredSeconds_.clear();
  lastFailure_.clear();
  awaiting_ = false;
  lastByTime_ = false;
  done_ = std::move(done);
  exchanges_ = std::max(exchanges, 1);
  hold_ = std::move(hold);
  // The Part's select waited whole seconds; more than a day is a typo.
  timeoutSeconds_ = std::clamp(timeoutSeconds, 0, 86400);

  const auto port = ParseSntpPort(portText);
  if (!port) return Fail("Error: ポート番号が数字ではありません");
  if (host.empty() || host.size() > kSntpHostLimit || host.find('\0') != std::string::npos)
    return Fail("Error: ホストアドレス取得失敗");

  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return Fail("Error: Socket作成失敗");
  // The kernel stamps each datagram as it arrives, so a busy event loop does
  // not make the answer look late.
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);

  // The answer comes back to the server's own port, as the service's time
  // server expects; when that port cannot be had the system picks one.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(*port);
  // Without that port (below 1024 without privilege, or held by a time
  // service) the exchange goes on all the same: the log notes it, and the
  // user gets one message, the exchange's own.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    result_.logLines.push_back(Sj("受信ポート番号の指定に失敗"));

  server_ = {};
  server_.sin_family = AF_INET;
  server_.sin_port = htons(*port);
  if (::inet_pton(AF_INET, host.c_str(), &server_.sin_addr) == 1) return Send();
  lookupId_ =
      QHostInfo::lookupHost(QStr(host), this, [this](const QHostInfo& info) { Resolved(info); });
}

void TSntpQuery::Resolved(const QHostInfo& info) {
  lookupId_ = -1;
  if (!Running()) return;
  for (const QHostAddress& a : info.addresses()) {
    if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
    server_.sin_addr.s_addr = htonl(a.toIPv4Address());
    return Send();
  }
  Fail("Error: ホストアドレス取得失敗");
}

void TSntpQuery::Send() {
  // The time-out counts from the first request, the look-up left out.
  deadline_ = MonotonicMicros() + std::int64_t{timeoutSeconds_} * 1000000;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadAnswers(); });
  SendNext();
}

void TSntpQuery::SendNext() {
  if (hold_ && hold_()) {
    result_.held = true;
    return Finish();
  }
  sentMicros_ = RealtimeMicros();
  sentTransmit_ = TransmitStamp(sentMicros_);
  const TSntpPacket request = BuildSntpRequest(sentTransmit_);
  ++result_.exchanges;
  const ssize_t n = ::sendto(fd_, request.data(), request.size(), 0,
                             reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
  if (n != static_cast<ssize_t>(request.size())) return ExchangeFailed("Error: サーバへの送信失敗");
  awaiting_ = true;
  std::optional<std::int64_t> best;
  if (const auto i = ChooseSntpExchange(result_.answered))
    best = SntpRoundTripForChoice(result_.answered[*i]);
  const std::int64_t remaining = deadline_ - MonotonicMicros();
  const std::int64_t patience =
      SntpPatienceMicros(best, remaining, result_.exchanges == exchanges_);
  // One that may wait for the rest of the time-out is the last, however
  // early its timer comes.
  lastByTime_ = patience >= remaining;
  if (patience <= 0) {
    // One look without waiting, as a select with a zero time-out.
    ReadAnswers();
    if (Running() && awaiting_) ExchangeFailed("Error: タイムアウトしました");
    return;
  }
  timeout_.start(std::chrono::milliseconds((patience + 999) / 1000));
}

void TSntpQuery::ExchangeFailed(std::string_view utf8Message) {
  awaiting_ = false;
  timeout_.stop();
  lastFailure_ = utf8Message;
  NextOrEnd();
}

void TSntpQuery::NextOrEnd() {
  if (result_.exchanges < exchanges_ && !lastByTime_ && deadline_ > MonotonicMicros())
    return SendNext();
  const auto kept = ChooseSntpExchange(result_.answered);
  if (!kept) return Fail(lastFailure_);
  result_.ok = true;
  result_.measure = result_.answered[*kept];
  result_.transmitSeconds = answeredSeconds_[*kept];
  result_.boundMicros = SntpErrorBoundMicros(result_.measure);
  // Some answered: why the others did not is the log's.
  if (!lastFailure_.empty()) {
    std::string_view why = lastFailure_;
    if (why.starts_with("Error: ")) why.remove_prefix(7);
    result_.logLines.push_back(Sj("SNTP の交換の一部が失敗: ") + Sj(why));
  }
  Finish();
}

void TSntpQuery::ReadAnswers() {
  while (fd_ >= 0 && Running()) {
    unsigned char buffer[kSntpPacketSize];
    sockaddr_in from{};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    iovec iov{buffer, sizeof buffer};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_, &msg, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      if (errno == EINTR) continue;
      if (awaiting_) return ExchangeFailed("Error: サーバからの受信失敗");
      return;
    }
    std::int64_t arrived = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec ts{};
        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
        arrived = std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
      }
    }
    if (arrived == 0) arrived = RealtimeMicros();

    // Only the server's own address and port can answer, and only the
    // request under way: a late answer to one given up meets a new stamp.
    TSntpAnswer answer;
    if (!awaiting_ || msg.msg_namelen < sizeof from || from.sin_family != AF_INET ||
        from.sin_addr.s_addr != server_.sin_addr.s_addr || from.sin_port != server_.sin_port ||
        CheckSntpAnswer({reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n)},
                        sentTransmit_, answer) != TSntpAnswerCheck::Ok) {
      ++result_.ignoredAnswers;
      continue;
    }
    awaiting_ = false;
    timeout_.stop();
    result_.answered.push_back(MeasureSntp(sentMicros_, answer, arrived));
    answeredSeconds_.push_back(static_cast<std::uint32_t>(answer.transmit >> 32));
    return NextOrEnd();
  }
}

void TSntpQuery::Fail(std::string_view utf8Message) {
  result_.ok = false;
  result_.messages.push_back(Sj(utf8Message));
  Finish();
}

void TSntpQuery::Finish() {
  awaiting_ = false;
  timeout_.stop();
  CloseSocket();
  TDone done = std::move(done_);
  done_ = nullptr;
  if (!done) return;
  QMetaObject::invokeMethod(
      this, [done = std::move(done), result = result_] { done(result); }, Qt::QueuedConnection);
}

}  // namespace bw
