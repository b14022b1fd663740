/*
 * Gives the sim tests a curl client that uses the sim as its HTTP proxy, readers that pull fields
 * out of pages, and a fixture that fills and starts the sim. A test fetches an EUC-JP page through
 * Client, turns it into Shift_JIS with SjFromEuc and hands it to a reader, so expected Japanese
 * texts must go through Sj. The readers search for fixed byte markers and count offsets from them
 * instead of parsing HTML, so even a small change to the markup can change what they return. The
 * fixture freezes the clock, which the expected times rest on.
 */
#include "SimTestSupport.h"

#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace bw::simtest {
namespace {

// Strict conversion: nullopt on any invalid byte.
std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Four bytes per input byte is more than these encodings need, so iconv does not run out of
  // room, and the extra 16 keep the buffer non-empty for empty input. The unused tail, dstLeft, is
  // cut off afterwards.
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

size_t WriteTo(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

// "The text from X+k" of the reader descriptions: from the 1-based position
// of X's first occurrence (0 when absent) plus k.
std::string From(const std::string& s, const std::string& marker, size_t k) {
  const size_t p = s.find(marker);
  const size_t p1 = p == std::string::npos ? 0 : p + 1;
  // Worked in 1-based terms: for abXYcd with marker XY and k 2, p1 is 3 and start is 4, giving cd.
  // An absent marker need not give an empty result: with k 2 the text from the second byte on
  // comes back, while with k 0 the unsigned start wraps to a huge number and the result is empty.
  const size_t start = p1 + k - 1;
  return start >= s.size() ? std::string() : s.substr(start);
}

std::string StripTags(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '<') {
      const size_t e = s.find('>', i);
      if (e == std::string::npos) break;
      i = e;
    } else if (c == '"') {
      out.push_back(' ');
    } else if (c == '\r' || c == '\n') {
    } else if (c == '&') {
      out.push_back(' ');
      // With the loop's own step this passes six bytes, the length of an nbsp entity, so 1,500,
      // the entity and the yen sign come out with one blank in between.
      i += 5;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string Sj(std::string_view utf8) { return Iconv("CP932", "UTF-8", utf8).value_or("<bad>"); }
std::string Euc(std::string_view utf8) {
  return Iconv("EUC-JP-MS", "UTF-8", utf8).value_or("<bad>");
}
std::string SjFromEuc(std::string_view euc) {
  return Iconv("CP932", "EUC-JP-MS", euc).value_or("<bad>");
}
bool IsEucJp(std::string_view bytes) { return Iconv("UTF-8", "EUC-JP-MS", bytes).has_value(); }

// Builds the same shape as the end time that ScanItem normalises, with the seconds fixed at 00, so
// the two compare as strings. It uses the time zone of the process.
std::string EndText(bw::sim::TimePoint t) {
  const std::time_t s = static_cast<std::time_t>(bw::sim::UnixSeconds(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d %H:%M:00", &tm);
  return buf;
}

Client::Client(const bw::sim::Sim& sim) : curl_(curl_easy_init()) {
  const std::string proxy = sim.ProxyAddress();
  curl_easy_setopt(curl_, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl_, CURLOPT_NOPROXY,
                   "");  // never around the sim, whatever the environment says
  // Turns on the cookie engine, without which the login cookie would not go out with the following
  // requests.
  curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http");
}

Client::~Client() { curl_easy_cleanup(curl_); }

Reply Client::Get(const std::string& url) {
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
  return Run();
}

Reply Client::Post(const std::string& url, const std::string& body) {
  curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
  // The size goes first: COPYPOSTFIELDS copies as many bytes as the size set by then, so the other
  // order could copy by the size of an earlier post.
  curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, body.c_str());
  return Run();
}

Reply Client::Login(const std::string& id, const std::string& password) {
  return Get(kLogin + "/config/login?.tries=1&&.src=auc&&.done=" + Page(1) +
             "/jp/show/mystatus?select=watchlist&&login=" + id + "&&passwd=" + password);
}

Reply Client::Run() {
  Reply r;
  curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteTo);
  // Set anew for each request, because the targets are members of this call's Reply and the
  // pointers from the previous call are stale.
  curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &r.body);
  curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, WriteTo);
  curl_easy_setopt(curl_, CURLOPT_HEADERDATA, &r.headers);
  curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  r.code = curl_easy_perform(curl_);
  curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &r.status);
  char* url = nullptr;
  // The string belongs to the handle, so it is copied into the Reply. After redirects it is the
  // last address, as status is the last status.
  curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &url);
  if (url) r.url = url;
  return r;
}

RawReply RawExchange(uint16_t port, const std::string& request, std::chrono::milliseconds wait,
                     size_t limit) {
  RawReply out;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return out;
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const auto start = std::chrono::steady_clock::now();
  char buf[8192];
  while (out.bytes.size() < limit) {
    pollfd p{fd, POLLIN, 0};
    // The wait bounds each silence, not the whole exchange: a server that keeps sending is read
    // until limit or close. Running out of time leaves closed false, which tells a quiet open
    // connection from a closed one.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      out.closed = true;
      break;
    }
    if (out.firstByte.count() < 0)
      out.firstByte = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
    out.bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

void SimTest::SetUp() {
  using bw::sim::Auction;
  sim.Clock().Freeze();
  sim.Clock().Set(Now());
  sim.AddAccount("alice", "pw123");
  sim.AddAccount("bob", "bobpw");
  // A negative left makes an auction that has already ended, such as a1c5 at -2h. The auctions
  // stay local until PutAuction, so the changes made after this call still count.
  auto make = [&](std::string id, std::string title, long long price, std::chrono::seconds left) {
    Auction a;
    a.id = std::move(id);
    a.title = std::move(title);
    a.seller = "s1";
    a.startPrice = 1000;
    a.price = price;
    a.bidUnit = 100;
    a.start = Now() - 72h;
    a.end = Now() + left;
    return a;
  };
  auto bidBy = [&](Auction& a, const std::string& who) {
    a.bidder = who;
    a.bids += 1;
    a.history.push_back({who, a.price, Now() - 1h});
  };
  Auction b101 = make("b101", "テスト ギター 本体", 1500, 48h);
  bidBy(b101, "bob");
  Auction c202 = make("c202", "エレキギター 入門セット", 2000, 10min);
  c202.autoExtend = false;
  c202.wishPrice = 5000;
  c202.isNew = true;
  bidBy(c202, "bob");
  Auction n303 = make("303", "ワインボトル", 1000, 3h);
  Auction d404 = make("d404", "古いラジオ", 800, -1h);
  bidBy(d404, "bob");
  Auction a1c5 = make("a1c5", "落札した本", 2500, -2h);
  a1c5.seller = "s2";
  a1c5.feedback = "良い";
  bidBy(a1c5, "alice");
  Auction b606 = make("b606", "出品中の時計", 3000, 5h);
  b606.seller = "alice";
  bidBy(b606, "bob");
  Auction n707 = make("707", "売れたカメラ", 9000, -5h);
  n707.seller = "alice";
  bidBy(n707, "bob");
  Auction b808 = make("b808", "入札中のレコード", 1200, 24h);
  bidBy(b808, "alice");
  // Alice's role decides the list: she is the highest bidder of b808 (bidding) and a1c5 (won) and
  // the seller of b606 (selling) and 707 (closed).
  for (Auction* a : {&b101, &c202, &n303, &d404, &a1c5, &b606, &n707, &b808}) sim.PutAuction(*a);
  sim.Watch("alice", {"b101", "c202", "303", "d404"});
  std::string error;
  // Started last, once the data is in place. A failed ASSERT in SetUp makes gtest skip the test
  // body.
  ASSERT_TRUE(sim.Start(&error)) << error;
}

StatusScan ScanStatus(const std::string& page, int mode) {
  StatusScan s;
  const size_t start = page.find("dcdcdc");
  if (start == std::string::npos) return s;
  std::string W = page.substr(start + 1);
  const size_t b = W.find("b>"), c = W.find("</b");
  if (b != std::string::npos && c != std::string::npos && c > b) {
    // T runs from the opening bold mark to the closing one, and the ID is what lies between its
    // first and last blank, as in a greeting, alice and a suffix. Without two blanks loginId stays
    // empty.
    const std::string T = W.substr(b, c - b);
    const size_t s1 = T.find(' '), s2 = T.rfind(' ');
    if (s1 != std::string::npos && s2 > s1 + 1) s.loginId = T.substr(s1 + 1, s2 - s1 - 1);
  }
  const size_t e = W.find(Sj("前の5")), n = W.find(Sj("次の5"));
  if (e != std::string::npos && n != std::string::npos && n > e) {
    const std::string T = W.substr(e, n - e);
    const size_t h = T.find("href=");
    // Both places are 1-based: g1 is the first byte after href and its quote, q1 the closing
    // quote. With href at index 2 and a one-byte link, g1 is 9 and q1 is 10, so one byte is taken.
    const size_t g1 = (h == std::string::npos ? 0 : h + 1) + 6;
    const size_t q = T.find("\">");
    const size_t q1 = q == std::string::npos ? 0 : q + 1;
    if (q1 > g1) s.nextLink = T.substr(g1 - 1, q1 - g1);
  }
  if (W.find(Sj("トル<")) == std::string::npos) {
    s.ok = s.empty = W.find(Sj("ありません")) != std::string::npos;
    return s;
  }
  s.ok = true;
  W = From(W, Sj("トル<"), 0);
  W = From(W, "/tr", 0);
  // Lives outside the loop, so title, ID, price and third keep the value of the row before when a
  // row has no such part.
  ListRowScan f;
  while (W.find("<tr") != std::string::npos) {
    f.mark.clear();
    bool newMark = false;
    W = From(W, "<tr", 3);
    const size_t l = W.find("<tr");
    if (W.empty()) break;
    std::string R = l == std::string::npos ? W.substr(0, W.size() - 1) : W.substr(0, l);
    if (R.find("size") != std::string::npos) continue;
    const size_t ap = R.find("/a>");
    const long A = ap == std::string::npos ? -1 : static_cast<long>(ap);  // (1-based position) - 1
    // A is the 0-based place of the slash and so the 1-based place of the bracket before it; a - u
    // bytes from the link's start therefore end just before the closing tag.
    const long a = A > 0 ? A : static_cast<long>(R.size());
    const size_t up = R.find("a href");
    const long u = up == std::string::npos ? 0 : static_cast<long>(up) + 1;
    if (a - u > 0) {
      std::string t = R.substr(static_cast<size_t>(u > 0 ? u - 1 : 0), static_cast<size_t>(a - u));
      if (auto gt = t.find('>'); gt != std::string::npos) t = t.substr(gt + 1);
      for (char& ch : t)
        if (ch == '"') ch = ' ';
      f.title = t;
    }
    const size_t le = R.find("\">");
    if (le != std::string::npos && le > 0) {
      // Takes the last path segment before the first closing quote: an address ending in
      // /jp/auction/b101 gives b101.
      std::string id = R.substr(0, le);
      if (auto sl = id.rfind('/'); sl != std::string::npos) id = id.substr(sl + 1);
      f.id = id;
    }
    if (mode == 5) {
      const size_t bp = R.find("<b>");
      if (bp != std::string::npos && R.substr(0, bp + 1).find("(new)") != std::string::npos)
        newMark = true;
    }
    if (A >= 1) R = R.substr(static_cast<size_t>(A - 1));
    R = From(R, "<b>", 3);
    if (size_t pe = R.find("</b>"); pe != std::string::npos && pe > 0) f.price = R.substr(0, pe);
    R = From(R, "<small>", 7);
    if (size_t se = R.find("</small>"); se != std::string::npos && se > 0) {
      std::string t = R.substr(0, se);
      const size_t gt = t.find('>');
      const long i = (gt == std::string::npos ? 0 : static_cast<long>(gt) + 1) + 1;
      const size_t mp = t.find("</A");
      const long m = mp == std::string::npos ? 0 : static_cast<long>(mp) + 1;
      // Keeps the text of a link, and leaves plain text as it is: without a closing A, m is 0 and
      // i at least 1, so the difference is negative.
      if (m - i >= 0) t = t.substr(static_cast<size_t>(i - 1), static_cast<size_t>(m - i));
      f.third = t;
    }
    if (mode == 5 && R.find("<td") != std::string::npos) {
      const std::string X = R.substr(R.find("<td"));
      if (size_t k = X.find("</td", 1); k != std::string::npos)
        f.third = StripTags(X.substr(0, k)).substr(0, 255);
    }
    // No right-aligned cell means no time, and such a cell with no nbsp in the rest of the row
    // means ended; otherwise the time is read past the optional RED and B marks.
    if (R.find("right>") == std::string::npos) {
      f.remaining.clear();
    } else if (R.find("&nbsp") == std::string::npos) {
      f.remaining = Sj("終了");
    } else {
      R = From(R, "right>", 6);
      if (R.find("RED>") != std::string::npos) {
        R = From(R, "RED>", 4);
        if (R.find("<B>") != std::string::npos) R = From(R, "<B>", 3);
      }
      if (size_t lt = R.find('<'); lt != std::string::npos && lt > 0) {
        std::string t = R.substr(0, lt), out;
        for (size_t k = 0; k < t.size(); ++k) {
          if (t[k] == '&') {
            out.push_back(' ');
            k += 5;
          } else {
            out.push_back(t[k]);
          }
        }
        f.remaining = out;
      }
    }
    if (mode == 3) {
      const size_t fp = R.find("?t="), mp = R.find("&nr=");
      if (fp != std::string::npos && mp != std::string::npos && mp > fp + 3)
        f.third = R.substr(fp + 3, mp - fp - 3);
    }
    // A row whose ID is longer than 10 bytes is dropped. The rest are copied, so the dash for
    // modes 3 and 4 does not get into f.
    if (f.id.size() <= 10) {
      ListRowScan row = f;
      if (mode == 3 || mode == 4) row.remaining = "-";
      row.mark = newMark ? "(new)" : "-";
      s.rows.push_back(row);
    }
  }
  return s;
}

ItemScan ScanItem(const std::string& page) {
  ItemScan s;
  const size_t start = page.find(Sj("商品の情報"));
  if (start == std::string::npos) return s;
  s.found = true;
  std::string W = page.substr(start);
  int i = 0;
  // Counts filled rows, not rows seen, so highlighted ones come on top of the eleven.
  while (i < 11) {
    const size_t a = W.find("<TR>"), b = W.find("</TR>");
    if (a == std::string::npos || b == std::string::npos) break;
    const size_t from = a == 0 ? 0 : a - 1;
    std::string T = b >= from ? W.substr(from, b - from) : std::string();
    // Stricter than either reading of "highlighted": bgcolor anywhere in the row.
    const bool highlighted = T.find("bgcolor") != std::string::npos;
    const size_t td = T.find("/TD>");
    T = td != std::string::npos ? T.substr(td + 4) : T.substr(std::min<size_t>(3, T.size()));
    const std::string text = StripTags(T).substr(0, 63);
    if (highlighted)
      s.rows[0] = text;
    else
      s.rows[static_cast<size_t>(i++)] = text;
    W = W.substr(b + 5);
  }
  // The rows read so far have been cut from W, so the same words inside one of them do not clear
  // the flag.
  if (W.find(Sj("自動延長")) != std::string::npos) s.autoExtend = false;
  if (size_t p = s.rows[3].find(" ("); p != std::string::npos)
    s.rows[3] = s.rows[3].substr(0, p + 1);
  const std::string& r = s.rows[9];
  if (r.empty()) return s;
  size_t k = 0;
  bool valid = true;
  // Reads one or two digits and moves k past them; the range is tested when there is a second
  // digit. The k += 3 between fields passes a two-byte Shift_JIS unit sign and a blank. Month 5,
  // day 7, hour 9 and minute 3 thus come out as 05/07 09:03:00.
  auto field = [&](int lo, int hi) {
    int v = 0;
    auto digit = [&] { return k < r.size() && r[k] >= '0' && r[k] <= '9'; };
    if (digit()) v = r[k] - '0';
    ++k;
    if (digit()) {
      v = v * 10 + (r[k] - '0');
      if (v < lo || v > hi) valid = false;
      ++k;
    }
    return v;
  };
  const int mon = field(1, 12);
  k += 3;
  const int day = field(1, 31);
  k += 3;
  const int hour = field(0, 23);
  k += 3;
  const int min = field(0, 59);
  if (valid) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d:00", mon, day, hour, min);
    s.rows[9] = buf;
    s.endTimeOk = true;
  } else {
    s.rows[9].clear();
  }
  return s;
}

namespace {
std::string FormBlock(const std::string& page) {
  const size_t f = page.find("<form");
  if (f == std::string::npos) return {};
  const size_t e = page.find("</form");
  return e == std::string::npos || e < f ? std::string() : page.substr(f, e - f);
}
}  // namespace

std::optional<std::string> PreviewToken(const std::string& page) {
  const std::string block = FormBlock(page);
  if (block.find("placebid") == std::string::npos) return std::nullopt;
  const size_t n = block.find("NAME=a");
  if (n == std::string::npos) return std::nullopt;
  // NAME=a, a blank, VALUE= and the opening quote make 14 bytes, so the token starts at n + 14. A
  // missing closing quote gives an empty token, while nullopt is kept for pages without a bid form
  // or its field.
  const size_t q = block.find('"', n + 14);
  return q == std::string::npos ? std::string() : block.substr(n + 14, q - n - 14);
}

std::optional<std::string> MobileValue(const std::string& page) {
  const std::string block = FormBlock(page);
  const size_t p = block.find("passwd");
  if (p == std::string::npos) return std::nullopt;
  const std::string rest = block.substr(p + 7);
  const size_t v = rest.find("value"), s = rest.find("size");
  if (v == std::string::npos || s == std::string::npos) return std::nullopt;
  // The value starts 7 after v, past value= and its quote, and ends at the closing quote, 2 before
  // size. With v 1 and s 12 that is 12 - 2 - 8 = 2 bytes.
  return s >= v + 9 ? rest.substr(v + 7, s - 2 - (v + 7)) : std::string();
}

std::optional<std::string> RatingText(const std::string& page) {
  std::optional<std::string> result;
  const std::string open = Sj("「 "), close = Sj(" 」");
  std::string W = page;
  while (true) {
    const size_t a = W.find(open), b = W.find(close);
    if (a == std::string::npos || b == std::string::npos) break;
    // A further pair overwrites the result, so the last one on the page wins. Cutting W past the
    // closing mark shortens it each round, which is what ends the loop.
    result = b >= a + open.size() ? W.substr(a + open.size(), b - a - open.size()) : std::string();
    W = W.substr(b + close.size());
  }
  return result;
}

}  // namespace bw::simtest
