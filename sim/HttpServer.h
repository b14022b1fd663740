#pragma once
// HTTP/1.1 on loopback, answering as a proxy would: requests arrive in
// absolute form with their real host, or, after a CONNECT, over TLS in the
// tunnel it opens, as the service's https hosts. Plain sockets rather than a
// library, for the faults: a connection closed before any byte, a stall
// before the status line and a body cut short under a full Content-Length
// need the socket itself (under TLS, its records).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Service.h"
#include "SimClock.h"
#include "Tls.h"

namespace bw::sim {

struct Fault {
  enum class Kind {
    Status,        // answer `status` with a short page; the service never sees the request
    Redirect,      // answer 302 (or `status` when it is 3xx) to `location`
    Stall,         // no byte for `delay`, then the normal answer
    SlowBody,      // the normal answer, its body in pieces of `bytes` with `delay` between
    CutBody,       // the normal head with its full Content-Length, `bytes` of the body, then close
    Close,         // close the connection without a byte
    Page,          // answer 200 with `location` as the body, byte for byte; the service never sees the request
    EndlessBody,   // answer 200 with filler bytes until the client goes, under no length; with `bytes`, that
                   // many under that Content-Length. The service never sees the request
    Trickle,       // the normal head and `bytes` of the body at once, then the rest one byte every `delay`
    NextLink,      // the normal answer, but a list or search page links its next page to `location`, the last too
    EndlessPages,  // the normal answer, but a list or search page links to one page more, past the last too
  };
  Kind kind = Kind::Status;
  int status = 503;
  std::string location;  // Redirect: where to; Page: the whole body; NextLink: the link
  std::chrono::milliseconds delay{0};
  size_t bytes = 0;
  int times = -1;  // how many requests it hits; -1: until cleared
};

struct LoggedRequest {
  unsigned long long seq = 0;
  std::string method;
  std::string host;
  std::string target;  // the bytes of the request line's target, unchanged
  std::string path;
  std::string query;
  std::string body;
  bool cookiePresent = false;  // the sign-in cookie came with it
  std::string user;            // whom the service took it for; empty: guest
  int hostGroup = 0;
  TimePoint simTime{};     // arrival, by the sim's clock
  TimePoint wallTime{};    // arrival, by the system clock
  int status = 0;          // 0 while unanswered; -1 closed without an answer
  TimePoint answerTime{};  // the answer made and about to go (or the close), by the system clock
  std::string fault;       // the fault applied, empty for none
  bool tls = false;        // came through a CONNECT tunnel, over TLS
};

// TLS handshakes the server finished, full ones and resumed sessions.
struct TlsHandshakes {
  unsigned long long full = 0;
  unsigned long long resumed = 0;
};

class Stream;

class HttpServer final {
 public:
  using Handler = std::function<Response(const Request&)>;
  // `tls` serves the tunnels of CONNECT requests; without one a CONNECT gets 501.
  HttpServer(Handler handler, SimClock& clock, std::shared_ptr<TlsAuthority> tls = nullptr);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  bool Start(const std::string& address, uint16_t port, std::string* error);
  void Stop();
  uint16_t Port() const { return port_; }

  // pathPattern: a path ("/jp/show/mystatus"), or a prefix ending in "*"
  // ("/jp/auction/*"). A later fault for the same pattern replaces the earlier.
  void SetFault(const std::string& pathPattern, Fault fault);
  void ClearFaults();

  std::vector<LoggedRequest> Requests() const;
  TlsHandshakes Handshakes() const;
  // For measuring what a connection costs: off, every answer closes its
  // connection; without tickets, no TLS session can be resumed.
  void SetKeepAlive(bool on) { keepAliveAllowed_ = on; }
  void SetSessionTickets(bool on) { ticketsAllowed_ = on; }
  // As a distant server: every new connection waits this long before its
  // first byte is read (the round trips of TCP and TLS), and a connection
  // that has been idle this long is closed (as servers close kept ones).
  void SetConnectDelay(std::chrono::milliseconds d) { connectDelayMs_ = d.count(); }
  void SetIdleClose(std::chrono::milliseconds d) { idleCloseMs_ = d.count(); }
  // Connections taken, and closed by the server for being idle, so far.
  unsigned long long ConnectionsTaken() const { return connectionsTaken_.load(); }
  unsigned long long IdleCloses() const { return idleCloses_.load(); }
  void ClearRequests();
  void SetLogLimit(size_t entries);
  // Called after each answer, on the connection's thread.
  void SetTrace(std::function<void(const LoggedRequest&)> trace);

 private:
  // One connection's thread. It is started before its connection comes and
  // waits for it: on a machine whose processors are all busy a new thread
  // waits milliseconds for one, a woken thread does not.
  struct Connection {
    int fd = -1;  // set once, under m, when the connection is given
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex m;
    std::condition_variable given;
  };
  Connection* StartWaitingConnection();  // under connMutex_
  void AcceptLoop();
  void Serve(Connection& conn);
  unsigned long long LogArrival(const Request& req, bool tls);  // the entry's number
  // Answers a CONNECT and takes TLS up inside its tunnel; false when the connection is to end.
  bool OpenTunnel(Stream& stream, bool bytesWaiting);
  // The fault's own answer where it makes one, else the service's.
  Response Answer(const Request& req, const Fault* fault);
  // Head and body, the way the fault has them go; false when the connection is to end.
  bool SendAnswer(Stream& stream, const std::string& headText, const std::string& body, const Fault* fault);
  bool TakeFault(const std::string& path, Fault& out);
  unsigned long long Log(LoggedRequest entry);
  void FinishLog(unsigned long long seq, int status, const std::string& fault, const Response* r);
  bool SleepFor(std::chrono::milliseconds d);  // false when stopping
  // Filler under a 200 head until the client goes (or `length` bytes, announced); then the caller closes.
  void SendEndlessBody(Stream& stream, size_t length);

  Handler handler_;
  SimClock& clock_;
  std::shared_ptr<TlsAuthority> tls_;
  std::atomic<unsigned long long> fullHandshakes_{0};
  std::atomic<unsigned long long> resumedHandshakes_{0};
  std::atomic<bool> keepAliveAllowed_{true};
  std::atomic<bool> ticketsAllowed_{true};
  std::atomic<long long> connectDelayMs_{0};
  std::atomic<long long> idleCloseMs_{0};  // 0: the default idle time-out
  std::atomic<unsigned long long> connectionsTaken_{0};
  std::atomic<unsigned long long> idleCloses_{0};
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex connMutex_;
  std::list<std::unique_ptr<Connection>> conns_;
  std::mutex stopMutex_;
  std::condition_variable stopCv_;

  mutable std::mutex faultMutex_;
  std::map<std::string, Fault> faults_;

  mutable std::mutex logMutex_;
  std::deque<LoggedRequest> log_;
  size_t logLimit_ = 200000;
  unsigned long long nextSeq_ = 1;
  std::function<void(const LoggedRequest&)> trace_;
};

}  // namespace bw::sim
