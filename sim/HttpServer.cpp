/*
 * Serves HTTP/1.1 with one thread per connection, and TLS inside a connection once a CONNECT has
 * opened a tunnel. The accept thread hands a new descriptor to a thread that is already waiting.
 * Serve then loops: it reads a request, logs its arrival, takes a matching fault, gets the answer,
 * completes the log entry and sends. Faults, log, connection list and stop flag have separate
 * mutexes, since other threads may change them while requests run. Stop sets the flag, wakes the
 * waiting threads and joins them before it closes their descriptors.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "Pages.h"
#include "Target.h"
#include "ThreadName.h"

namespace bw::sim {
namespace {

// Tested before each further read while the end of the head is missing, so the buffer can pass it
// by one chunk.
constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 4 * 1024 * 1024;
// Used when the configured idle time is zero or less.
constexpr auto kIdle = std::chrono::seconds(120);

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The casts matter: tolower is undefined for a negative char, which bytes above 127 can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Content-Length is the size of the whole body even when a fault will cut it short, so the client
// can tell that bytes are missing.
std::string Head(const Response& r, bool keepAlive) {
  std::string h = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
  h += "Server: bidwarden-sim\r\n";
  h += "Content-Type: " + r.contentType + "\r\n";
  h += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
  h += "Cache-Control: private, no-cache\r\n";
  for (const auto& [k, v] : r.headers) h += k + ": " + v + "\r\n";
  h += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  h += "\r\n";
  return h;
}

}  // namespace

// The bytes of one connection: the socket itself, or TLS over it once a
// CONNECT has made the connection a tunnel.
class Stream final {
 public:
  // The descriptor is borrowed: the destructor frees the TLS state, if there is any, and leaves
  // the socket open for whoever joins the thread.
  explicit Stream(int fd) : fd_(fd) {}
  ~Stream() { SSL_free(ssl_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int Fd() const { return fd_; }
  bool Tls() const { return ssl_ != nullptr; }
  // The server's side of the handshake; `resumed` tells whether the client took up an earlier session.
  bool StartTls(SSL_CTX* ctx, bool tickets, bool& resumed) {
    ssl_ = SSL_new(ctx);
    // After a failure ssl_ can stay set with no usable session, so the caller has to give up the
    // connection.
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) return false;
    if (!tickets) {
      // Both settings are needed: the first stops the tickets of TLS 1.3, the second those of
      // earlier versions.
      SSL_set_num_tickets(ssl_, 0);
      SSL_set_options(ssl_, SSL_OP_NO_TICKET);
    }
    if (SSL_accept(ssl_) != 1) return false;
    resumed = SSL_session_reused(ssl_) == 1;
    return true;
  }
  // Decrypted bytes already here, which a poll of the socket would not show.
  bool Pending() const { return ssl_ && SSL_pending(ssl_) > 0; }
  ssize_t Recv(char* buf, size_t n) {
    if (!ssl_) return ::recv(fd_, buf, n, 0);
    // SSL_read takes an int, hence the cap. Its orderly end and its errors both become -1, and
    // ReadMore ends on either.
    const int got = SSL_read(ssl_, buf, static_cast<int>(std::min<size_t>(n, 1 << 30)));
    return got > 0 ? got : -1;
  }
  bool Send(std::string_view data) {
    while (!data.empty()) {
      if (ssl_) {
        const int n = SSL_write(ssl_, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 30)));
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      // The socket may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL
      // makes a vanished client an error return instead of a signal.
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // Head and body in one call without joining them: pages run to 100 KB.
  // Under TLS each goes in records of its own.
  bool SendBoth(std::string_view head, std::string_view body) {
    if (ssl_) return Send(head) && Send(body);
    while (!head.empty() || !body.empty()) {
      iovec iov[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(body.data()), body.size()}};
      msghdr msg{};
      // Once the head has gone, the message starts at the second entry.
      msg.msg_iov = head.empty() ? iov + 1 : iov;
      msg.msg_iovlen = head.empty() ? 1 : 2;
      ssize_t n = ::sendmsg(fd_, &msg, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // A short send can end in either part: with a head of 200 bytes and 500 sent, 200 come off
      // the head and 300 off the body.
      const size_t fromHead = std::min(static_cast<size_t>(n), head.size());
      head.remove_prefix(fromHead);
      body.remove_prefix(static_cast<size_t>(n) - fromHead);
    }
    return true;
  }
  // The orderly end of TLS; a fault's close leaves it out, as a cut connection would.
  void CloseNotify() {
    // One call sends our closing alert and does not wait for the client's.
    if (ssl_) SSL_shutdown(ssl_);
  }

 private:
  int fd_;
  SSL* ssl_ = nullptr;
};

HttpServer::HttpServer(Handler handler, SimClock& clock, std::shared_ptr<TlsAuthority> tls)
    : handler_(std::move(handler)), clock_(clock), tls_(std::move(tls)) {}

HttpServer::~HttpServer() { Stop(); }

// Port 0 lets the system choose a free port. On failure listenFd_ is -1 again and no thread has
// been started, so a later Stop has nothing to do.
bool HttpServer::Start(const std::string& address, uint16_t port, std::string* error) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    if (error) *error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
    if (error) *error = "bad address " + address;
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listenFd_, 128) != 0) {
    // The text is built before the close, which could change errno.
    if (error) *error = "bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  // Reads the bound address back, so port_ holds the real number when port 0 was asked for.
  socklen_t len = sizeof sa;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
  port_ = ntohs(sa.sin_port);
  // Lets a stopped server start again; it has to be cleared before the thread starts, or
  // AcceptLoop would end at once.
  stopping_ = false;
  acceptThread_ = std::thread([this] {
    NameThisThread("sim-accept");
    AcceptLoop();
  });
  return true;
}

void HttpServer::Stop() {
  // A second call, such as the destructor's after an explicit Stop, returns here.
  if (listenFd_ < 0 && !acceptThread_.joinable()) return;
  {
    // Set under the mutex SleepFor waits on, so a sleeper between its test and its wait can't miss
    // the wake-up.
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopCv_.notify_all();
  // Wakes the poll in AcceptLoop. The close waits for the join, so that thread can't use a number
  // that has been given out again.
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  // No connection can be added once the accept thread has ended. The list is swapped out so that
  // the joins run without connMutex_.
  std::list<std::unique_ptr<Connection>> conns;
  {
    std::lock_guard lock(connMutex_);
    for (auto& c : conns_) {
      // Holding m closes the gap between a waiting thread's test and its sleep, in which the
      // notification would be lost.
      std::lock_guard given(c->m);
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
      c->given.notify_all();
    }
    conns.swap(conns_);
  }
  for (auto& c : conns) {
    if (c->thread.joinable()) c->thread.join();
    if (c->fd >= 0) ::close(c->fd);
  }
}

// The caller holds connMutex_, since conns_ changes here. The thread starts before its client
// exists, so accepting one takes a hand-over and not a thread start. The list holds pointers, so
// raw stays valid until the entry is reaped.
HttpServer::Connection* HttpServer::StartWaitingConnection() {
  auto conn = std::make_unique<Connection>();
  Connection* raw = conn.get();
  conns_.push_back(std::move(conn));
  // The descriptor is closed only after the join, so Stop never shuts down
  // a number the system has handed out again.
  raw->thread = std::thread([this, raw] {
    NameThisThread("sim-http");
    // OpenSSL writes with write(), not send(MSG_NOSIGNAL): a client gone
    // must give EPIPE, not end the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    {
      std::unique_lock lock(raw->m);
      // Wakes for a descriptor or for the stop; with the stop alone fd is still -1 and there is
      // nothing to serve.
      raw->given.wait(lock, [&] { return raw->fd >= 0 || stopping_.load(); });
    }
    if (raw->fd >= 0) {
      Serve(*raw);
      ::shutdown(raw->fd, SHUT_RDWR);
    }
    // Set last, because AcceptLoop joins a done thread while it holds connMutex_ and would be held
    // up by work after this.
    raw->done = true;
  });
  return raw;
}

void HttpServer::AcceptLoop() {
  Connection* waiting = nullptr;
  {
    std::lock_guard lock(connMutex_);
    waiting = StartWaitingConnection();
  }
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 200 ms limit also bounds how long finished connections wait to be reaped while no client
    // comes.
    const int rc = ::poll(&p, 1, 200);
    {
      // Reap finished connections.
      std::lock_guard lock(connMutex_);
      for (auto it = conns_.begin(); it != conns_.end();) {
        if ((*it)->done) {
          (*it)->thread.join();
          if ((*it)->fd >= 0) ::close((*it)->fd);
          it = conns_.erase(it);
        } else {
          ++it;
        }
      }
    }
    // The stop test also guards waiting: once stopping_ is set, its thread may have ended and been
    // reaped just above.
    if (rc <= 0 || stopping_) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Room for a whole page, so that one send hands it over without waiting
    // for the reader in between.
    const int sendBuffer = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    {
      std::lock_guard given(waiting->m);
      waiting->fd = fd;
    }
    waiting->given.notify_one();
    std::lock_guard lock(connMutex_);
    // The connection handed over now belongs to its own thread and may be reaped in a later round,
    // so waiting must point to a fresh one.
    waiting = StartWaitingConnection();
  }
}

// True when the whole time has passed, false as soon as the server stops; callers then drop the
// connection.
bool HttpServer::SleepFor(std::chrono::milliseconds d) {
  std::unique_lock lock(stopMutex_);
  return !stopCv_.wait_for(lock, d, [this] { return stopping_.load(); });
}

namespace {

// The bytes of one connection as they come, those not yet taken in buf.
class TIncoming final {
 public:
  TIncoming(Stream& stream, const std::atomic<bool>& stopping, std::chrono::milliseconds idle)
      : stream_(stream), stopping_(stopping), idle_(idle.count() > 0 ? idle : kIdle) {}
  // Reads more bytes into buf; false on close, error, stop or idle time-out.
  bool ReadMore() {
    // Starts anew with each call, so every chunk that arrives renews the idle time.
    auto idleSince = std::chrono::steady_clock::now();
    while (!stopping_) {
      pollfd p{stream_.Fd(), POLLIN, 0};
      // Short polls let the loop notice a stop. Bytes already decrypted skip the poll, which would
      // wait for new ones on the socket.
      const int rc = stream_.Pending() ? 1 : ::poll(&p, 1, 200);
      if (rc < 0 && errno != EINTR) return false;
      if (rc > 0) {
        const ssize_t n = stream_.Recv(chunk_, sizeof chunk_);
        if (n <= 0) return false;
        buf.append(chunk_, static_cast<size_t>(n));
        return true;
      }
      if (std::chrono::steady_clock::now() - idleSince > idle_) {
        idledOut = true;
        return false;
      }
    }
    return false;
  }
  std::string buf;
  bool idledOut = false;  // the last ReadMore ended for the idle time-out

 private:
  Stream& stream_;
  const std::atomic<bool>& stopping_;
  std::chrono::milliseconds idle_;
  char chunk_[16384];
};

// What the head says of the exchange, beside the request itself.
struct THead {
  std::string hostHeader;
  std::string expect;
  size_t contentLength = 0;
  bool chunked = false;
  bool keepAlive = false;
};

// The request line and the headers; false when the line is not method, target and version.
bool ReadHead(const std::string& head, Request& req, THead& out) {
  const size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  const size_t sp1 = line.find(' ');
  // The last space, so blanks inside the target stay in it: "GET /a b HTTP/1.1" gives "/a b".
  const size_t sp2 = line.rfind(' ');
  // With a single space both searches find the same place, and the line lacks a part.
  if (sp1 == std::string::npos || sp2 == sp1) return false;
  req.method = line.substr(0, sp1);
  req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string version = line.substr(sp2 + 1);
  std::string connection;
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    const std::string h = head.substr(pos, e - pos);
    pos = e + 2;
    const size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = h.substr(0, colon);
    std::string value = h.substr(colon + 1);
    // For a blank value the search gives npos, and the erase then empties it.
    value.erase(0, value.find_first_not_of(" \t"));
    if (EqualNoCase(name, "Host"))
      out.hostHeader = value;
    else if (EqualNoCase(name, "Cookie"))
      req.cookie += (req.cookie.empty() ? "" : "; ") + value;
    else if (EqualNoCase(name, "Content-Length"))
      out.contentLength = std::strtoull(value.c_str(), nullptr, 10);
    else if (EqualNoCase(name, "Transfer-Encoding"))
      out.chunked = Lower(value).find("chunked") != std::string::npos;
    else if (EqualNoCase(name, "Connection") || EqualNoCase(name, "Proxy-Connection"))
      connection += Lower(value);
    else if (EqualNoCase(name, "Expect"))
      out.expect = Lower(value);
  }
  // HTTP/1.1 stays open unless told to close; another version has to ask for it. Both connection
  // headers were joined, so either can decide.
  out.keepAlive = version == "HTTP/1.1" ? connection.find("close") == std::string::npos
                                        : connection.find("keep-alive") != std::string::npos;
  return true;
}

// The next request of the connection with its body; false when the connection
// ends first (closed, idle, stopped, a head too long) or the request is refused.
bool ReadRequest(Stream& stream, TIncoming& in, Request& req, bool& keepAlive) {
  size_t headEnd;
  // The buffer is searched before reading, since the previous read may already have brought this
  // request.
  while ((headEnd = in.buf.find("\r\n\r\n")) == std::string::npos) {
    if (in.buf.size() > kMaxHead || !in.ReadMore()) return false;
  }
  const std::string head = in.buf.substr(0, headEnd);
  in.buf.erase(0, headEnd + 4);
  THead h;
  if (!ReadHead(head, req, h)) {
    stream.Send("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return false;
  }
  keepAlive = h.keepAlive;
  // Without chunk decoding the end of such a body can't be found, and one that is too large is not
  // read, so the connection can't go on to another request.
  if (h.chunked || h.contentLength > kMaxBody) {
    stream.Send("HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return false;
  }
  // The go-ahead is sent only while part of the body is missing; a client that sent it all is not
  // waiting.
  if (h.expect == "100-continue" && in.buf.size() < h.contentLength) {
    if (!stream.Send("HTTP/1.1 100 Continue\r\n\r\n")) return false;
  }
  while (in.buf.size() < h.contentLength)
    if (!in.ReadMore()) return false;
  // Bytes past the body stay in the buffer as the start of the next request.
  req.body = in.buf.substr(0, h.contentLength);
  in.buf.erase(0, h.contentLength);

  const Target t = SplitTarget(req.target, h.hostHeader);
  req.host = t.host;
  req.path = t.path;
  req.query = t.query;
  return true;
}

// The fault as the request log names it.
std::string FaultName(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::Status: return "status " + std::to_string(fault.status);
    case Fault::Kind::Redirect: return "redirect";
    case Fault::Kind::Stall: return "stall";
    case Fault::Kind::SlowBody: return "slow body";
    case Fault::Kind::CutBody: return "cut body";
    case Fault::Kind::Close: return "close";
    case Fault::Kind::Page: return "page";
    case Fault::Kind::EndlessBody: return "endless body";
    case Fault::Kind::Trickle: return "trickle";
    case Fault::Kind::NextLink: return "next link";
    case Fault::Kind::EndlessPages: return "endless pages";
  }
  return {};
}

}  // namespace

// Runs on the connection's own thread. Returning ends the connection: the caller shuts the socket
// down and marks it done.
void HttpServer::Serve(Connection& conn) {
  Stream stream(conn.fd);
  ++connectionsTaken_;
  // The system has already completed the TCP connection, so the client sees a server that accepts
  // and then stays silent.
  if (const long long delay = connectDelayMs_.load(); delay > 0 && !SleepFor(std::chrono::milliseconds(delay))) return;
  TIncoming in(stream, stopping_, std::chrono::milliseconds(idleCloseMs_.load()));
  while (!stopping_) {
    Request req;
    bool keepAlive = false;
    if (!ReadRequest(stream, in, req, keepAlive)) {
      // Counted as an idle close only with no unread bytes left; other ends get no TLS closing
      // alert.
      if (in.idledOut && in.buf.empty()) {
        ++idleCloses_;
        stream.CloseNotify();
      }
      return;
    }
    keepAlive = keepAlive && keepAliveAllowed_;
    // A tunnel is not a request of the service: it stays out of the log.
    if (req.method == "CONNECT") {
      // Once the tunnel is open the same loop goes on, and the next request is read through TLS by
      // the same stream.
      if (!OpenTunnel(stream, !in.buf.empty())) return;
      continue;
    }
    // Logged before a fault can act, so a stalled request can be seen in the log while it waits.
    // The number finds the entry again later.
    const unsigned long long seq = LogArrival(req, stream.Tls());

    // The faults that act before there is an answer.
    Fault taken;
    const Fault* fault = TakeFault(req.path, taken) ? &taken : nullptr;
    const std::string faultName = fault ? FaultName(*fault) : std::string();
    // The client gets no answer at all, and the log shows -1 as the status.
    if (fault && fault->kind == Fault::Kind::Close) {
      FinishLog(seq, -1, faultName, nullptr);
      return;
    }
    // A stall is only a delay: the request then gets its normal answer, unless the server stops
    // first.
    if (fault && fault->kind == Fault::Kind::Stall && !SleepFor(fault->delay)) return;
    // Logged before the sending, which may last until the client goes or the server stops.
    if (fault && fault->kind == Fault::Kind::EndlessBody) {
      FinishLog(seq, 200, faultName, nullptr);
      SendEndlessBody(stream, fault->bytes);
      return;
    }
    // These two faults don't replace the answer here; they travel in the request to the handler.
    if (fault && fault->kind == Fault::Kind::NextLink) req.nextLink = fault->location;
    if (fault && fault->kind == Fault::Kind::EndlessPages) req.endlessPages = true;

    const Response r = Answer(req, fault);
    // A cut body ends the connection, so its head must not promise to keep it open.
    const std::string headText = Head(r, keepAlive && !(fault && fault->kind == Fault::Kind::CutBody));
    // Completed before the sending, so a client that has its answer finds the entry finished in
    // Requests.
    FinishLog(seq, r.status, faultName, &r);
    if (!SendAnswer(stream, headText, r.body, fault)) return;
    if (!keepAlive) {
      stream.CloseNotify();
      return;
    }
  }
}

bool HttpServer::OpenTunnel(Stream& stream, bool bytesWaiting) {
  // A client sends nothing more before the proxy's answer; bytes already
  // there, or a tunnel inside a tunnel, are no client of ours.
  if (!tls_ || stream.Tls() || bytesWaiting) {
    stream.Send("HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return false;
  }
  // This answer still goes out in plain text; the handshake may start only after it.
  if (!stream.Send("HTTP/1.1 200 Connection established\r\n\r\n")) return false;
  bool resumed = false;
  if (!stream.StartTls(tls_->ServerContext(), ticketsAllowed_, resumed)) return false;
  // Reached only after a completed handshake, so failed ones are in neither count.
  ++(resumed ? resumedHandshakes_ : fullHandshakes_);
  return true;
}

TlsHandshakes HttpServer::Handshakes() const { return {fullHandshakes_.load(), resumedHandshakes_.load()}; }

unsigned long long HttpServer::LogArrival(const Request& req, bool tls) {
  LoggedRequest entry;
  entry.method = req.method;
  entry.host = req.host;
  entry.target = req.target;
  entry.path = req.path;
  entry.query = req.query;
  entry.body = req.body;
  entry.hostGroup = HostGroup(req.host);
  // Two clocks: simTime follows the simulation, while wallTime is system time like the answerTime
  // set by FinishLog, so those two can be subtracted.
  entry.simTime = clock_.Now();
  entry.wallTime = SimClock::System();
  entry.tls = tls;
  return Log(std::move(entry));
}

// Status, page and redirect faults replace the handler's answer. With the others the handler still
// runs, and SendAnswer may change how its body goes out.
Response HttpServer::Answer(const Request& req, const Fault* fault) {
  Response r;
  if (fault && fault->kind == Fault::Kind::Status) {
    r.status = fault->status;
    r.body = "<html><head><title>" + std::to_string(fault->status) + " " + Reason(fault->status) +
             "</title></head><body><h1>" + Reason(fault->status) + "</h1></body></html>\n";
  } else if (fault && fault->kind == Fault::Kind::Page) {
    r.status = 200;
    // For this kind, location carries the page itself and not an address.
    r.body = fault->location;
  } else if (fault && fault->kind == Fault::Kind::Redirect) {
    // A status outside 300 to 399 becomes 302, so the answer is a redirect in any case.
    r.status = fault->status >= 300 && fault->status < 400 ? fault->status : 302;
    r.headers.emplace_back("Location", fault->location);
    r.body = "<html><body>moved</body></html>\n";
  } else {
    r = handler_(req);
  }
  if (req.method == "HEAD") r.body.clear();
  return r;
}

// False means the connection can't be used further, and Serve then ends it without the TLS closing
// alert.
bool HttpServer::SendAnswer(Stream& stream, const std::string& headText, const std::string& body, const Fault* fault) {
  if (fault && fault->kind == Fault::Kind::SlowBody) {
    if (!stream.Send(headText)) return false;
    // At least one byte, or the loop would not advance.
    const size_t piece = std::max<size_t>(1, fault->bytes);
    for (size_t off = 0; off < body.size(); off += piece) {
      // No wait before the first piece: 10 bytes in pieces of 4 go as 4, 4 and 2 with two waits.
      if (off > 0 && !SleepFor(fault->delay)) return false;
      if (!stream.Send(std::string_view(body).substr(off, piece))) return false;
    }
    return true;
  }
  if (fault && fault->kind == Fault::Kind::CutBody) {
    // The head announces the full length, so the client sees the body break off. The result is
    // false even when the send worked, to force the close.
    stream.Send(headText + body.substr(0, std::min(fault->bytes, body.size())));
    return false;
  }
  if (fault && fault->kind == Fault::Kind::Trickle) {
    // The first bytes go at once and the rest singly: a body of 100 with a burst of 90 leaves ten
    // bytes, each after its own delay.
    const size_t burst = std::min(fault->bytes, body.size());
    if (!stream.SendBoth(headText, std::string_view(body).substr(0, burst))) return false;
    for (size_t off = burst; off < body.size(); ++off) {
      if (!SleepFor(fault->delay)) return false;
      if (!stream.Send(std::string_view(body).substr(off, 1))) return false;
    }
    return true;
  }
  return stream.SendBoth(headText, body);
}

// A length of 0 sends no Content-Length and goes on until the server stops or a send fails.
void HttpServer::SendEndlessBody(Stream& stream, size_t length) {
  std::string head = "HTTP/1.1 200 OK\r\nServer: bidwarden-sim\r\nContent-Type: text/html; charset=EUC-JP\r\n";
  if (length > 0) head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!stream.Send(head)) return;
  const std::string filler(64 * 1024, 'x');
  for (size_t sent = 0; !stopping_ && (length == 0 || sent < length); sent += filler.size()) {
    // The last piece is shortened to fit: a length of 100000 goes as 65536 and 34464.
    const size_t n = length == 0 ? filler.size() : std::min(filler.size(), length - sent);
    if (!stream.Send(std::string_view(filler).substr(0, n))) return;
  }
}

void HttpServer::SetFault(const std::string& pathPattern, Fault fault) {
  std::lock_guard lock(faultMutex_);
  // A second fault for the same pattern replaces the first, along with what was left of its count.
  faults_[pathPattern] = std::move(fault);
}

void HttpServer::ClearFaults() {
  std::lock_guard lock(faultMutex_);
  faults_.clear();
}

// An exact path wins over patterns; after that the first pattern in the container's order is
// taken. "/a*" matches "/a" and "/abc", and "*" matches any path.
bool HttpServer::TakeFault(const std::string& path, Fault& out) {
  std::lock_guard lock(faultMutex_);
  auto match = faults_.find(path);
  if (match == faults_.end()) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      const std::string& k = it->first;
      if (!k.empty() && k.back() == '*' && path.compare(0, k.size() - 1, k, 0, k.size() - 1) == 0) {
        match = it;
        break;
      }
    }
  }
  if (match == faults_.end()) return false;
  out = match->second;
  // A positive count falls with each use, so 2 serves two requests and the entry then goes; a
  // fault set with 0 stays until cleared. The copy in out is made first, as the erase destroys the
  // entry.
  if (match->second.times > 0 && --match->second.times == 0) faults_.erase(match);
  return true;
}

// The number is given under the same lock as the insertion, so the log stays in number order.
unsigned long long HttpServer::Log(LoggedRequest entry) {
  std::lock_guard lock(logMutex_);
  entry.seq = nextSeq_++;
  log_.push_back(std::move(entry));
  while (log_.size() > logLimit_) log_.pop_front();
  return log_.back().seq;
}

// Completes the entry made by LogArrival. The log limit or ClearRequests may have removed it
// meanwhile; then nothing is updated.
void HttpServer::FinishLog(unsigned long long seq, int status, const std::string& fault, const Response* r) {
  std::function<void(const LoggedRequest&)> trace;
  LoggedRequest copy;
  {
    std::lock_guard lock(logMutex_);
    // Searched from the newest end, where a request still being answered is likely to be.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
      if (it->seq != seq) continue;
      it->status = status;
      it->answerTime = SimClock::System();
      it->fault = fault;
      if (r) {
        it->cookiePresent = r->cookiePresent;
        it->user = r->user;
      }
      if (trace_) copy = *it;
      break;
    }
    trace = trace_;
  }
  // Called after the lock is released, so the callback may itself call Requests or SetTrace
  // without a deadlock.
  if (trace && copy.seq != 0) trace(copy);
}

std::vector<LoggedRequest> HttpServer::Requests() const {
  std::lock_guard lock(logMutex_);
  return {log_.begin(), log_.end()};
}

void HttpServer::ClearRequests() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

void HttpServer::SetLogLimit(size_t entries) {
  std::lock_guard lock(logMutex_);
  // At least one entry, because Log reads the last one after trimming. A lower limit takes effect
  // with the next request logged.
  logLimit_ = std::max<size_t>(1, entries);
}

void HttpServer::SetTrace(std::function<void(const LoggedRequest&)> trace) {
  std::lock_guard lock(logMutex_);
  trace_ = std::move(trace);
}

}  // namespace bw::sim
