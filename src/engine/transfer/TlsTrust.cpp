#include "engine/transfer/TlsTrust.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace bw {

namespace {

// The system's store as libcurl would use it: its built-in bundle file and
// folder of hashed certificates.
X509_STORE* LoadSystemStore() {
  X509_STORE* store = X509_STORE_new();
  if (!store) return nullptr;
  CURL* probe = curl_easy_init();
  char* bundle = nullptr;
  char* folder = nullptr;
  if (probe) {
    curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle);
    curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder);
  }
  if (bundle) X509_STORE_load_file(store, bundle);
  if (folder) X509_STORE_load_path(store, folder);
  if (probe) curl_easy_cleanup(probe);
  ERR_clear_error();  // a missing bundle or folder leaves that part empty
  return store;
}

// The store of the run, made on first use; it only ever grows.
X509_STORE* Store() {
  static X509_STORE* const store = LoadSystemStore();
  return store;
}

CURLcode OnSslContext(CURL*, void* sslContext, void*) {
  X509_STORE* store = Store();
  if (!store) return CURLE_SSL_CACERT_BADFILE;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), store);
  return CURLE_OK;
}

}  // namespace

void PrepareTrust() { Store(); }

bool TrustAuthorityPem(std::string_view pem, std::string* error) {
  static std::mutex adding;
  std::lock_guard lock(adding);
  X509_STORE* store = Store();
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  std::vector<X509*> found;
  while (bio) {
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    if (!cert) break;
    found.push_back(cert);
  }
  BIO_free(bio);
  ERR_clear_error();  // the end of the text reads as an error
  bool added = store && !found.empty();
  for (X509* cert : found) {
    // Already there counts as added: the same authority twice is one.
    if (added && X509_STORE_add_cert(store, cert) != 1 &&
        ERR_GET_REASON(ERR_peek_last_error()) != X509_R_CERT_ALREADY_IN_HASH_TABLE)
      added = false;
    X509_free(cert);
  }
  ERR_clear_error();
  if (!added && error)
    *error = found.empty() ? "no certificate in it" : "the certificate is refused";
  return added;
}

bool TrustAuthorityFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  if (TrustAuthorityPem(pem, &why)) return true;
  if (error) *error = path + ": " + why;
  return false;
}

void UseTrust(void* curlEasy) {
  CURL* easy = static_cast<CURL*>(curlEasy);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // The store takes the place of what libcurl would load itself; where its
  // TLS library offers no such hook, libcurl's own default stays.
  if (curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext) != CURLE_OK) return;
  curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
}

}  // namespace bw
