/*
 * Runs single transfers of THttpThread against servers on the loopback interface and checks what
 * the server was asked, which bytes are left in the file and which lines were reported. Most tests
 * go through Fetch, which takes a worker from Make, resumes it and runs the Qt event loop until
 * the completion callback has counted up. The callbacks write into the fixture, so the fixture has
 * to outlive the worker. Fetch does not empty the reports; a test that compares the whole log
 * after a second transfer clears them first. Options of the worker itself are changed between Make
 * and Resume.
 */
#include "engine/transfer/HttpThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "LoopbackServer.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"

namespace bw {
namespace {

using test::TLoopbackServer;
using test::TRawRequest;
using test::TScriptedAnswer;

// One call of the report callback. The text is copied, since the callback is handed only a view.
struct TReportLine {
  std::string text;
  // True for lines meant for the log; byte counts and the start line come with false.
  bool toLog;
};

// GoogleTest builds a new fixture for each test, so folder, reports and count start empty. The
// environment and the cookie store belong to the process and carry over from test to test.
class HttpThreadTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  TFakeOutside outside;
  TAppSettings settings;
  std::vector<TReportLine> reports;
  // Raised by OnTerminate. Waits compare it with its value before the transfer, so an earlier
  // completion cannot satisfy them.
  int completions = 0;
  // Turns null when the worker is destroyed, so its deletion can be checked without touching the
  // dead object.
  QPointer<THttpThread> last;

  // The connection check is off by default; the ConnectionCheck test turns it on itself.
  HttpThreadTest() { settings.ConnectCheck = false; }

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // The worker is returned before it is resumed, and the fixture does not own it: it deletes
  // itself after its completion, or the test deletes it after Abandon.
  THttpThread* Make(const std::string& url, const QString& file, bool useCache = false) {
    auto* w = new THttpThread(url, useCache, file, settings, outside,
                              [this](std::string_view text, bool toLog) {
                                reports.push_back({std::string(text), toLog});
                              });
    // Both in seconds, and short, so that the tests with a silent server end quickly. Tests that
    // must tell a stop from a time-out raise them before Resume.
    w->ConnectTimeout = 2;
    w->StallTimeout = 1;
    w->OnTerminate = [this] { ++completions; };
    last = w;
    return w;
  }

  // Runs one transfer to its completion and the worker's deletion.
  void Fetch(const std::string& url, const QString& file, bool useCache = false) {
    // Taken before Resume, so the wait below is for this transfer's completion even when the test
    // has already run others.
    const int before = completions;
    THttpThread* w = Make(url, file, useCache);
    w->Resume();
    // A failed ASSERT returns from Fetch only; the calling test goes on with its next line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions > before; }, 15000));
    // A deletion posted with deleteLater waits for the event loop. Delivering it here settles the
    // matter before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull()) << "the worker deletes itself after its completion";
  }

  // Keeps the order of the reports and drops those for the panel only, so a plain successful
  // transfer leaves exactly one line.
  std::vector<std::string> Logged() const {
    std::vector<std::string> out;
    for (const auto& r : reports)
      if (r.toLog) out.push_back(r.text);
    return out;
  }
  // The server stands as the proxy, so that addresses name the service's hosts.
  void UseProxy(const TLoopbackServer& proxy) {
    settings.Alive = true;
    settings.Name = "127.0.0.1";
    settings.Port = proxy.Port();
  }
  std::string LastPanel() const { return reports.empty() ? "" : reports.back().text; }

  // The marker tells a file that is not there from an empty one, which reads as an empty
  // QByteArray.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // WriteOnly truncates what was there, and the QFile closes on return, so the bytes are in place
  // before the transfer starts.
  static void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  static std::string Local(const TLoopbackServer& s, const std::string& pathAndQuery) {
    return "http://" + s.Address() + pathAndQuery;
  }
};

// Logged after a good transfer, and equally after one ended by Terminate, so the log alone does
// not tell the two apart.
const std::string kEnd = Sj("通信終了");

TEST_F(HttpThreadTest, SavesOkAndPartialAnswersAndReportsEachStep) {
  for (const int status : {200, 206}) {
    reports.clear();
    const std::string body(5000, 'x');
    TLoopbackServer server([&](const TRawRequest&) {
      TScriptedAnswer a;
      a.status = status;
      a.body = body;
      return a;
    });
    Fetch(Local(server, "/jp/show/mystatus?select=won"), Path("won.html"));
    EXPECT_EQ(Read(Path("won.html")).toStdString(), body) << status;
    // In Qt's permission bits 0x0070 is the group and 0x0007 everybody else. Mode 0600 reads as
    // 0x6600, which leaves 0 under the mask.
    EXPECT_EQ(QFile::permissions(Path("won.html")) & 0x0077, 0) << "the user's alone";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().text, Sj("通信開始"));
    EXPECT_FALSE(reports.front().toLog);
    // At least the start, one byte count and the end. The index size() - 2 below relies on this.
    ASSERT_GE(reports.size(), 3u);
    // Whatever progress reports were merged, the last one has the full count.
    EXPECT_EQ(reports[reports.size() - 2].text, "5000" + Sj("バイト受信"));
    EXPECT_EQ(LastPanel(), kEnd);
    EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
    EXPECT_EQ(server.Requests().at(0).method, "GET");
    EXPECT_EQ(server.Requests().at(0).target, "/jp/show/mystatus?select=won");
    EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), "Bidwarden");
  }
}

TEST_F(HttpThreadTest, ProgressCountsOnlyRiseAndNoPieceIsLost) {
  std::string body;
  // The letters repeat every 26 bytes and 7000 % 26 is 6, so neighbouring pieces start on
  // different letters and a lost, doubled or swapped piece changes the file.
  for (int i = 0; i < 300000; ++i) body.push_back(static_cast<char>('a' + i % 26));
  TLoopbackServer server([&](const TRawRequest&) {
    TScriptedAnswer a;
    a.body = body;
    a.chunk = 7000;  // pieces that are not a multiple of 1024
    a.pause = std::chrono::milliseconds(1);
    return a;
  });
  Fetch(Local(server, "/big"), Path("big.html"));
  EXPECT_EQ(Read(Path("big.html")).toStdString(), body);
  const std::string unit = Sj("バイト受信");
  // Below zero, so that a first report of 0 bytes still counts as a rise.
  long previous = -1;
  int progressReports = 0;
  for (const auto& r : reports) {
    if (!r.text.ends_with(unit)) continue;
    // Cuts the unit off the end: a text of 7000 and the unit gives the number 7000.
    const long n = std::stol(r.text.substr(0, r.text.size() - unit.size()));
    EXPECT_GT(n, previous);
    previous = n;
    ++progressReports;
  }
  EXPECT_EQ(previous, 300000);
  // Reports may be merged, so the 43 pieces sent give no fixed number of them; two are enough to
  // show that progress came before the end.
  EXPECT_GE(progressReports, 2);
}

TEST_F(HttpThreadTest, EmptyBodyMakesAnEmptyFile) {
  TLoopbackServer server([](const TRawRequest&) { return TScriptedAnswer{}; });
  // The old bytes must go although no body byte arrives to be written over them.
  Write(Path("mail.html"), "old answer");
  Fetch(Local(server, "/x"), Path("mail.html"));
  EXPECT_EQ(Read(Path("mail.html")), QByteArray());
  ASSERT_GE(reports.size(), 2u);
  // The count is reported even when nothing was received.
  EXPECT_EQ(reports[reports.size() - 2].text, "0" + Sj("バイト受信"));
  EXPECT_EQ(LastPanel(), kEnd);
}

TEST_F(HttpThreadTest, OtherStatusesLeaveTheEarlierFile) {
  for (const int status : {404, 500, 204, 304}) {
    reports.clear();
    TLoopbackServer server([&](const TRawRequest&) {
      TScriptedAnswer a;
      a.status = status;
      // HTTP allows no body with 204 and 304, so the script sends none there.
      a.body = status == 204 || status == 304 ? "" : "error page";
      return a;
    });
    // Written anew for each status, so an earlier round cannot hide a change made in this one.
    Write(Path("watchlist.html"), "earlier");
    Fetch(Local(server, "/w"), Path("watchlist.html"));
    EXPECT_EQ(Read(Path("watchlist.html")), QByteArray("earlier")) << status;
    // The status line is the only log line: a failed transfer does not log the normal end as well.
    EXPECT_EQ(Logged(), std::vector<std::string>{Sj("ステータスエラー ") + std::to_string(status)});
    EXPECT_EQ(last.isNull(), true);
  }
}

// Redirects are followed only on the service's hosts: these tests reach
// them through the loopback server as the proxy, in its TLS tunnels.
const std::string kUserHost = "https://user.auctions.yahoo.co.jp";

TEST_F(HttpThreadTest, RedirectsAreFollowedAndJudgedByTheFinalPage) {
  TLoopbackServer server([](const TRawRequest& r) {
    TScriptedAnswer a;
    if (r.target == "/start") {
      a.status = 302;
      a.extraHeaders = "Location: /final?x=1\r\n";
      // Must not turn up in the saved file, which holds the final page only.
      a.body = "redirect body";
    } else if (r.target == "/gone") {
      a.status = 301;
      a.extraHeaders = "Location: /missing\r\n";
    } else if (r.target == "/final?x=1") {
      a.body = "final page";
    } else {
      a.status = 404;
    }
    return a;
  });
  UseProxy(server);
  // The target compared in the handler is a bare path, since the request comes inside the tunnel
  // and not as a whole address.
  Fetch(kUserHost + "/start", Path("a.html"));
  EXPECT_EQ(Read(Path("a.html")), QByteArray("final page"));
  EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});

  reports.clear();
  Write(Path("b.html"), "earlier");
  // The path is 301, then 404. The last status decides, so 404 is logged and the earlier file
  // stays.
  Fetch(kUserHost + "/gone", Path("b.html"));
  EXPECT_EQ(Read(Path("b.html")), QByteArray("earlier"));
  EXPECT_EQ(Logged(), std::vector<std::string>{Sj("ステータスエラー 404")});
}

// Relative Location values are resolved against the address actually asked
// for, as a browser does, not against the host's root.
TEST_F(HttpThreadTest, RelativeRedirectsResolveAgainstTheRequestedPath) {
  TLoopbackServer server([](const TRawRequest& r) {
    TScriptedAnswer a;
    if (r.target == "/jp/show/start?x=1") {
      a.status = 302;
      // Replaces the last segment: /jp/show/start?x=1 becomes /jp/show/next?y=2. Resolved against
      // the root it would be /next?y=2, which gets the 404.
      a.extraHeaders = "Location: next?y=2\r\n";
    } else if (r.target == "/jp/show/next?y=2") {
      a.status = 303;
      // A query alone keeps the path and replaces the old query: /jp/show/next?y=2 becomes
      // /jp/show/next?page=3.
      a.extraHeaders = "Location: ?page=3\r\n";
    } else if (r.target == "/jp/show/next?page=3") {
      a.body = "landed";
    } else {
      a.status = 404;
    }
    return a;
  });
  UseProxy(server);
  Fetch(kUserHost + "/jp/show/start?x=1", Path("r.html"));
  EXPECT_EQ(Read(Path("r.html")), QByteArray("landed"));
  EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
}

// A redirect off the service's hosts fails the transfer before anything is
// asked there; ten redirects are followed, the eleventh is not.
TEST_F(HttpThreadTest, RedirectsStayOnTheServiceAndEndAfterTen) {
  struct Case {
    const char* name;
    std::string location;  // of every redirect
    int redirects;         // before the page
    std::string logged;
    std::size_t requests;
  };
  const std::string elsewhere = Sj("リダイレクト先がサービス外です");
  const Case cases[] = {
      {"another service host", "https://page2.auctions.yahoo.co.jp/p", 1, kEnd, 2},
      // Taken to https: the cookie of the sign-in never goes in the clear.
      {"a service host over http", "http://page2.auctions.yahoo.co.jp/p", 1, kEnd, 2},
      {"a host by number", "http://10.0.0.1:8080/p", 1, elsewhere, 1},
      {"the loopback itself", "http://127.0.0.1/p", 1, elsewhere, 1},
      {"a user part", "http://user.auctions.yahoo.co.jp@10.0.0.1/p", 1, elsewhere, 1},
      {"another port", "http://user.auctions.yahoo.co.jp:8080/p", 1, elsewhere, 1},
      {"another scheme", "ftp://user.auctions.yahoo.co.jp/p", 1, elsewhere, 1},
      {"ten", "/p", 10, kEnd, 11},
      {"eleven", "/p", 11, Sj("ステータスエラー 302"), 11},
  };
  for (const Case& c : cases) {
    reports.clear();
    // Atomic because the handler runs on the server's connection threads.
    std::atomic<int> served{0};
    TLoopbackServer server([&](const TRawRequest&) {
      TScriptedAnswer a;
      // Counts answers from 0: with redirects at 10, answers 0 to 9 redirect and the eleventh is
      // the page.
      if (served++ < c.redirects) {
        a.status = 302;
        a.extraHeaders = "Location: " + c.location + "\r\n";
      } else {
        a.body = "page";
      }
      return a;
    });
    UseProxy(server);
    Write(Path("x.html"), "earlier");
    Fetch(kUserHost + "/x", Path("x.html"));
    EXPECT_EQ(Logged(), std::vector<std::string>{c.logged}) << c.name;
    // The server does not record CONNECT, so this counts only the requests inside the tunnels.
    EXPECT_EQ(server.RequestCount(), c.requests) << c.name;
    EXPECT_EQ(Read(Path("x.html")), c.logged == kEnd ? QByteArray("page") : QByteArray("earlier"))
        << c.name;
  }
}

// The limit counts every body as it comes, kept or not, announced or not;
// what was written of a body past it is removed.
TEST_F(HttpThreadTest, ABodyPastTheLimitFailsAndLeavesNoFile) {
  struct Case {
    const char* name;
    int status;
    bool sendLength;
    std::size_t bytes;
    std::string logged;
    QByteArray file;  // afterwards
  };
  const std::string tooLarge = Sj("受信データが大きすぎます");
  // The limit is 100000 bytes. Without a length the file has been opened and partly written when
  // the limit is passed, so it is gone afterwards. A redirect's body is not saved, so there the
  // earlier file stays. Exactly 100000 bytes still pass.
  const Case cases[] = {
      {"unannounced", 200, false, 300000, tooLarge, "<missing>"},
      // Refused at the head: the file was never reached.
      {"announced", 200, true, 300000, tooLarge, "earlier"},
      {"a redirect's body", 302, false, 300000, tooLarge, "earlier"},
      {"at the limit", 200, false, 100000, kEnd, QByteArray(100000, 'b')},
  };
  for (const Case& c : cases) {
    reports.clear();
    TLoopbackServer server([&](const TRawRequest&) {
      TScriptedAnswer a;
      a.status = c.status;
      if (c.status == 302) a.extraHeaders = "Location: /p\r\n";
      a.sendLength = c.sendLength;
      a.body = std::string(c.bytes, 'b');
      return a;
    });
    Write(Path("item.html"), "earlier");
    // Done by hand instead of with Fetch, because the limit has to be set between Make and Resume.
    const int before = completions;
    THttpThread* w = Make(Local(server, "/p"), Path("item.html"));
    w->MaxBodyBytes = 100000;
    w->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions > before; }, 15000)) << c.name;
    EXPECT_EQ(Logged(), std::vector<std::string>{c.logged}) << c.name;
    EXPECT_EQ(Read(Path("item.html")), c.file) << c.name;
  }
}

TEST_F(HttpThreadTest, CacheRule) {
  TLoopbackServer server([](const TRawRequest&) {
    TScriptedAnswer a;
    a.body = "fresh";
    return a;
  });
  Write(Path("b1.html"), "saved");
  // The file is there and the cache is allowed: no request goes out, but the completion still
  // comes, as callers wait for it.
  Fetch(Local(server, "/jp/auction/b1"), Path("b1.html"), /*useCache=*/true);
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(Read(Path("b1.html")), QByteArray("saved"));
  EXPECT_EQ(Logged(), std::vector<std::string>{Sj("通信スキップ")});
  EXPECT_EQ(completions, 1);

  reports.clear();
  // No such file yet, so the same flag leads to a normal transfer that saves one.
  Fetch(Local(server, "/jp/auction/b2"), Path("b2.html"), /*useCache=*/true);
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(Read(Path("b2.html")), QByteArray("fresh"));
  EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
}

// A link left in a page's place is neither a cached page nor written
// through: the private file it points at keeps its bytes. A cached page of
// another owner is fetched afresh too.
TEST_F(HttpThreadTest, APlantedLinkIsNeverWrittenThroughNorAnotherOwnersPageTakenFromTheCache) {
  TLoopbackServer server([](const TRawRequest&) {
    TScriptedAnswer a;
    a.body = "fresh";
    return a;
  });
  // A second folder holds the target, so the link leads out of the folder the pages are saved in.
  QTemporaryDir home;
  const QString secret = home.filePath(QStringLiteral("private.txt"));
  Write(secret, "secret");
  ASSERT_TRUE(QFile::link(secret, Path("a0.html")));
  Write(Path("b3.html"), "planted");
  // Only root may give files away. lchown changes the owner of the link itself, chown that of the
  // page.
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(QFile::encodeName(Path("a0.html")).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(QFile::encodeName(Path("b3.html")).constData(), 65534, 65534), 0);
  }
  Fetch(Local(server, "/jp/auction/a0"), Path("a0.html"), /*useCache=*/true);
  EXPECT_EQ(server.RequestCount(), 1u);
  // The link was replaced by a plain file, not followed; the secret below is therefore unchanged.
  EXPECT_FALSE(QFileInfo(Path("a0.html")).isSymLink());
  EXPECT_EQ(Read(Path("a0.html")), QByteArray("fresh"));
  EXPECT_EQ(Read(secret), QByteArray("secret"));
  // Without root, b3.html still belongs to the user running the test and would rightly come from
  // the cache.
  if (::geteuid() != 0) return;
  Fetch(Local(server, "/jp/auction/b3"), Path("b3.html"), /*useCache=*/true);
  EXPECT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(Read(Path("b3.html")), QByteArray("fresh"));
  // Writing into the old file would have kept its owner, so this shows that a new file took its
  // place.
  EXPECT_EQ(QFileInfo(Path("b3.html")).ownerId(), ::geteuid());
}

TEST_F(HttpThreadTest, SendmailAnywhereInTheQueryMakesAPost) {
  TLoopbackServer server([](const TRawRequest&) { return TScriptedAnswer{}; });
  // The word stands inside another one, xsendmailx, and still counts. The Shift-JIS title checks
  // that the body goes out unconverted.
  const std::string query = "?&emlists=a@b&emsg=xsendmailx&aID=1&Title=" + Sj("時計");
  Fetch(Local(server, "/jp/config/amgr" + query), Path("mail.html"));
  Fetch(Local(server, "/jp/config/amgr?action=send"), Path("mail.html"));
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/jp/config/amgr");
  // The whole query moves into the body with its leading question mark, and the target keeps only
  // the path.
  EXPECT_EQ(reqs[0].body, query);
  // The loopback server sends no interim 100 answer, so a client announcing Expect would hold its
  // body back for a while.
  EXPECT_EQ(reqs[0].Header("Expect"), "");
  EXPECT_EQ(reqs[1].method, "GET");
  EXPECT_EQ(reqs[1].target, "/jp/config/amgr?action=send");
  EXPECT_EQ(reqs[1].body, "");
}

TEST_F(HttpThreadTest, QueryBytesGoOutAsTheyAre) {
  TLoopbackServer server([](const TRawRequest&) { return TScriptedAnswer{}; });
  // Shift-JIS with a 0x5C trail byte, "&", "=", "%", dot segments and a blank.
  const std::string title = Sj("表示 ソフト") + "&x=1%zz";
  Fetch(Local(server, "/search/../auc?p=" + title + "&&auccat=0"), Path("find.html"));
  ASSERT_EQ(server.RequestCount(), 1u);
  // Only the blank changes, to %20. The dot segments are not folded, %zz is not a valid escape and
  // stays, and the double & is kept.
  std::string expected =
      "/search/../auc?p=" + Sj("表示") + "%20" + Sj("ソフト") + "&x=1%zz&&auccat=0";
  EXPECT_EQ(server.Requests()[0].target, expected);

  // A very long address goes out whole.
  const std::string list(3000, 'a');
  Fetch(Local(server, "/jp/uconfig/forget?aidlist=" + list), Path("w.html"));
  ASSERT_EQ(server.RequestCount(), 2u);
  EXPECT_EQ(server.Requests()[1].target, "/jp/uconfig/forget?aidlist=" + list);
}

TEST_F(HttpThreadTest, ControlBytesAreRefusedBeforeAnythingIsSent) {
  TLoopbackServer server([](const TRawRequest&) { return TScriptedAnswer{}; });
  // The last string is given its length, 3; without it the constructor would stop at the zero byte
  // and leave a harmless "a".
  for (const std::string& bad : {std::string("a\r\nX-Injected: 1"), std::string("a\tb"),
                                 std::string("a\x7f"), std::string("a\0b", 3)}) {
    reports.clear();
    Write(Path("f.html"), "earlier");
    // Sent as it stands, the CR LF of the first string would end the request line early and start
    // a header line.
    Fetch(Local(server, "/x?q=" + bad), Path("f.html"));
    EXPECT_EQ(Logged(), std::vector<std::string>{"HttpOpenRequest Error"});
    EXPECT_EQ(Read(Path("f.html")), QByteArray("earlier"));
  }
  // Checked after the loop, so it covers all four strings.
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpThreadTest, AddressesThatDoNotSplitFail) {
  // In order: a scheme that is not http or https, an empty host, a port above 65535, and no scheme
  // at all. They log another text than addresses with refused bytes.
  for (const char* url : {"ftp://x/y", "http:///path", "http://host:99999/", "page.html"}) {
    reports.clear();
    Fetch(url, Path("x.html"));
    EXPECT_EQ(Logged(), std::vector<std::string>{"InternetConnect Error"}) << url;
  }
}

// Plain http through the proxy carries the whole address on its request line;
// https goes in a CONNECT tunnel, the request line inside it in origin form.
// A service host is reached over https even when asked for over http.
TEST_F(HttpThreadTest, ThroughTheProxyTheRequestLineCarriesTheWholeAddress) {
  TLoopbackServer proxy([](const TRawRequest&) { return TScriptedAnswer{}; });
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = proxy.Port();
  // The second byte of this character is 0x5C, a backslash in ASCII, which must pass unchanged.
  // The blank becomes %20 as in a direct request.
  const std::string query = "/jp/auction/b1?a=" + Sj("ソ") + " b";
  const std::string sent = "/jp/auction/b1?a=" + Sj("ソ") + "%20b";
  struct Case {
    std::string host, url, target;
    bool tls;
  };
  const std::string service = "page2.auctions.yahoo.co.jp";
  // The third case asks over http yet expects the same target and TLS as the second.
  const Case cases[] = {
      {"page2.example.org", "http://page2.example.org" + query, "http://page2.example.org" + sent,
       false},
      {service, "https://" + service + query, sent, true},
      {service, "http://" + service + query, sent, true},
  };
  for (const Case& c : cases) {
    // One proxy serves all three cases, so the count is compared with its value before this one.
    const std::size_t before = proxy.RequestCount();
    Fetch(c.url, Path("b1.html"));
    ASSERT_EQ(proxy.RequestCount(), before + 1) << c.url;
    const TRawRequest r = proxy.Requests().back();
    EXPECT_EQ(r.target, c.target) << c.url;
    EXPECT_EQ(r.tls, c.tls) << c.url;
    // Names the site asked for, not the proxy the connection was made to.
    EXPECT_EQ(r.Header("Host"), c.host) << c.url;
    EXPECT_EQ(Read(Path("b1.html")), QByteArray()) << c.url;
    // The reports pile up over the cases here, so only the last line is compared.
    EXPECT_EQ(Logged().back(), kEnd) << c.url;
  }
}

TEST_F(HttpThreadTest, BypassListAndLocalNotUse) {
  TLoopbackServer proxy([](const TRawRequest&) { return TScriptedAnswer{}; });
  TLoopbackServer origin([](const TRawRequest&) { return TScriptedAnswer{}; });
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = proxy.Port();
  const std::string dotless = "http://localhost:" + std::to_string(origin.Port()) + "/direct";

  // A bypass entry sends its hosts around the proxy.
  settings.Bypass = "*.example.org;127.0.0.*";
  Fetch("http://" + origin.Address() + "/bypassed", Path("a.html"));
  EXPECT_EQ(origin.RequestCount(), 1u);
  EXPECT_EQ(proxy.RequestCount(), 0u);

  // LocalNotUse: only dot-less hosts go around; the Bypass list is not used.
  settings.LocalNotUse = true;
  Fetch(dotless, Path("b.html"));
  EXPECT_EQ(origin.RequestCount(), 2u);
  EXPECT_EQ(origin.Requests()[1].target, "/direct");
  // The bypass entry for 127.0.0.* is still set, yet the request reaches the proxy. The proxy
  // answers it itself, so nothing needs to listen on port 1.
  Fetch("http://127.0.0.1:1/via-proxy", Path("c.html"));
  ASSERT_EQ(proxy.RequestCount(), 1u);
  EXPECT_EQ(proxy.Requests()[0].target, "http://127.0.0.1:1/via-proxy");
}

TEST_F(HttpThreadTest, RegistTakesTheSystemProxyOverAlive) {
  TLoopbackServer systemProxy([](const TRawRequest&) { return TScriptedAnswer{}; });
  TLoopbackServer settingsProxy([](const TRawRequest&) { return TScriptedAnswer{}; });
  // Both proxies are set up and both would answer; the counts show which one was asked.
  settings.Alive = true;
  settings.Name = "127.0.0.1";
  settings.Port = settingsProxy.Port();
  settings.Regist = true;
  const std::string env = "http://" + systemProxy.Address();
  // The environment is the whole process's. Fetch returns only after the transfer, so the variable
  // is there while it runs and is taken away before the checks.
  setenv("http_proxy", env.c_str(), 1);
  Fetch("http://user.auctions.yahoo.co.jp/jp/show/mystatus?select=won", Path("won.html"));
  unsetenv("http_proxy");
  EXPECT_EQ(settingsProxy.RequestCount(), 0u);
  ASSERT_EQ(systemProxy.RequestCount(), 1u);
  // The origin form together with tls shows a CONNECT tunnel through the system proxy, although
  // the address was given as http.
  EXPECT_EQ(systemProxy.Requests()[0].target, "/jp/show/mystatus?select=won");
  EXPECT_TRUE(systemProxy.Requests()[0].tls);
}

TEST_F(HttpThreadTest, EnvironmentProxiesDoNotApplyWithoutRegist) {
  TLoopbackServer envProxy([](const TRawRequest&) { return TScriptedAnswer{}; });
  TLoopbackServer origin([](const TRawRequest&) { return TScriptedAnswer{}; });
  const std::string env = "http://" + envProxy.Address();
  // Some HTTP libraries read this variable on their own; the direct request shows that it has no
  // effect here.
  setenv("http_proxy", env.c_str(), 1);
  Fetch(Local(origin, "/direct"), Path("d.html"));
  unsetenv("http_proxy");
  EXPECT_EQ(envProxy.RequestCount(), 0u);
  EXPECT_EQ(origin.RequestCount(), 1u);
}

TEST_F(HttpThreadTest, ConnectionCheck) {
  TLoopbackServer server([](const TRawRequest&) { return TScriptedAnswer{}; });
  // The server itself can be reached, so a count of 0 shows that the check stopped the transfer
  // and not the network.
  outside.connected = false;
  settings.ConnectCheck = true;
  Write(Path("w.html"), "earlier");
  Fetch(Local(server, "/w"), Path("w.html"));
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(Read(Path("w.html")), QByteArray("earlier"));
  EXPECT_EQ(Logged(), std::vector<std::string>{Sj("インターネットに接続されていません")});

  // Switched off, the same offline machine still sends.
  reports.clear();
  settings.ConnectCheck = false;
  Fetch(Local(server, "/w"), Path("w.html"));
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpThreadTest, BrokenAnswersFailWithTheirText) {
  struct Case {
    const char* name;
    TScriptedAnswer answer;
    std::string logged;
    QByteArray file;  // what the file holds afterwards
  };
  const std::string body(4096, 'p');
  // Makes an answer with the 4096-byte body and one thing changed, so each case differs from a
  // good answer in a single point.
  auto with = [&](auto change) {
    TScriptedAnswer a;
    a.body = body;
    change(a);
    return a;
  };
  // Failures before the body leave the earlier file; later ones leave the bytes that came, 2048 or
  // 1500. Without a length the closing connection is the normal end of the body, so the last case
  // succeeds.
  const Case cases[] = {
      {"closed connection", with([](auto& a) { a.closeWithoutAnswer = true; }),
       "HttpSendRequest Error", "earlier"},
      {"no answer", with([](auto& a) { a.stallBeforeAnswer = true; }), Sj("通信タイムアウト"),
       "earlier"},
      {"stall in the body", with([](auto& a) { a.stallAfter = 2048; }), Sj("通信タイムアウト"),
       QByteArray(2048, 'p')},
      {"cut body", with([](auto& a) { a.cutAfter = 1500; }), "InternetReadFile Error",
       QByteArray(1500, 'p')},
      {"close-delimited body", with([](auto& a) { a.sendLength = false; }), kEnd,
       QByteArray(4096, 'p')},
  };
  for (const Case& c : cases) {
    reports.clear();
    TLoopbackServer server([&](const TRawRequest&) { return c.answer; });
    Write(Path("p.html"), "earlier");
    Fetch(Local(server, "/p"), Path("p.html"));
    EXPECT_EQ(Logged(), std::vector<std::string>{c.logged}) << c.name;
    EXPECT_EQ(Read(Path("p.html")), c.file) << c.name;
  }

  // Nobody listening.
  reports.clear();
  // A port that was free a moment ago: the server that had it is closed at the end of the block,
  // so the connection is refused.
  int freePort;
  {
    TLoopbackServer gone([](const TRawRequest&) { return TScriptedAnswer{}; });
    freePort = gone.Port();
  }
  Fetch("http://127.0.0.1:" + std::to_string(freePort) + "/", Path("q.html"));
  EXPECT_EQ(Logged(), std::vector<std::string>{"HttpSendRequest Error"});
}

TEST_F(HttpThreadTest, ShortWriteAndUncreatableFile) {
  TLoopbackServer server([](const TRawRequest&) {
    TScriptedAnswer a;
    a.body = "some body";
    return a;
  });
  const std::string diskFull = Sj("ディスクの空き領域が足りません");
  // On Linux a device that can be opened but fails each write as a full disk would. Systems
  // without it skip this part.
  if (QFile::exists(QStringLiteral("/dev/full"))) {
    Fetch(Local(server, "/x"), QStringLiteral("/dev/full"));
    EXPECT_EQ(Logged(), std::vector<std::string>{diskFull});
  }
  reports.clear();
  // The folder is missing, so the file cannot be created; the log has the same text as for a
  // failed write.
  Fetch(Local(server, "/x"), Path("no-such-folder/x.html"));
  EXPECT_EQ(Logged(), std::vector<std::string>{diskFull});
  // Also with an empty body: a file that was never made is no success.
  TLoopbackServer empty([](const TRawRequest&) { return TScriptedAnswer{}; });
  reports.clear();
  Fetch(Local(empty, "/x"), Path("no-such-folder/y.html"));
  EXPECT_EQ(Logged(), std::vector<std::string>{diskFull});
}

TEST_F(HttpThreadTest, StopDuringALongBodyKeepsThePartialFile) {
  // 400 pieces with 5 ms between them take about two seconds, which leaves time to stop in the
  // middle.
  const std::string body(400 * 1024, 's');
  TLoopbackServer server([&](const TRawRequest&) {
    TScriptedAnswer a;
    a.body = body;
    a.chunk = 1024;
    a.pause = std::chrono::milliseconds(5);
    return a;
  });
  THttpThread* w = Make(Local(server, "/long"), Path("bidding.html"));
  w->Resume();
  const std::string unit = Sj("バイト受信");
  // Waits for a count above zero, so that some bytes have arrived before the stop. The whole text
  // is compared, so 10240 is not mistaken for 0.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !reports.empty() && reports.back().text.ends_with(unit) &&
               reports.back().text != "0" + unit;
      },
      10000));
  w->Terminate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 10000));
  EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
  const QByteArray saved = Read(Path("bidding.html"));
  EXPECT_GT(saved.size(), 0);
  EXPECT_LT(saved.size(), static_cast<qsizetype>(body.size()));
  // The part that was kept is a clean beginning of the body, with no gap or filler in it.
  EXPECT_EQ(saved, QByteArray(saved.size(), 's'));
}

// Stop must not wait for the time-outs when the server sends nothing: before
// the status line, and after part of the body.
TEST_F(HttpThreadTest, StopEndsATransferWhoseServerIsSilent) {
  for (const bool midBody : {false, true}) {
    SCOPED_TRACE(midBody ? "silent mid-body" : "silent before the answer");
    TLoopbackServer server([&](const TRawRequest&) {
      TScriptedAnswer a;
      a.body = std::string(8192, 'p');
      // SIZE_MAX means no stall within the body; the server takes the smallest of its limits.
      a.stallAfter = midBody ? 2048 : SIZE_MAX;
      a.stallBeforeAnswer = !midBody;
      return a;
    });
    Write(Path("w.html"), "earlier");
    reports.clear();
    const int before = completions;
    THttpThread* w = Make(Local(server, "/silent"), Path("w.html"));
    // Long enough that an end within the 5 seconds below can come only from Terminate.
    w->ConnectTimeout = 20;
    w->StallTimeout = 30;
    w->Resume();
    // The server records a request before it answers, so from here on the worker is waiting for a
    // silent server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 1; }, 5000));
    if (midBody) {
      // The first 2048 bytes must be readable in the file while the transfer still runs.
      ASSERT_TRUE(QTest::qWaitFor([&] { return Read(Path("w.html")).size() == 2048; }, 5000));
    }
    w->Terminate();
    // Far below the 30 s without a byte that would otherwise end it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == before + 1; }, 5000));
    EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
    EXPECT_EQ(Read(Path("w.html")), midBody ? QByteArray(2048, 'p') : QByteArray("earlier"));
  }
}

TEST_F(HttpThreadTest, StoppedBeforeItStartedSendsNothing) {
  TLoopbackServer server([](const TRawRequest&) { return TScriptedAnswer{}; });
  Write(Path("w.html"), "earlier");
  THttpThread* w = Make(Local(server, "/w"), Path("w.html"));
  w->Terminate();
  // A worker stopped beforehand must still be resumed: its completion comes only after that, and
  // callers wait for it.
  w->Resume();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 5000));
  EXPECT_EQ(server.RequestCount(), 0u);
  EXPECT_EQ(Read(Path("w.html")), QByteArray("earlier"));
  EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
}

// A spare's thread runs before it has a request: nothing goes out until it
// gets one, then it fetches and reports as any worker does; one ended without
// a request (the window closing) sends nothing and has no completion.
TEST_F(HttpThreadTest, ASpareSendsNothingUntilItHasARequestThenFetchesAsAnyWorker) {
  TLoopbackServer server([](const TRawRequest&) {
    TScriptedAnswer a;
    a.body = "page";
    return a;
  });
  // This constructor takes no request; its thread is already running before Resume.
  auto* spare = new THttpThread(outside);
  last = spare;
  // Gives a stray request time to arrive, since its absence cannot be waited for.
  QTest::qWait(100);
  EXPECT_TRUE(spare->isRunning());
  EXPECT_EQ(server.RequestCount(), 0u);
  spare->Assign(Local(server, "/w"), false, Path("w.html"), settings,
                [this](std::string_view text, bool toLog) {
                  reports.push_back({std::string(text), toLog});
                });
  // Set before Resume, so the completion cannot come before there is something to call.
  spare->OnTerminate = [this] { ++completions; };
  spare->Resume();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 15000));
  EXPECT_EQ(Read(Path("w.html")), QByteArray("page"));
  EXPECT_EQ(reports.front().text, Sj("通信開始"));
  EXPECT_EQ(Logged(), std::vector<std::string>{kEnd});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(last.isNull()) << "the worker deletes itself after its completion";

  auto* unused = new THttpThread(outside);
  // Abandon returns once the thread has ended. No completion follows and the worker does not
  // delete itself, so the test does.
  unused->Abandon();
  EXPECT_FALSE(unused->isRunning());
  delete unused;
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(completions, 1);
}

TEST_F(HttpThreadTest, CookiesOfOneAnswerGoWithTheNextWorkersRequest) {
  TLoopbackServer server([](const TRawRequest& r) {
    TScriptedAnswer a;
    if (r.target.starts_with("/config/login"))
      a.extraHeaders = "Set-Cookie: Y=signed-in-hx; Path=/\r\n";
    return a;
  });
  Fetch(Local(server, "/config/login?login=me"), Path("watchlist.html"));
  Fetch(Local(server, "/jp/show/mystatus?select=bidding"), Path("bidding.html"));
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Header("Cookie"), "");
  EXPECT_EQ(reqs[1].Header("Cookie"), "Y=signed-in-hx");
  // Nothing of the store reaches the disk.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A cookie set for a path goes with every later request below that path,
// and only with those.
TEST_F(HttpThreadTest, CookiesFollowTheirPath) {
  TLoopbackServer server([](const TRawRequest& r) {
    TScriptedAnswer a;
    // The second cookie names no path, so it gets the folder of the request that set it, /config.
    if (r.target.starts_with("/config/login"))
      a.extraHeaders = "Set-Cookie: J=in-jp; Path=/jp\r\nSet-Cookie: C=in-config\r\n";
    return a;
  });
  Fetch(Local(server, "/config/login?login=me"), Path("watchlist.html"));
  Fetch(Local(server, "/jp/show/mystatus?select=bidding"), Path("bidding.html"));
  Fetch(Local(server, "/top"), Path("top.html"));
  Fetch(Local(server, "/config/other"), Path("other.html"));
  // A path with Shift-JIS bytes and a blank still goes out as it is.
  Fetch(Local(server, "/jp/" + Sj("表示") + " x?q=1"), Path("sj.html"));
  const auto reqs = server.Requests();
  ASSERT_EQ(reqs.size(), 5u);
  // The store is the whole run's: other tests' cookies for this host may ride along.
  auto sent = [&](std::size_t i) {
    // Looks for the two cookies within the header instead of comparing it whole.
    const std::string c = reqs[i].Header("Cookie");
    return std::pair{c.find("J=in-jp") != std::string::npos,
                     c.find("C=in-config") != std::string::npos};
  };
  // The pairs are the /jp cookie and the /config cookie. /top lies below neither path and gets
  // none.
  EXPECT_EQ(sent(1), std::pair(true, false));
  EXPECT_EQ(sent(2), std::pair(false, false));
  EXPECT_EQ(sent(3), std::pair(false, true));
  EXPECT_EQ(reqs[4].target, "/jp/" + Sj("表示") + "%20x?q=1");
  EXPECT_EQ(sent(4), std::pair(true, false));
}

TEST_F(HttpThreadTest, AbandonEndsAStalledWorkerAtOnceWithoutItsCompletion) {
  TLoopbackServer server([](const TRawRequest&) {
    TScriptedAnswer a;
    a.stallBeforeAnswer = true;
    return a;
  });
  THttpThread* w = Make(Local(server, "/stall"), Path("s.html"));
  // Keeps the time-out out of the way, so only Abandon can end the worker this soon.
  w->StallTimeout = 60;
  w->Resume();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 1; }, 5000));
  w->Abandon();
  EXPECT_TRUE(w->isFinished());
  delete w;
  // A completion that was still queued would be delivered here and raise the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace bw
