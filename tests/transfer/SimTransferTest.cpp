// The worker against the service's stand-in, through its proxy address, with
// the real hosts that the endpoint builders make.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "Sim.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/HttpThread.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"

namespace bw {
namespace {

using sim::Fault;

// A fault of `kind`, the rest of it set by `change`.
template <typename F>
Fault MakeFault(Fault::Kind kind, F change) {
  Fault f;
  f.kind = kind;
  change(f);
  return f;
}

class SimTransfer : public ::testing::Test {
protected:
  sim::Sim service;
  QTemporaryDir dir;
  TFakeOutside outside;
  TAppSettings settings;
  std::vector<std::string> logged;
  std::vector<std::string> panel;
  int completions = 0;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    service.AddAccount("alice", "pw123");
    sim::Auction a;
    a.id = "c202";
    a.title = "腕時計";
    a.seller = "bob";
    a.start = service.Clock().Now() - std::chrono::hours(24);
    a.end = service.Clock().Now() + std::chrono::hours(24);
    service.PutAuction(a);
    settings.ConnectCheck = false;
    settings.Alive = true;
    settings.Name = "127.0.0.1";
    settings.Port = service.HttpPort();
  }
  void TearDown() override { service.Stop(); }

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QByteArray Read(const char* name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  THttpThread* Make(const std::string& url, const char* file) {
    auto* w = new THttpThread(url, false, Path(file), settings, outside,
                              [this](std::string_view text, bool toLog) {
                                panel.emplace_back(text);
                                if (toLog) logged.emplace_back(text);
                              });
    w->StallTimeout = 1;
    w->OnTerminate = [this] { ++completions; };
    return w;
  }
  void Fetch(const std::string& url, const char* file) {
    const int before = completions;
    Make(url, file)->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions > before; }, 15000));
  }
  // An earlier answer in the file, and a fault for the next list page alone.
  void PutEarlierAndFaultOnce(const Fault& fault) {
    {
      QFile f(Path("won.html"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("earlier");
    }
    Fault once = fault;
    once.times = 1;
    service.SetFault("/jp/show/mystatus", once);
  }
  sim::LoggedRequest LastRequest() const {
    const auto all = service.Requests();
    return all.empty() ? sim::LoggedRequest{} : all.back();
  }
};

TEST_F(SimTransfer, SignInCarriesToTheNextWorker) {
  Fetch(LoginUrl("alice", "pw123"), "watchlist.html");
  ASSERT_EQ(logged, std::vector<std::string>{Sj("通信終了")});
  // The login's redirect to the watch list was followed, signed in.
  EXPECT_EQ(LastRequest().path, "/jp/show/mystatus");
  EXPECT_TRUE(LastRequest().cookiePresent);

  Fetch(BiddingListUrl(), "bidding.html");
  EXPECT_EQ(LastRequest().host, "user.auctions.yahoo.co.jp");
  EXPECT_TRUE(LastRequest().cookiePresent);
  EXPECT_EQ(LastRequest().user, "alice");

  Fetch(LogoutUrl(), "logout.html");
  Fetch(WonListUrl(), "won.html");
  EXPECT_FALSE(LastRequest().cookiePresent);
}

TEST_F(SimTransfer, GroupHostsAndRawQueryBytes) {
  Fetch(ItemPageUrl("c202"), "c202.html");
  EXPECT_EQ(LastRequest().host, "page3.auctions.yahoo.co.jp");
  EXPECT_EQ(LastRequest().status, 200);
  EXPECT_GT(Read("c202.html").size(), 0);

  const std::string title = Sj("腕時計") + " a&b=c";
  Fetch(*FirstSearchUrl(title, "0"), "find.html");
  EXPECT_EQ(LastRequest().host, "search.auctions.yahoo.co.jp");
  EXPECT_EQ(LastRequest().target,
            "/search/auc?p=" + Sj("腕時計") + "%20a%26b%3Dc&&auccat=0&&alocale=0jp&&acc=jp");
}

// Every request of the service, the password's too, reaches it only in a
// CONNECT tunnel, over TLS verified against the trusted authority; one whose
// connection to its host is open goes out on it, with no new handshake.
TEST_F(SimTransfer, TheServiceIsReachedOverTlsAndAnOpenConnectionIsReused) {
  Fetch(ItemPageUrl("c202"), "c202.html");
  ASSERT_EQ(logged, std::vector<std::string>{Sj("通信終了")});
  const sim::TlsHandshakes first = service.Http().Handshakes();
  EXPECT_EQ(first.full + first.resumed, 1u);

  // The bid preview after the item page: the same host, the same connection.
  Fetch(BidPreviewUrl("c202", "alice", 1, "1000", "pw123"), "bid_pre.html");
  const sim::TlsHandshakes second = service.Http().Handshakes();
  EXPECT_EQ(second.full, first.full);
  EXPECT_EQ(second.resumed, first.resumed);

  // Another host needs a tunnel of its own.
  Fetch(WonListUrl(), "won.html");
  const sim::TlsHandshakes third = service.Http().Handshakes();
  EXPECT_EQ(third.full + third.resumed, 2u);

  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_TRUE(r.tls) << r.path;
    EXPECT_EQ(r.status, 200) << r.path;
  }
  EXPECT_EQ(requests[1].host, "page3.auctions.yahoo.co.jp");
  EXPECT_EQ(requests[1].path, "/jp/show/bid_preview");
}

// A sim whose certificate another authority signed is not the service: the
// transfer fails before any request reaches it, and no answer file is made.
TEST_F(SimTransfer, ACertificateOfAnotherAuthorityIsRefused) {
  std::string error;
  const auto stranger = sim::TlsAuthority::Make(&error);
  ASSERT_TRUE(stranger) << error;
  sim::Sim impostor(sim::SimOptions{.authority = stranger, .sntp = false});
  ASSERT_TRUE(impostor.Start(&error)) << error;
  settings.Port = impostor.HttpPort();

  Fetch(ItemPageUrl("c202"), "c202.html");
  EXPECT_EQ(logged, std::vector<std::string>{Sj("サーバー証明書を確認できません")});
  EXPECT_FALSE(QFile::exists(Path("c202.html")));
  EXPECT_TRUE(impostor.Requests().empty());
  EXPECT_EQ(impostor.Http().Handshakes().full, 0u);
}

TEST_F(SimTransfer, MailFormGoesAsPost) {
  Fetch(LoginUrl("alice", "pw123"), "watchlist.html");
  const auto url = MailSendUrl("to@example.org", "me@example.org", "%41", "c202", Sj("腕時計"));
  ASSERT_TRUE(url);
  Fetch(*url, "mail.html");
  const auto r = LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.host, "edit3.auctions.yahoo.co.jp");
  EXPECT_EQ(r.path, "/jp/config/amgr");
  EXPECT_EQ(r.body, url->substr(url->find('?')));
}

TEST_F(SimTransfer, FaultsOfTheService) {
  struct Case {
    const char* name;
    Fault fault;
    std::string logged;
    bool fileKept;  // the earlier file is still there unchanged
  };
  const Case cases[] = {
      {"404", MakeFault(Fault::Kind::Status, [](Fault& f) { f.status = 404; }),
       Sj("ステータスエラー 404"), true},
      {"redirect to a page",
       MakeFault(Fault::Kind::Redirect,
                 [](Fault& f) {
                   f.location = "http://user.auctions.yahoo.co.jp/jp/show/mystatus?select=bidding";
                 }),
       Sj("通信終了"), false},
      {"stall", MakeFault(Fault::Kind::Stall, [](Fault& f) { f.delay = std::chrono::seconds(5); }),
       Sj("通信タイムアウト"), true},
      {"slow body",
       MakeFault(Fault::Kind::SlowBody,
                 [](Fault& f) {
                   f.bytes = 700;
                   f.delay = std::chrono::milliseconds(2);
                 }),
       Sj("通信終了"), false},
      {"cut body", MakeFault(Fault::Kind::CutBody, [](Fault& f) { f.bytes = 100; }),
       "InternetReadFile Error", false},
      {"closed connection", MakeFault(Fault::Kind::Close, [](Fault&) {}), "HttpSendRequest Error",
       true},
  };
  for (const Case& c : cases) {
    logged.clear();
    PutEarlierAndFaultOnce(c.fault);
    Fetch(WonListUrl(), "won.html");
    EXPECT_EQ(logged, std::vector<std::string>{c.logged}) << c.name;
    EXPECT_EQ(Read("won.html") == QByteArray("earlier"), c.fileKept) << c.name;
    service.ClearFaults();
  }
}

// What a hostile server gets of the worker: a body up to the limit, a
// redirect only to the service, a transfer only while it moves 100 bytes a
// second.
TEST_F(SimTransfer, AServerGetsNoMoreThanABrowserWouldGive) {
  enum TFile { Kept, Missing, Written };
  struct Case {
    const char* name;
    Fault fault;
    std::int64_t maxBody;  // the worker's limit
    std::string logged;
    TFile file;  // the earlier file, none, or what came
  };
  const std::string tooLarge = Sj("受信データが大きすぎます");
  const std::int64_t mib = 1 << 20;
  const Case cases[] = {
      {"endless body", MakeFault(Fault::Kind::EndlessBody, [](Fault&) {}), mib, tooLarge, Missing},
      {"endless body, the real limit", MakeFault(Fault::Kind::EndlessBody, [](Fault&) {}),
       kMaxFileBytes, tooLarge, Missing},
      {"a length past the limit",
       MakeFault(Fault::Kind::EndlessBody, [&](Fault& f) { f.bytes = 2 * mib; }), mib, tooLarge,
       Kept},
      {"a length at the limit",
       MakeFault(Fault::Kind::EndlessBody, [&](Fault& f) { f.bytes = mib; }), mib, Sj("通信終了"),
       Written},
      {"redirect elsewhere",
       MakeFault(Fault::Kind::Redirect,
                 [](Fault& f) { f.location = "http://10.0.0.1:8080/jp/show/mystatus?select=won"; }),
       mib, Sj("リダイレクト先がサービス外です"), Kept},
      // A burst, then a byte every 50 ms: each byte is news, but 20 bytes a
      // second is a stall.
      {"trickle",
       MakeFault(Fault::Kind::Trickle,
                 [](Fault& f) {
                   f.bytes = 1000;
                   f.delay = std::chrono::milliseconds(50);
                 }),
       mib, Sj("通信タイムアウト"), Written},
  };
  for (const Case& c : cases) {
    logged.clear();
    panel.clear();
    service.Http().ClearRequests();
    PutEarlierAndFaultOnce(c.fault);
    const int before = completions;
    THttpThread* w = Make(WonListUrl(), "won.html");
    w->MaxBodyBytes = c.maxBody;
    w->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions > before; }, 15000)) << c.name;
    EXPECT_EQ(logged, std::vector<std::string>{c.logged}) << c.name;
    const QByteArray file = Read("won.html");
    switch (c.file) {
      case Kept: EXPECT_EQ(file, QByteArray("earlier")) << c.name; break;
      case Missing: EXPECT_EQ(file, QByteArray("<missing>")) << c.name; break;
      case Written:
        EXPECT_NE(file, QByteArray("earlier")) << c.name;
        EXPECT_NE(file, QByteArray("<missing>")) << c.name;
        break;
    }
    // Nothing went anywhere but the service.
    for (const sim::LoggedRequest& r : service.Requests())
      EXPECT_EQ(r.host, "user.auctions.yahoo.co.jp") << c.name;
    service.ClearFaults();
  }
}

TEST_F(SimTransfer, StopDuringASlowBody) {
  Fault slow;
  slow.kind = Fault::Kind::SlowBody;
  slow.bytes = 64;
  slow.delay = std::chrono::milliseconds(20);
  service.SetFault("/jp/auction/*", slow);
  THttpThread* w = Make(ItemPageUrl("c202"), "c202.html");
  w->Resume();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(Path("c202.html")).size() >= 1024; }, 15000));
  w->Terminate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 15000));
  EXPECT_EQ(logged, std::vector<std::string>{Sj("通信終了")});
  EXPECT_GE(Read("c202.html").size(), 1024);
}

}  // namespace
}  // namespace bw
