#pragma once
// The sim's TLS: a certificate authority made at start, and a certificate for
// the service's host names signed by it. A client trusts the authority's PEM
// (the program's --ca-file) and then verifies the sim as it would the service.
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace bw::sim {

class TlsAuthority final {
 public:
  // A new authority with keys of its own; nullptr with the reason when OpenSSL refuses.
  static std::shared_ptr<TlsAuthority> Make(std::string* error);
  // The one of this process, made at its first use: every in-process sim
  // shares it, so a test trusts it once.
  static std::shared_ptr<TlsAuthority> OfProcess();
  ~TlsAuthority();
  TlsAuthority(const TlsAuthority&) = delete;
  TlsAuthority& operator=(const TlsAuthority&) = delete;

  const std::string& CertificatePem() const { return pem_; }  // the authority's own
  SSL_CTX* ServerContext() const { return ctx_; }             // serves the host certificate
  // The authority's PEM to `path`, written whole, then renamed into place.
  bool WritePem(const std::string& path, std::string* error) const;

 private:
  TlsAuthority() = default;
  std::string pem_;
  SSL_CTX* ctx_ = nullptr;
};

}  // namespace bw::sim
