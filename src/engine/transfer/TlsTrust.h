#pragma once
// Whom the program trusts to be the service: the system's certificate store,
// as libcurl finds it by default, and one more authority only where the
// command line names one (--ca-file: the demo and the tests trust their sim
// so). No setting adds trust, and nothing turns verification off.
#include <string>
#include <string_view>

namespace bw {

// Adds the certificates of a PEM file to the trusted ones for the rest of the
// run, beside the system's store. False, with why, when the file cannot be
// read or holds no certificate; nothing is added then.
bool TrustAuthorityFile(const std::string& path, std::string* error);
// The same from PEM text.
bool TrustAuthorityPem(std::string_view pem, std::string* error);

// Sets a libcurl handle to verify the peer and its name against that trust.
// The store is loaded once for the run and shared by every connection:
// libcurl would read the system's bundle again for each multi handle, some
// 50 ms on OpenSSL 3 for Debian's 145 certificates, and a bid on a new
// connection must not wait for that.
void UseTrust(void* curlEasy);

// Loads the store now (the main thread at start), before any transfer waits for it.
void PrepareTrust();

}  // namespace bw
