// The floor a bid's request can reach on this machine: one connection to the
// preview's host, opened (CONNECT through the sim's proxy, then TLS) long
// before; for each second, the preview request built before, a sleep with
// clock_nanosleep(TIMER_ABSTIME) to the second, one write, the answer read.
// Nothing else runs in the process. The sim's request log tells when each
// arrived, as it tells Bidwarden's.
//
//   bench_bid_floor PROXY_PORT CA_FILE FIRST_SECOND COUNT ID_PREFIX FIRST_NUMBER
// bids on ID_PREFIX<FIRST_NUMBER + i> in second FIRST_SECOND + i (Unix seconds).
#include <curl/curl.h>
#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/transfer/Endpoints.h"
#include "engine/transfer/RequestForm.h"

namespace {

// One answer read whole (head and the Content-Length body), so that the
// connection is ready for the next request.
bool ReadAnswer(CURL* curl, curl_socket_t socket) {
  std::string got;
  std::size_t want = std::string::npos;
  char buf[16384];
  for (;;) {
    std::size_t n = 0;
    const CURLcode rc = curl_easy_recv(curl, buf, sizeof buf, &n);
    if (rc == CURLE_AGAIN) {
      pollfd p{socket, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return false;
      continue;
    }
    if (rc != CURLE_OK || n == 0) return false;
    got.append(buf, n);
    const std::size_t head = got.find("\r\n\r\n");
    if (want == std::string::npos && head != std::string::npos) {
      const std::size_t at = got.find("Content-Length: ");
      want = head + 4 + (at < head ? std::strtoul(got.c_str() + at + 16, nullptr, 10) : 0);
    }
    if (got.size() >= want) return true;
  }
}

bool SendAll(CURL* curl, curl_socket_t socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    std::size_t n = 0;
    const CURLcode rc = curl_easy_send(curl, bytes.data() + sent, bytes.size() - sent, &n);
    if (rc == CURLE_AGAIN) {
      pollfd p{socket, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    if (rc != CURLE_OK) return false;
    sent += n;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(
        stderr,
        "usage: bench_bid_floor PROXY_PORT CA_FILE FIRST_SECOND COUNT ID_PREFIX FIRST_NUMBER\n");
    return 2;
  }
  const std::string proxy = std::string("http://127.0.0.1:") + argv[1];
  const long long first = std::atoll(argv[3]);
  const int count = std::atoi(argv[4]);
  const std::string prefix = argv[5];
  const long long number = std::atoll(argv[6]);

  const auto previewOf = [&](int i) {
    return bw::BidPreviewUrl(prefix + std::to_string(number + i), "bench", 1, "2000", "pw");
  };
  const std::optional<bw::TUrlParts> parts = bw::SplitUrl(previewOf(0));
  if (!parts) return 1;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  const std::string origin = "https://" + parts->Host + "/";
  curl_easy_setopt(curl, CURLOPT_URL, origin.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, argv[2]);
  curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  if (curl_easy_perform(curl) != CURLE_OK) {
    std::fprintf(stderr, "bench_bid_floor: no connection\n");
    return 1;
  }
  curl_socket_t socket = CURL_SOCKET_BAD;
  curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &socket);

  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const std::optional<bw::TUrlParts> p = bw::SplitUrl(previewOf(i));
    const std::string request = "GET " + p->Path + p->Extra + " HTTP/1.1\r\nHost: " + p->Host +
                                "\r\nUser-Agent: floor\r\n\r\n";
    const timespec at{static_cast<time_t>(first + i), 0};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    if (!SendAll(curl, socket, request) || !ReadAnswer(curl, socket)) ++failed;
  }
  curl_easy_cleanup(curl);
  std::printf("bench_bid_floor: %d sent, %d failed\n", count, failed);
  return failed == 0 ? 0 : 1;
}
