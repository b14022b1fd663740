#pragma once
// One request, one worker thread: sends an HTTP request and writes the body
// of the answer to a file. It never reads the answer; its completion handler
// (OnTerminate) runs on the main thread once, whatever happened, and then the
// object deletes itself.
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ground/AppSettings.h"
#include "ground/FileBytes.h"

namespace bw {

class TOutside;
struct TUrlParts;

// A failure of the worker's own; it never leaves the worker.
class EInternetDownLoad final : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What the worker shows, run on the main thread: a text for status panel 2
// and whether it also goes to the log (end, skip, failure).
using TTransferReport = std::function<void(std::string_view sjisText, bool toLog)>;

class THttpThread final : public QThread {
public:
  // Copies the connection settings; the worker keeps its own copy. `outside`
  // answers the connection check (asked on the main thread); it must outlive
  // the worker. Created "suspended": nothing runs before Resume().
  THttpThread(std::string url, bool useCache, QString fileName, const TAppSettings& settings,
              TOutside& outside, TTransferReport report);
  ~THttpThread() override;

  // A spare: its thread is started at once and waits for a request, given
  // by Assign; Resume then only wakes it. On a machine whose processors are
  // all busy a new thread waits milliseconds for one, a woken thread does
  // not: a bid's request must not wait for that.
  explicit THttpThread(TOutside& outside);
  void Assign(std::string url, bool useCache, QString fileName, const TAppSettings& settings,
              TTransferReport report);

  std::string Url;
  QString FileName;
  bool UseCache = false;

  // Runs on the main thread after the transfer ended in any way; the worker
  // is deleted right after it, so it must not keep the pointer.
  std::function<void()> OnTerminate;

  // Time-outs (seconds): connecting, and moving fewer than LowSpeedBytes a
  // second for this long (a stall).
  long ConnectTimeout = 20;
  long StallTimeout = 30;
  long LowSpeedBytes = 100;
  // The longest body of an answer, as the page readers read it: one past it
  // fails the transfer and leaves no file of it.
  std::int64_t MaxBodyBytes = kMaxFileBytes;

  // Set before Resume: the answer file is removed as the request starts (not
  // while another transfer that writes it still runs) and after a failure
  // (a cut body), so a transfer that fails leaves no file to be read as its
  // answer. A stopped one keeps what arrived.
  bool FreshAnswer = false;

  // Set before Resume: with the request built, just before it goes, the
  // worker's thread waits for this (a scheduled bid's own timer); false
  // sends nothing, as a stop would.
  std::function<bool(THttpThread&)> WaitTurn;

  // On the worker's own thread, while it waits for its turn: a connection to
  // the origin of each of `urls`, as this worker would reach it, opened (or
  // found open) with a small request and left idle in the pool for the
  // requests to come. The sockets, to watch for a server's close; -1 for an
  // origin that could not be reached.
  std::vector<int> Warm(const std::vector<std::string>& urls);

  void Resume();
  // Stop request: seen between two pieces of the body, and at once while the
  // worker waits for bytes (a silent server). A worker asked before it
  // started sends nothing. Any thread.
  void Terminate();
  bool Terminated() const { return terminateRequested.load(); }

  // For exit: ends the transfer at once, drops the remaining reports and the
  // completion, and waits for the thread until `deadline`. Main thread only;
  // the caller deletes the worker afterwards, once it is no longer running.
  // Several workers are told first (AbandonSoon) and then waited for, so
  // their ends overlap.
  void AbandonSoon();
  void Abandon(QDeadlineTimer deadline = QDeadlineTimer(3000));

  // Results, readable once the completion runs (main thread).
  std::string ErrorText;
  std::uint32_t StatusCode = 0;
  std::int64_t ReceivedBytes() const { return received.load(); }
  std::string ProxyText;
  std::string BypassText;

protected:
  void run() override;

private:
  struct TSettings {
    bool Alive, Regist, LocalNotUse, ConnectCheck;
    std::string Name, Bypass;
    std::int32_t Port;
  };

  void Execute();
  // The proxy of a request to `parts` (at `origin`) by the settings; empty: direct.
  std::string ProxyFor(const TUrlParts& parts, const std::string& origin) const;
  void Finish();
  // One request on libcurl, in a wait that a stop or an exit ends at once.
  // The multi handle comes from the pool of open connections, by `poolKey`.
  int Perform(void* easy, const std::string& poolKey);  // CURLcode
  void WakeTransfer();
  void Report(std::string_view text, bool toLog);
  // A spare's thread, until Resume or an exit: false when it is to end.
  bool WaitForRequest();
  void ReportProgress();  // coalesced, see the .cpp

  friend struct THttpTransfer;

  TSettings settings;
  TOutside& outside;
  TTransferReport report;

  std::atomic<bool> terminateRequested{false};
  std::atomic<bool> abandoned{false};
  std::atomic<std::int64_t> received{0};
  std::atomic<bool> progressPending{false};

  // A spare's thread waits here for its request.
  bool spare = false;
  std::mutex requestMutex;
  std::condition_variable requestGiven;
  bool resumed = false;  // under requestMutex

  std::mutex wakeMutex;
  void* waitingOn = nullptr;  // the CURLM of the request in flight, under wakeMutex
};

}  // namespace bw
