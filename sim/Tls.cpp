/*
 * Creates a certificate authority in memory and a TLS server context whose host certificate that
 * authority signed. Make generates both keys, builds the authority first and the host certificate
 * from it, then loads the latter into the context. OfProcess shares one such object across the
 * process, and WritePem exports the authority's certificate, without its key, for clients to
 * trust. The authority's private key is released when Make returns, so no further certificate can
 * be signed with it.
 */
#include "Tls.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <mutex>

namespace bw::sim {
namespace {

// Every host of the service: the wildcard takes the grouped ones (page2., bid3.) too.
constexpr const char* kHostNames =
    "DNS:*.auctions.yahoo.co.jp,DNS:auctions.yahoo.co.jp,DNS:login.yahoo.co.jp,DNS:mobile.yahoo.co.jp";

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Takes the oldest entry off this thread's OpenSSL error queue and puts the failed step's name
// before it.
std::string OpenSslError(const char* what) {
  char text[256] = "";
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return std::string(what) + ": " + text;
}

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  const bool added = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so ext is freed whether or not it was added.
  X509_EXTENSION_free(ext);
  return added;
}

// A certificate named `commonName` for `key`, valid from an hour ago for 30
// days, signed by `issuerKey` (itself when `issuer` is null).
Cert MakeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  // Version 2 means X.509 v3, since the field counts from zero, and extensions need v3. The chain
  // stops at the first failure, and bn is freed after it either way.
  const bool ok = X509_set_version(cert.get(), 2) && bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) &&
                  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) &&
                  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400) && X509_set_pubkey(cert.get(), key) &&
                  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) &&
                  X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer ? issuer : cert.get()));
  BN_free(bn);
  if (!ok) return nullptr;
  X509* signer = issuer ? issuer : cert.get();
  // The public key is already set, as the subject key identifier is a hash of it. The host's
  // authority key identifier is taken from the issuer's, so the authority must carry one before it
  // signs a host. pathlen:0 bars further authorities below this one.
  const bool extended = issuer
                            ? AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
                                  AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature") &&
                                  AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
                                  AddExtension(cert.get(), signer, NID_subject_alt_name, kHostNames) &&
                                  AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always")
                            : AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
                                  AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                                  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  // Signed last, because the signature covers the fields and extensions set above.
  if (!extended || X509_sign(cert.get(), issuerKey, EVP_sha256()) <= 0) return nullptr;
  return cert;
}

std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string pem;
  if (bio && PEM_write_bio_X509(bio, cert)) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed. On failure pem stays
    // empty, which Make checks.
    pem.assign(data, static_cast<size_t>(n));
  }
  BIO_free(bio);
  return pem;
}

}  // namespace

std::shared_ptr<TlsAuthority> TlsAuthority::Make(std::string* error) {
  auto fail = [&](const char* what) -> std::shared_ptr<TlsAuthority> {
    if (error) *error = OpenSslError(what);
    return nullptr;
  };
  Key caKey(EVP_EC_gen("P-256"));
  Key hostKey(EVP_EC_gen("P-256"));
  if (!caKey || !hostKey) return fail("key");
  Cert ca = MakeCertificate("bidwarden-sim authority", caKey.get(), nullptr, caKey.get());
  if (!ca) return fail("authority certificate");
  Cert host = MakeCertificate("auctions.yahoo.co.jp", hostKey.get(), ca.get(), caKey.get());
  if (!host) return fail("host certificate");

  // From here on made owns the context, and its destructor frees it on a failed return.
  std::shared_ptr<TlsAuthority> made(new TlsAuthority);
  made->pem_ = Pem(ca.get());
  made->ctx_ = SSL_CTX_new(TLS_server_method());
  if (!made->ctx_ || made->pem_.empty()) return fail("context");
  SSL_CTX_set_min_proto_version(made->ctx_, TLS1_2_VERSION);
  // The context takes its own references, so host and hostKey may be released when Make returns.
  if (SSL_CTX_use_certificate(made->ctx_, host.get()) != 1 || SSL_CTX_use_PrivateKey(made->ctx_, hostKey.get()) != 1 ||
      SSL_CTX_check_private_key(made->ctx_) != 1)
    return fail("host key");
  return made;
}

std::shared_ptr<TlsAuthority> TlsAuthority::OfProcess() {
  static std::mutex making;
  static std::shared_ptr<TlsAuthority> one;
  std::lock_guard lock(making);
  // A failed Make leaves one empty: the caller gets null, and the next call tries again.
  if (!one) one = Make(nullptr);
  return one;
}

TlsAuthority::~TlsAuthority() { SSL_CTX_free(ctx_); }

bool TlsAuthority::WritePem(const std::string& path, std::string* error) const {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  const bool written = f && std::fwrite(pem_.data(), 1, pem_.size(), f) == pem_.size();
  // Buffered bytes may be written only at fclose, so its result counts too; it runs even after a
  // short write, so f is not leaked.
  const bool closed = f && std::fclose(f) == 0;
  if (!written || !closed || std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot write " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace bw::sim
