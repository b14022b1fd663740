#pragma once
// SNTP exchanges on a non-blocking UDP socket watched by the event loop: the
// tick, the window and the timers run on while they wait. Several exchanges
// go one after the other and the one with the shortest round trip is kept.
// Messages are collected, not shown, so that the caller decides when a
// person sees them.
#include <QObject>
#include <QTimer>

#include <netinet/in.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/clock/SntpPacket.h"

class QHostInfo;
class QSocketNotifier;

namespace bw {

struct TSntpResult {
  bool ok = false;
  // For the user (CP932): the failure, if any.
  std::vector<std::string> messages;
  // For the log only (CP932).
  std::vector<std::string> logLines;
  TSntpMeasure measure;                // on success: the exchange kept
  std::uint32_t transmitSeconds = 0;   // its answer's raw seconds field
  std::int64_t boundMicros = 0;        // how far its offset can be off: half its round trip
  std::vector<TSntpMeasure> answered;  // every exchange answered, in order
  int exchanges = 0;                   // requests sent
  int ignoredAnswers = 0;              // packets that did not answer the request they met
  // Stopped before an exchange because the caller's hold said so; nothing
  // was kept and no message given.
  bool held = false;
};

class TSntpQuery final : public QObject {
  Q_OBJECT

public:
  using TDone = std::function<void(const TSntpResult&)>;

  explicit TSntpQuery(QObject* parent = nullptr);
  ~TSntpQuery() override;

  // Asks `host` (a name or dotted IPv4 address, CP932) on `portText` in up
  // to `exchanges` exchanges, all within `timeoutSeconds` of the first
  // request (0: one request, one look, no wait). An exchange that fails or
  // is not answered in time does not end the others; the result fails only
  // when none was answered. `hold`, asked before each request, stops the
  // query there (TSntpResult::held). `done` runs once, from the event loop,
  // never inside Start. One query at a time: Start while one runs abandons
  // it.
  void Start(const std::string& host, const std::string& portText, int timeoutSeconds, TDone done,
             int exchanges = 1, std::function<bool()> hold = {});
  bool Running() const { return static_cast<bool>(done_); }
  // Ends the exchange without calling its `done`.
  void Abandon();

private:
  void Resolved(const QHostInfo& info);
  void Send();
  void SendNext();
  void ReadAnswers();
  // The exchange under way is over without an answer.
  void ExchangeFailed(std::string_view utf8Message);
  void NextOrEnd();
  void Fail(std::string_view utf8Message);
  void Finish();
  void CloseSocket();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer timeout_;
  int lookupId_ = -1;
  sockaddr_in server_{};
  int timeoutSeconds_ = 0;
  int exchanges_ = 1;
  std::function<bool()> hold_;
  std::int64_t deadline_ = 0;  // CLOCK_MONOTONIC microseconds
  bool awaiting_ = false;      // the last request sent waits for its answer
  bool lastByTime_ = false;    // it may wait to the end of the time-out
  std::string lastFailure_;    // UTF-8, of the last exchange that failed
  std::vector<std::uint32_t> answeredSeconds_;
  std::uint64_t sentTransmit_ = 0;
  std::int64_t sentMicros_ = 0;
  TSntpResult result_;
  TDone done_;
};

}  // namespace bw
