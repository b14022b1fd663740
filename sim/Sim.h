#pragma once
// bidwarden-sim in one object: the service (HTTP, as a proxy on loopback),
// the time server (SNTP on UDP), the model behind them, its clock, and the
// competing bidders of a scenario. Tests start one on ephemeral ports and
// script it; the executable runs one from a scenario file.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HttpServer.h"
#include "Model.h"
#include "Service.h"
#include "SimClock.h"
#include "SntpServer.h"

namespace bw::sim {

struct SimOptions {
  // Signs the certificate the CONNECT tunnels serve; null: the process's own
  // (TlsAuthority::OfProcess), which the tests trust.
  std::shared_ptr<TlsAuthority> authority = nullptr;
  std::string address = "127.0.0.1";
  uint16_t httpPort = 0;  // 0: any free port
  uint16_t sntpPort = 0;
  bool sntp = true;
};

// Other bidders who now and then outbid the leader of one of the named
// auctions, by the sim's clock.
struct RivalPlan {
  std::chrono::seconds every{0};  // 0: no rivals
  std::vector<std::string> bidders;
  std::vector<std::string> auctions;
};

class Sim final {
 public:
  explicit Sim(SimOptions options = {});
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  bool Start(std::string* error = nullptr);
  void Stop();
  uint16_t HttpPort() const { return http_.Port(); }
  uint16_t SntpPort() const { return sntp_.Port(); }
  // "127.0.0.1:port", for a client's proxy setting.
  std::string ProxyAddress() const;
  // The authority a client must trust to reach the sim's https hosts, as PEM.
  std::string AuthorityPem() const { return authority_ ? authority_->CertificatePem() : std::string(); }
  bool WriteAuthority(const std::string& path, std::string* error) const;

  SimClock& Clock() { return clock_; }
  World& Model() { return world_; }
  HttpServer& Http() { return http_; }
  SntpServer& Sntp() { return sntp_; }

  // Scripting shorthands; everything else through Model().With(...).
  void AddAccount(const std::string& id, const std::string& password);
  void PutAuction(Auction a);
  std::optional<Auction> GetAuction(const std::string& id) const;
  void Watch(const std::string& user, const std::vector<std::string>& ids);
  // Requests without the sign-in cookie count as this user's (empty: guests).
  void SignInBrowser(const std::string& user);
  BidResult RivalBid(const std::string& auctionId, const std::string& bidder, long long amount);
  void SetFault(const std::string& pathPattern, Fault fault) { http_.SetFault(pathPattern, std::move(fault)); }
  void ClearFaults() { http_.ClearFaults(); }
  std::vector<LoggedRequest> Requests() const { return http_.Requests(); }
  std::vector<Mail> Mails() const;
  void SetRivals(RivalPlan plan);

  // A scenario (JSON, see sim/scenarios/demo.json): accounts, auctions with
  // times relative to the sim's clock now, watch lists, page sizes, rivals.
  bool LoadScenario(const std::string& json, std::string* error);
  bool LoadScenarioFile(const std::string& path, std::string* error);

 private:
  void RivalLoop();

  SimOptions options_;
  std::shared_ptr<TlsAuthority> authority_;
  SimClock clock_;
  World world_;
  Service service_;
  HttpServer http_;
  SntpServer sntp_;

  std::mutex rivalMutex_;
  std::condition_variable rivalCv_;
  RivalPlan rivals_;
  bool stopping_ = false;
  std::thread rivalThread_;
};

}  // namespace bw::sim
