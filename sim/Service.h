#pragma once
// The service's behaviour: one request in, one answer out, with the model
// locked for the whole of it. No sockets here, so the rules are testable and
// measurable on their own; HttpServer carries the bytes.
#include <string>
#include <utility>
#include <vector>

#include "Model.h"
#include "SimClock.h"

namespace bw::sim {

struct Request {
  std::string method;
  std::string target;  // as it arrived
  std::string host;
  std::string path;
  std::string query;  // without "?"
  std::string body;
  std::string cookie;  // the Cookie header
  // Set by a fault, for the pages' paging (PageContext).
  std::string nextLink;
  bool endlessPages = false;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "text/html; charset=EUC-JP";
  std::vector<std::pair<std::string, std::string>> headers;
  // For the request log: what the service made of the request's sign-in.
  bool cookiePresent = false;
  std::string user;
};

// The domain a sign-in cookie is set for: the service's registrable domain
// (login.example.co.jp -> example.co.jp), so that every host of the service
// gets it. Empty for an IP address or a one-label host.
std::string CookieDomainOf(const std::string& host);

class Service final {
 public:
  Service(World& world, SimClock& clock) : world_(world), clock_(clock) {}
  Response Handle(const Request& req);

 private:
  World& world_;
  SimClock& clock_;
};

}  // namespace bw::sim
