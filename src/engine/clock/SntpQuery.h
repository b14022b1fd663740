#pragma once
// One SNTP exchange on a non-blocking UDP socket watched by the event loop:
// the tick, the window and the timers run on while it waits. Messages are
// collected, not shown, so that the caller decides when a person sees them.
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
  TSntpMeasure measure;               // on success
  std::uint32_t transmitSeconds = 0;  // the answer's raw seconds field
  int ignoredAnswers = 0;             // packets that did not answer our request
};

class TSntpQuery final : public QObject {
  Q_OBJECT

public:
  using TDone = std::function<void(const TSntpResult&)>;

  explicit TSntpQuery(QObject* parent = nullptr);
  ~TSntpQuery() override;

  // Asks `host` (a name or dotted IPv4 address, CP932) on `portText`, waiting
  // at most `timeoutSeconds` after sending (0: one look, no wait). `done`
  // runs once, from the event loop, never inside Start. One exchange at a
  // time: Start while one runs abandons it.
  void Start(const std::string& host, const std::string& portText, int timeoutSeconds, TDone done);
  bool Running() const { return static_cast<bool>(done_); }
  // Ends the exchange without calling its `done`.
  void Abandon();

private:
  void Resolved(const QHostInfo& info);
  void Send();
  void ReadAnswers();
  void Fail(std::string_view utf8Message);
  void Succeed(const TSntpMeasure& measure, std::uint32_t transmitSeconds);
  void Finish();
  void CloseSocket();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QTimer timeout_;
  int lookupId_ = -1;
  sockaddr_in server_{};
  int timeoutSeconds_ = 0;
  std::uint64_t sentTransmit_ = 0;
  std::int64_t sentMicros_ = 0;
  TSntpResult result_;
  TDone done_;
};

}  // namespace bw
