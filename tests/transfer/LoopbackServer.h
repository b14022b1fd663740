#pragma once
// A small HTTP server on 127.0.0.1 for the worker's tests: it keeps each
// request's bytes exactly as they arrived and answers with what the test's
// handler scripts, including the ways a real server goes wrong. As a proxy it
// also opens CONNECT tunnels and serves TLS in them with the in-process sims'
// authority, which the tests' workers trust: the service's https hosts then
// answer from here too.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bw::test {

struct TRawRequest {
  std::string head;    // request line and headers, as received
  std::string method;  // "GET", "POST"
  std::string target;  // request target, byte for byte
  std::string body;
  bool tls = false;  // came through a tunnel, so `target` is in origin form
  std::string Header(const std::string& name) const;  // first value, "" when absent
};

struct TScriptedAnswer {
  int status = 200;
  std::string extraHeaders;  // "Name: value\r\n" lines
  std::string body;
  bool sendLength = true;              // Content-Length header; else close-delimited
  bool closeWithoutAnswer = false;     // read the request, then hang up
  bool stallBeforeAnswer = false;      // read the request, then say nothing
  std::size_t stallAfter = SIZE_MAX;   // body bytes sent before going silent
  std::size_t cutAfter = SIZE_MAX;     // body bytes sent before hanging up
  std::size_t chunk = 0;               // >0: body in pieces of this size ...
  std::chrono::milliseconds pause{0};  // ... with this pause between them
};

class TLoopbackServer final {
public:
  using THandler = std::function<TScriptedAnswer(const TRawRequest&)>;
  explicit TLoopbackServer(THandler handler);
  ~TLoopbackServer();

  int Port() const { return port; }
  std::string Address() const;  // "127.0.0.1:<port>"
  std::vector<TRawRequest> Requests() const;
  std::size_t RequestCount() const;
  struct TConnection;  // the socket, or TLS over it

private:
  void AcceptLoop();
  void Serve(int fd);
  bool Pause(std::chrono::milliseconds ms) const;  // false when stopping

  THandler handler;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::vector<TRawRequest> requests;
  std::vector<std::thread> workers;
  std::thread acceptor;
};

}  // namespace bw::test
