/*
 * Plays a scripted HTTP/1.1 server on a free loopback port, with TLS inside CONNECT tunnels. One
 * thread accepts connections and gives each its own thread, which reads requests, records them,
 * asks the handler and sends the answer as scripted. The mutex guards the records and the list of
 * threads, but the handler runs without it, so handlers guard their own shared state. Waits poll
 * the stopping flag, which lets the destructor join the threads.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Tls.h"

namespace bw::test {

// The search starts at the first CR LF, which skips the request line. A missing header and an
// empty one both give an empty string.
std::string TRawRequest::Header(const std::string& name) const {
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos && pos + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", pos + 2);
    const std::string line = head.substr(pos + 2, end - pos - 2);
    const std::size_t colon = line.find(':');
    // The length check keeps Host from matching a longer name such as Hostile.
    if (colon != std::string::npos && strncasecmp(line.c_str(), name.c_str(), colon) == 0 &&
        colon == name.size()) {
      std::size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      return line.substr(v);
    }
    pos = end;
  }
  return {};
}

TLoopbackServer::TLoopbackServer(THandler h) : handler(std::move(h)) {
  listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname reads it back below.
  addr.sin_port = 0;
  if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd, 64) != 0)
    throw std::runtime_error("loopback server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  acceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackServer::~TLoopbackServer() {
  stopping.store(true);
  ::shutdown(listenFd, SHUT_RDWR);
  // Joined first, so that no connection thread is added after the list is taken.
  acceptor.join();
  ::close(listenFd);
  std::vector<std::thread> all;
  {
    std::lock_guard lock(mutex);
    // Moved out under the lock but joined without it: a thread still recording a request needs the
    // mutex to finish.
    all.swap(workers);
  }
  for (auto& t : all) t.join();
}

std::string TLoopbackServer::Address() const { return "127.0.0.1:" + std::to_string(port); }

std::vector<TRawRequest> TLoopbackServer::Requests() const {
  std::lock_guard lock(mutex);
  return requests;
}

std::size_t TLoopbackServer::RequestCount() const {
  std::lock_guard lock(mutex);
  return requests.size();
}

void TLoopbackServer::AcceptLoop() {
  while (!stopping.load()) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex);
    // Serve frees its TLS state before the descriptor is closed.
    workers.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

bool TLoopbackServer::Pause(std::chrono::milliseconds ms) const {
  const auto until = std::chrono::steady_clock::now() + ms;
  while (std::chrono::steady_clock::now() < until) {
    // Looks at the flag every 5 ms, so a pause of 1 ms lasts about 5.
    if (stopping.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !stopping.load();
}

// Plain until a CONNECT sets ssl, then TLS on the same descriptor, which it does not own.
struct TLoopbackServer::TConnection {
  int fd;
  SSL* ssl = nullptr;
  ~TConnection() { SSL_free(ssl); }
  ssize_t Recv(char* data, std::size_t n) {
    if (!ssl) return ::recv(fd, data, n, 0);
    const int k = SSL_read(ssl, data, static_cast<int>(n));
    return k > 0 ? k : -1;
  }
  bool Ready() {
    // Bytes OpenSSL has already decrypted no longer show up in poll.
    if (ssl && SSL_pending(ssl) > 0) return true;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 50) > 0;
  }
};

namespace {
bool SendAll(TLoopbackServer::TConnection& c, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t k =
        c.ssl ? SSL_write(c.ssl, data, static_cast<int>(n)) : ::send(c.fd, data, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}
}  // namespace

void TLoopbackServer::Serve(int fd) {
  // OpenSSL writes with write(): a client gone gives EPIPE, not SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  TConnection c{fd};
  // Keep-alive: serve requests on this connection until the peer goes.
  std::string buffer;
  for (;;) {
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (stopping.load()) return;
      if (!c.Ready()) continue;
      char chunk[4096];
      const ssize_t k = c.Recv(chunk, sizeof chunk);
      if (k <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(k));
    }
    TRawRequest req;
    // Keeps the last line's CR LF, which Header relies on; the erase below also drops the blank
    // line.
    req.head = buffer.substr(0, headEnd + 2);
    buffer.erase(0, headEnd + 4);
    const std::size_t sp1 = req.head.find(' ');
    const std::size_t sp2 = req.head.find(' ', sp1 + 1);
    req.method = req.head.substr(0, sp1);
    req.target = req.head.substr(sp1 + 1, sp2 - sp1 - 1);
    req.tls = c.ssl != nullptr;
    // Tunnels are not recorded. After the handshake the loop reads the inner request through TLS.
    if (req.method == "CONNECT") {
      const auto authority = sim::TlsAuthority::OfProcess();
      const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
      if (c.ssl || !authority || !SendAll(c, ok.data(), ok.size())) return;
      c.ssl = SSL_new(authority->ServerContext());
      if (!c.ssl || SSL_set_fd(c.ssl, fd) != 1 || SSL_accept(c.ssl) != 1) return;
      continue;
    }
    const std::string length = req.Header("Content-Length");
    const std::size_t want = length.empty() ? 0 : std::stoul(length);
    while (buffer.size() < want) {
      char chunk[4096];
      const ssize_t k = c.Recv(chunk, sizeof chunk);
      if (k <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(k));
    }
    req.body = buffer.substr(0, want);
    buffer.erase(0, want);
    {
      std::lock_guard lock(mutex);
      // Recorded before the handler runs, so tests can see a request whose answer stalls.
      requests.push_back(req);
    }

    const TScriptedAnswer a = handler(req);
    if (a.closeWithoutAnswer) return;
    if (a.stallBeforeAnswer) {
      while (Pause(std::chrono::milliseconds(50))) {
      }
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(a.status) + " X\r\n" + a.extraHeaders;
    if (a.sendLength)
      head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
    else
      head += "Connection: close\r\n";
    head += "\r\n";
    if (!SendAll(c, head.data(), head.size())) return;

    const std::size_t limit = std::min({a.body.size(), a.stallAfter, a.cutAfter});
    // A chunk of 0 sends everything up to the limit in one piece.
    const std::size_t step = a.chunk > 0 ? a.chunk : limit;
    for (std::size_t sent = 0; sent < limit;) {
      const std::size_t n = std::min(step, limit - sent);
      if (!SendAll(c, a.body.data() + sent, n)) return;
      sent += n;
      if (sent < limit && a.pause.count() > 0 && !Pause(a.pause)) return;
    }
    if (limit < a.body.size()) {
      // A stall holds the connection open until the server stops; a cut closes it at once.
      if (a.stallAfter <= a.cutAfter)
        while (Pause(std::chrono::milliseconds(50))) {
        }
      return;
    }
    // Without a length, only closing the connection marks the end of the body.
    if (!a.sendLength) return;
  }
}

}  // namespace bw::test
