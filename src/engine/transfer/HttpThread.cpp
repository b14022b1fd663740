#include "engine/transfer/HttpThread.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

#include <curl/curl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <memory>

#include "engine/transfer/Endpoints.h"
#include "engine/transfer/RequestForm.h"
#include "engine/transfer/TlsTrust.h"
#include "ground/QtFiles.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

// The pieces in which the body goes to the file, each followed by a report.
constexpr std::size_t kPiece = 1024;
constexpr int kMaxRedirects = 10;

// One cookie store for the whole run, shared by every worker's handle; it
// lives in memory only (no cookie jar is ever named). DNS answers are shared
// too, which spares the next request of a burst its lookup, and TLS sessions,
// so that a new connection to a host already met resumes its session.
//
// Open connections outlive their transfer: each multi handle keeps its own
// connection cache, and a request takes the idle handle that last served its
// origin through its proxy, so a bid goes out on a connection already open,
// with no new handshake. (The share's own connection cache is not safe across
// threads in libcurl 7.88.) A handle serves one transfer at a time.
class TCurlShare final {
public:
  static TCurlShare& Instance() {
    static TCurlShare instance;
    return instance;
  }
  static CURLSH* Get() { return Instance().share; }

  // The idle handle that last served `key`, or a new one.
  CURLM* TakeMulti(const std::string& key) {
    {
      std::lock_guard lock(poolMutex);
      for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
        if (it->first != key) continue;
        CURLM* multi = it->second;
        idle.erase(std::next(it).base());
        return multi;
      }
    }
    return curl_multi_init();
  }
  // Back among the idle ones, the oldest closed past kIdleHandles.
  void GiveMulti(const std::string& key, CURLM* multi) {
    CURLM* oldest = nullptr;
    {
      std::lock_guard lock(poolMutex);
      idle.emplace_back(key, multi);
      if (idle.size() > kIdleHandles) {
        oldest = idle.front().second;
        idle.pop_front();
      }
    }
    if (oldest) curl_multi_cleanup(oldest);
  }

private:
  TCurlShare() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    PrepareTrust();
  }
  ~TCurlShare() {
    for (auto& [key, multi] : idle) curl_multi_cleanup(multi);
    curl_share_cleanup(share);
  }

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<TCurlShare*>(self)->locks[static_cast<std::size_t>(data) % kLocks].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<TCurlShare*>(self)->locks[static_cast<std::size_t>(data) % kLocks].unlock();
  }

  static constexpr std::size_t kLocks = CURL_LOCK_DATA_LAST;
  // Seven slots and the spare, and room for the hosts they go to.
  static constexpr std::size_t kIdleHandles = 16;
  std::array<std::mutex, kLocks> locks;
  CURLSH* share = nullptr;
  std::mutex poolMutex;
  std::deque<std::pair<std::string, CURLM*>> idle;  // the last given at the back
};

bool IsRedirect(long code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

struct TEasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct TListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct TMultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

const std::string& TextEnd() {
  static const std::string t = Sj("通信終了");
  return t;
}

const std::string& TextStatus() {
  static const std::string t = Sj("ステータスエラー ");
  return t;
}
const std::string& TextDiskFull() {
  static const std::string t = Sj("ディスクの空き領域が足りません");
  return t;
}
const std::string& TextTooLarge() {
  static const std::string t = Sj("受信データが大きすぎます");
  return t;
}
const std::string& TextForeignRedirect() {
  static const std::string t = Sj("リダイレクト先がサービス外です");
  return t;
}
const std::string& TextCertificate() {
  static const std::string t = Sj("サーバー証明書を確認できません");
  return t;
}
const std::string& TextTlsFailed() {
  static const std::string t = Sj("暗号化通信を確立できません");
  return t;
}

// "scheme://host[:port]", the port left out where it is the scheme's own.
std::string OriginOf(const TUrlParts& parts) {
  const bool ownPort = (parts.Scheme == "http" && parts.Port == 80) ||
                       (parts.Scheme == "https" && parts.Port == 443);
  return parts.Scheme + "://" + parts.Host +
         (ownPort ? std::string() : ":" + std::to_string(parts.Port));
}

// The desktop's proxy for `origin`, as libcurl names it; empty: direct.
std::string SystemProxyFor(const std::string& origin) {
  const QNetworkProxyQuery query(QUrl(QString::fromLatin1(origin + "/")));
  const QList<QNetworkProxy> found = QNetworkProxyFactory::systemProxyForQuery(query);
  if (found.isEmpty()) return {};
  const QNetworkProxy& p = found.front();
  const std::string hostPort = p.hostName().toStdString() + ":" + std::to_string(p.port());
  if (p.type() == QNetworkProxy::HttpProxy || p.type() == QNetworkProxy::HttpCachingProxy)
    return "http://" + hostPort;
  if (p.type() == QNetworkProxy::Socks5Proxy) return "socks5h://" + hostPort;
  return {};
}

}  // namespace

// The state of one request while libcurl runs it on the worker thread.
struct THttpTransfer {
  THttpThread& worker;
  CURL* easy;
  QFile file;
  bool statusKnown = false;
  bool discardBody = false;  // the body of a redirect
  bool statusError = false;
  bool writeFailed = false;
  bool stopped = false;
  bool stalled = false;
  bool tooLarge = false;
  std::int64_t hopBytes = 0;  // body bytes of the hop in flight, kept or not
  // Bytes moved so far in the hop, sampled at most every kSampleGap: the
  // stall watch's look back over its last StallTimeout seconds.
  struct TSample {
    std::chrono::steady_clock::time_point at;
    curl_off_t moved;
  };
  static constexpr auto kSampleGap = std::chrono::milliseconds(100);
  std::deque<TSample> samples;
  std::chrono::steady_clock::time_point hopStart;
  // What libcurl was told for the hop in flight; it keeps the pointers.
  std::string target, known, proxyUrl;
  std::string poolKey;  // the proxy and origin of the hop in flight

  THttpTransfer(THttpThread& w, CURL* e) : worker(w), easy(e), file(w.FileName) {}

  // Created only once the status says the answer is kept; an existing file is emptied.
  bool OpenFile() {
    if (file.isOpen()) return true;
    // A new page file is the user's alone, like the data folder it lies in;
    // a link left in its place is never written through.
    const int fd = OpenPageFile(QFile::encodeName(worker.FileName).toStdString());
    if (fd < 0) return false;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      return false;
    }
    worker.received.store(0);
    worker.ReportProgress();
    return true;
  }

  std::size_t Body(const char* data, std::size_t total) {
    // Counted as it comes: libcurl's own size limit acts only on a length
    // the head announces. A redirect's body counts too, or one without end
    // would be read for ever.
    hopBytes += static_cast<std::int64_t>(total);
    if (hopBytes > worker.MaxBodyBytes) {
      tooLarge = true;
      return 0;
    }
    if (!statusKnown) {
      statusKnown = true;
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      if (IsRedirect(code)) {
        discardBody = true;
      } else if (code != 200 && code != 206) {
        statusError = true;
        return 0;
      } else if (!OpenFile()) {
        writeFailed = true;
        return 0;
      }
    }
    if (discardBody) return total;
    // The body goes in pieces of 1024 bytes, the stop request looked at
    // before each. The pieces that pass are written with one call, since a
    // write per piece costs far more than the bytes themselves; each piece is
    // then counted and reported.
    std::size_t accepted = 0;
    while (accepted < total && !worker.terminateRequested.load())
      accepted += std::min(kPiece, total - accepted);
    if (accepted > 0 &&
        file.write(data, static_cast<qint64>(accepted)) != static_cast<qint64>(accepted)) {
      writeFailed = true;
      return 0;
    }
    for (std::size_t offset = 0; offset < accepted; offset += kPiece) {
      worker.received.fetch_add(static_cast<std::int64_t>(std::min(kPiece, accepted - offset)));
      worker.ReportProgress();
    }
    if (accepted < total) {
      stopped = true;
      return 0;
    }
    return total;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* self) {
    return static_cast<THttpTransfer*>(self)->Body(data, size * n);
  }
  // Stall watch: a hop that moved fewer than LowSpeedBytes a second over its
  // last StallTimeout seconds is stalled, whether it is silent or sends a
  // byte now and then. libcurl's own low-speed check averages over several
  // seconds, so after a burst it notices silence late; this one looks back
  // exactly the time-out's length.
  static int OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& t = *static_cast<THttpTransfer*>(self);
    if (t.worker.abandoned.load() || t.worker.terminateRequested.load()) return 1;
    const auto now = std::chrono::steady_clock::now();
    const curl_off_t moved = down + up;
    if (now - t.samples.back().at >= kSampleGap) t.samples.push_back({now, moved});
    // The newest sample at or before the window's start stays first.
    const auto window = std::chrono::seconds(t.worker.StallTimeout);
    while (t.samples.size() > 1 && t.samples[1].at <= now - window) t.samples.pop_front();
    if (now - t.hopStart >= window &&
        moved - t.samples.front().moved < t.worker.LowSpeedBytes * t.worker.StallTimeout) {
      t.stalled = true;
      return 1;
    }
    return 0;
  }

  // Options that hold for every hop of the request.
  void SetUp(curl_slist* headers) {
    CURL* h = easy;
    curl_easy_setopt(h, CURLOPT_SHARE, TCurlShare::Get());
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Bidwarden");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION,
                     0L);  // followed by the worker, so each target is ours
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    // Refuses at once an answer whose head announces more; Body counts the rest.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(worker.MaxBodyBytes));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, worker.ConnectTimeout);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &THttpTransfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &THttpTransfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // Environment proxies never apply: the settings alone decide.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "");
    UseTrust(h);
  }

  // One hop's request: the raw request line to `parts`, through the proxy
  // the settings choose. A POST sends `body` (the query of the first hop's
  // address, which its request line then leaves out).
  void Aim(const TUrlParts& parts, bool post, bool firstHop, const std::string& body) {
    std::string object = parts.Path;
    if (!(post && firstHop)) object += parts.Extra;
    const std::optional<std::string> line = RequestLineBytes(object);
    if (!line) throw EInternetDownLoad("HttpOpenRequest Error");
    const std::string origin = OriginOf(parts);
    const std::string proxy = worker.ProxyFor(parts, origin);
    // Through a plain proxy the request line carries the absolute address.
    target = (!proxy.empty() && parts.Scheme == "http" && !proxy.starts_with("socks"))
                 ? origin + *line
                 : *line;
    // libcurl sends `target` as it is; the address it is told about is only
    // what cookie paths and relative redirects are matched against, so it
    // carries the real path (the query plays no part in either).
    known = origin + RequestLineBytes(parts.Path).value_or("/");
    proxyUrl = proxy;
    poolKey = proxy + " " + origin;
    curl_easy_setopt(easy, CURLOPT_URL, known.c_str());
    curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, proxyUrl.c_str());
    if (post) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
  }

  // How a hop ended: the next address for a redirect, nothing when the
  // answer is in the file; a failure throws its text.
  std::optional<TUrlParts> EndOfHop(CURLcode rc, int hop) {
    static const std::string textTimeout = Sj("通信タイムアウト");
    if (tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
      // What was written of it is no page; a file it never reached stays.
      if (file.isOpen()) {
        file.close();
        QFile::remove(worker.FileName);
      }
      throw EInternetDownLoad(TextTooLarge());
    }
    if (writeFailed) throw EInternetDownLoad(TextDiskFull());
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    worker.StatusCode = static_cast<std::uint32_t>(code);
    if (statusError) throw EInternetDownLoad(TextStatus() + std::to_string(code));
    if (rc != CURLE_OK) {
      if (rc == CURLE_OPERATION_TIMEDOUT || stalled) throw EInternetDownLoad(textTimeout);
      // Nothing was sent to a server that is not the service's own.
      if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
        throw EInternetDownLoad(TextCertificate());
      if (rc == CURLE_SSL_CONNECT_ERROR) throw EInternetDownLoad(TextTlsFailed());
      // Cut off after the answer began: what arrived stays in the file.
      if (file.isOpen()) throw EInternetDownLoad("InternetReadFile Error");
      throw EInternetDownLoad("HttpSendRequest Error");
    }
    if (IsRedirect(code)) {
      char* next = nullptr;
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
      // `hop` redirects were followed before this one.
      if (!next || hop >= kMaxRedirects)
        throw EInternetDownLoad(TextStatus() + std::to_string(code));
      // An answer from elsewhere would be saved as the service's.
      if (!IsServiceUrl(next)) throw EInternetDownLoad(TextForeignRedirect());
      std::optional<TUrlParts> parts = SplitUrl(next);
      if (parts) TakeServiceToTls(*parts);
      return parts;
    }
    if (code != 200 && code != 206) throw EInternetDownLoad(TextStatus() + std::to_string(code));
    // An empty body never reached the write step: the file is made here.
    if (!OpenFile()) throw EInternetDownLoad(TextDiskFull());
    return std::nullopt;
  }

  void StartHop() {
    statusKnown = false;
    discardBody = false;
    hopBytes = 0;
    hopStart = std::chrono::steady_clock::now();
    samples.assign(1, {hopStart, 0});
  }
};

THttpThread::THttpThread(std::string url, bool useCache, QString fileName, const TAppSettings& s,
                         TOutside& outsideWorld, TTransferReport reporter)
    : Url(std::move(url)),
      FileName(std::move(fileName)),
      UseCache(useCache),
      settings{s.Alive, s.Regist, s.LocalNotUse, s.ConnectCheck, s.Name, s.Bypass, s.Port},
      outside(outsideWorld),
      report(std::move(reporter)) {
  TCurlShare::Get();  // set up libcurl on the main thread, before any worker runs
}

THttpThread::THttpThread(TOutside& outsideWorld)
    : settings{false, false, false, false, {}, {}, 0}, outside(outsideWorld), spare(true) {
  TCurlShare::Get();
  start();
}

void THttpThread::Assign(std::string url, bool useCache, QString fileName, const TAppSettings& s,
                         TTransferReport reporter) {
  Url = std::move(url);
  UseCache = useCache;
  FileName = std::move(fileName);
  settings = {s.Alive, s.Regist, s.LocalNotUse, s.ConnectCheck, s.Name, s.Bypass, s.Port};
  report = std::move(reporter);
}

bool THttpThread::WaitForRequest() {
  std::unique_lock lock(requestMutex);
  requestGiven.wait(lock, [this] { return resumed || abandoned.load(); });
  return !abandoned.load();
}

THttpThread::~THttpThread() {
  if (isRunning()) {
    Abandon();
    wait();
  }
}

void THttpThread::Resume() {
  if (FreshAnswer) QFile::remove(FileName);
  connect(this, &QThread::finished, this, &THttpThread::Finish);
  if (spare) {
    // The request, set before, is seen by the thread once it wakes.
    {
      std::lock_guard lock(requestMutex);
      resumed = true;
    }
    requestGiven.notify_one();
    return;
  }
  start();
  // A new thread starts on the processor of the thread that made it and
  // waits there until that one sleeps or the scheduler moves it: 2 ms and
  // more behind the window's own work after a start (a fired bid's row
  // changing, the rest of the tick). Let it run now; it sends its request
  // and waits for the answer in a fraction of a millisecond.
  sched_yield();
}

void THttpThread::Finish() {
  wait();
  // Whoever abandoned the worker deletes it.
  if (abandoned.load()) return;
  // What a failed transfer left of a fresh answer (a cut body) is no answer.
  if (FreshAnswer && !ErrorText.empty()) QFile::remove(FileName);
  if (OnTerminate) {
    const auto done = std::move(OnTerminate);
    OnTerminate = nullptr;
    done();
  }
  deleteLater();
}

void THttpThread::AbandonSoon() {
  {
    std::lock_guard lock(requestMutex);
    abandoned.store(true);
    terminateRequested.store(true);
  }
  requestGiven.notify_all();
  WakeTransfer();
}

void THttpThread::Terminate() {
  terminateRequested.store(true);
  WakeTransfer();
}

void THttpThread::WakeTransfer() {
  std::lock_guard lock(wakeMutex);
  if (waitingOn) curl_multi_wakeup(static_cast<CURLM*>(waitingOn));
}

int THttpThread::Perform(void* easyHandle, const std::string& poolKey) {
  CURL* easy = static_cast<CURL*>(easyHandle);
  std::unique_ptr<CURLM, TMultiDeleter> multi(TCurlShare::Instance().TakeMulti(poolKey));
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  {
    std::lock_guard lock(wakeMutex);
    waitingOn = multi.get();
  }
  CURLcode result = CURLE_OK;
  for (;;) {
    // A stop that came while libcurl waited (a server that sends nothing)
    // ends the transfer here, not at the time-outs; the progress callback
    // does the same between pieces of data.
    if (terminateRequested.load()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  {
    std::lock_guard lock(wakeMutex);
    waitingOn = nullptr;
  }
  curl_multi_remove_handle(multi.get(), easy);
  // A stopped or abandoned transfer may have left its connection half used;
  // libcurl closes such a one itself, and the handle goes back either way.
  TCurlShare::Instance().GiveMulti(poolKey, multi.release());
  return result;
}

std::vector<int> THttpThread::Warm(const std::vector<std::string>& urls) {
  // As Execute reads them, for the proxy of each origin.
  ProxyText = ProxyTextOf(settings.Name, settings.Port);
  BypassText = BypassTextOf(settings.Bypass, settings.LocalNotUse);
  std::vector<int> sockets;
  for (const std::string& url : urls) {
    int socket = -1;
    std::optional<TUrlParts> parts = SplitUrl(url);
    std::unique_ptr<CURL, TEasyDeleter> easy(parts ? curl_easy_init() : nullptr);
    if (easy && !terminateRequested.load()) {
      TakeServiceToTls(*parts);
      const std::string origin = OriginOf(*parts);
      const std::string proxy = ProxyFor(*parts, origin);
      // The key a request to this origin takes its handle by (see THttpTransfer::Aim).
      const std::string poolKey = proxy + " " + origin;
      const std::string root = origin + "/";
      CURL* h = easy.get();
      curl_easy_setopt(h, CURLOPT_SHARE, TCurlShare::Get());
      curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
      curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(h, CURLOPT_USERAGENT, "Bidwarden");
      curl_easy_setopt(h, CURLOPT_URL, root.c_str());
      curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
      curl_easy_setopt(h, CURLOPT_NOPROXY, "");
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ConnectTimeout);
      curl_easy_setopt(h, CURLOPT_TIMEOUT, ConnectTimeout);
      // Whatever the answer, it is not kept; only the connection is.
      curl_easy_setopt(
          h, CURLOPT_WRITEFUNCTION,
          +[](char*, std::size_t size, std::size_t n, void*) { return size * n; });
      UseTrust(h);
      CURLM* multi = TCurlShare::Instance().TakeMulti(poolKey);
      if (multi && curl_multi_add_handle(multi, h) == CURLM_OK) {
        CURLcode result = CURLE_OK;
        for (int running = 1; running > 0 && !terminateRequested.load();) {
          if (curl_multi_perform(multi, &running) != CURLM_OK) break;
          if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
          if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) result = msg->data.result;
        curl_socket_t active = CURL_SOCKET_BAD;
        // Asked while the handle is still in the multi that keeps the connection.
        if (result == CURLE_OK &&
            curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &active) == CURLE_OK &&
            active != CURL_SOCKET_BAD)
          socket = static_cast<int>(active);
        curl_multi_remove_handle(multi, h);
      }
      if (multi) TCurlShare::Instance().GiveMulti(poolKey, multi);
    }
    sockets.push_back(socket);
  }
  return sockets;
}

void THttpThread::Abandon(QDeadlineTimer deadline) {
  AbandonSoon();
  if (isRunning()) wait(deadline);
}

// No report makes the worker wait for the main thread: each runs there in the
// order it was made, and all of them before the completion, which the
// thread's end queues behind them. A bid's answer is read a thread round
// trip sooner; an exit drops what has not run yet.
void THttpThread::Report(std::string_view text, bool toLog) {
  if (abandoned.load()) return;
  QMetaObject::invokeMethod(
      this,
      [this, line = std::string(text), toLog] {
        if (!abandoned.load()) report(line, toLog);
      },
      Qt::QueuedConnection);
}

// The main thread shows the count as it is when the report runs, and a
// report already on its way takes the newer count along. The panel shows
// what it would after each piece, but a 10 MB body no longer costs ten
// thousand thread round trips.
void THttpThread::ReportProgress() {
  if (progressPending.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        static const std::string unit = Sj("バイト受信");
        progressPending.store(false);
        if (abandoned.load()) return;
        report(std::to_string(received.load()) + unit, false);
      },
      Qt::QueuedConnection);
}

void THttpThread::run() {
  if (spare && !WaitForRequest()) return;
  try {
    Execute();
  } catch (const EInternetDownLoad& e) {
    ErrorText = e.what();
    Report(ErrorText, true);
  } catch (const std::exception& e) {
    ErrorText = e.what();
    Report(ErrorText, true);
  }
}

void THttpThread::Execute() {
  static const std::string textSkip = Sj("通信スキップ");
  static const std::string textStart = Sj("通信開始");
  static const std::string textOffline = Sj("インターネットに接続されていません");

  // Stopped before it got its turn: nothing is sent, the file stays as it is.
  if (terminateRequested.load()) {
    Report(TextEnd(), true);
    return;
  }
  if (UseCache && IsOwnSavedPage(FileName)) {
    Report(textSkip, true);
    return;
  }
  // Neither the start report nor the connection check waits for the main
  // thread: a bid's request must not wait for the window to repaint.
  Report(textStart, false);

  std::optional<TUrlParts> parts = SplitUrl(Url);
  if (parts) TakeServiceToTls(*parts);

  if (settings.ConnectCheck && !outside.IsConnected()) throw EInternetDownLoad(textOffline);

  ProxyText = ProxyTextOf(settings.Name, settings.Port);
  BypassText = BypassTextOf(settings.Bypass, settings.LocalNotUse);

  std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
  if (!easy) throw EInternetDownLoad("InternetOpen Error");
  if (!parts) throw EInternetDownLoad("InternetConnect Error");

  THttpTransfer transfer(*this, easy.get());
  std::unique_ptr<curl_slist, TListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
  transfer.SetUp(headers.get());

  // The mail form: POST of the path, the query with its "?" as the body.
  bool post = IsPostQuery(parts->Extra);
  const std::string body = post ? parts->Extra : std::string();
  for (int hop = 0;; ++hop) {
    transfer.Aim(*parts, post, hop == 0, body);
    // Everything is ready: only the moment is awaited, then the request goes.
    if (hop == 0 && WaitTurn && !WaitTurn(*this)) {
      terminateRequested.store(true);
      Report(TextEnd(), true);
      return;
    }
    transfer.StartHop();
    const CURLcode rc = static_cast<CURLcode>(Perform(easy.get(), transfer.poolKey));
    if (abandoned.load()) return;
    // Stopped while waiting or mid-body: what arrived stays, as "通信終了".
    if (rc == CURLE_ABORTED_BY_CALLBACK && terminateRequested.load() && !transfer.stalled)
      transfer.stopped = true;
    if (transfer.stopped) break;
    // A redirect gives the next address; every failure throws.
    std::optional<TUrlParts> next = transfer.EndOfHop(rc, hop);
    if (!next) break;
    // As browsers do: after 301, 302 and 303 the next request is a GET.
    if (post && StatusCode != 307 && StatusCode != 308) post = false;
    parts = std::move(next);
  }
  transfer.file.close();
  Report(TextEnd(), true);
}

std::string THttpThread::ProxyFor(const TUrlParts& parts, const std::string& origin) const {
  if (settings.Regist) return SystemProxyFor(origin);
  if (settings.Alive && !BypassesProxy(parts.Host, BypassText)) return ProxyText;
  return {};
}

}  // namespace bw
