#include "Service.h"

#include <algorithm>
#include <cctype>

#include "Pages.h"
#include "Target.h"
#include "Text.h"

namespace bw::sim {
namespace {

Response Html(std::string body, int status = 200) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Response Redirect(const std::string& location) {
  Response r;
  r.status = 302;
  r.headers.emplace_back("Location", location);
  r.body = "<html><body><a href=\"" + HtmlEscape(location) + "\">moved</a></body></html>\n";
  return r;
}

// A whole number, commas allowed; -1 when the text is not one.
long long ParseAmount(std::string s) {
  s = PercentDecode(s);
  std::string digits;
  for (char ch : s) {
    if (ch == ',' || ch == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(ch))) return -1;
    digits.push_back(ch);
  }
  if (digits.empty() || digits.size() > 12) return -1;
  return std::stoll(digits);
}

std::string CookieValue(const std::string& header, const std::string& name) {
  size_t pos = 0;
  while (pos < header.size()) {
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == ';')) ++pos;
    const size_t end = std::min(header.find(';', pos), header.size());
    const std::string piece = header.substr(pos, end - pos);
    if (piece.size() > name.size() && piece.compare(0, name.size(), name) == 0 && piece[name.size()] == '=')
      return piece.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

std::vector<std::string> SplitWords(const std::string& utf8) {
  std::vector<std::string> words;
  std::string cur;
  for (size_t i = 0; i < utf8.size();) {
    if (utf8[i] == ' ' || utf8[i] == '\t' || utf8[i] == '+') {
      if (!cur.empty()) words.push_back(cur), cur.clear();
      ++i;
    } else if (utf8.compare(i, 3, "\xE3\x80\x80") == 0) {  // ideographic space
      if (!cur.empty()) words.push_back(cur), cur.clear();
      i += 3;
    } else {
      cur.push_back(utf8[i++]);
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

int PageParam(const Params& p) {
  const std::string v = p.Get("apg", "1");
  int n = 1;
  try {
    n = std::stoi(v);
  } catch (...) {
    n = 1;
  }
  return std::max(1, n);
}

}  // namespace

std::string CookieDomainOf(const std::string& host) {
  if (HostGroup(host) == 0) return {};
  std::vector<std::string> labels;
  size_t start = 0;
  while (true) {
    const size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (labels.size() < 2) return {};
  size_t keep = 2;
  // Second-level domains of country codes (co.jp, ne.jp, ...) are suffixes
  // nobody can set cookies for.
  static const char* const slds[] = {"co", "ne", "or", "ac", "ad", "ed", "go", "gr", "lg", "com", "net", "org"};
  if (labels.size() >= 3 && labels.back().size() == 2 &&
      std::any_of(std::begin(slds), std::end(slds), [&](const char* s) { return labels[labels.size() - 2] == s; }))
    keep = 3;
  if (labels.size() < keep) return {};
  std::string out;
  for (size_t i = labels.size() - keep; i < labels.size(); ++i) {
    if (!out.empty()) out += '.';
    out += labels[i];
  }
  return out;
}

Response Service::Handle(const Request& req) {
  const TimePoint now = clock_.Now();
  return world_.With([&](WorldData& w) -> Response {
    Params params = Params::Parse(req.query);
    const std::string cookie = CookieValue(req.cookie, w.cookieName);
    std::string user;
    if (auto it = w.sessions.find(cookie); !cookie.empty() && it != w.sessions.end()) user = it->second;
    if (user.empty()) user = w.browserUser;
    PageContext ctx{w, now, req.host, user};
    const int hostGroup = HostGroup(req.host);
    auto wrongGroup = [&](int expected) { return hostGroup != 0 && hostGroup != expected; };
    const std::string& path = req.path;

    auto finish = [&](Response r) {
      r.cookiePresent = !cookie.empty();
      r.user = user;
      return r;
    };
    auto notFound = [&] { return finish(Html(NotFoundPage(req.host, req.path), 404)); };
    auto login = [&] { return finish(Html(LoginPage(ctx, {}))); };
    auto cookieHeader = [&](const std::string& value, bool expire) {
      std::string h = w.cookieName + "=" + value + "; path=/";
      const std::string domain = w.cookieDomain.empty() ? CookieDomainOf(req.host) : w.cookieDomain;
      if (!domain.empty()) h += "; domain=." + domain;
      if (expire) h += "; expires=Thu, 01-Jan-1970 00:00:01 GMT";
      return h;
    };

    // Status lists.
    if (path == "/jp/show/mystatus") {
      if (user.empty()) return login();
      const std::string select = params.Get("select", "watchlist");
      ListKind kind = ListKind::Watch;
      if (select == "watchlist")
        kind = params.Get("watchclosed", "0") == "1" ? ListKind::WatchClosed : ListKind::Watch;
      else if (select == "bidding")
        kind = ListKind::Bidding;
      else if (select == "selling")
        kind = ListKind::Selling;
      else if (select == "won")
        kind = ListKind::Won;
      else if (select == "closed")
        kind = ListKind::Closed;
      return finish(Html(StatusPage(ctx, kind, PageParam(params), {})));
    }

    // Item pages and the pages of an auction shown in the browser.
    if (path.rfind("/jp/auction/", 0) == 0) {
      const std::string id = path.substr(12);
      if (wrongGroup(GroupByFirstLetter(id))) return notFound();
      auto it = w.auctions.find(id);
      if (it == w.auctions.end()) return finish(Html(NoSuchAuctionPage(ctx, id)));
      return finish(Html(ItemPage(ctx, it->second)));
    }
    if (path == "/jp/show/bid_hist" || path == "/jp/show/qanda" || path == "/jp/show/countdown") {
      const std::string id = params.Get("aID");
      if (wrongGroup(GroupByFirstLetter(id))) return notFound();
      auto it = w.auctions.find(id);
      if (it == w.auctions.end()) return finish(Html(NoSuchAuctionPage(ctx, id)));
      if (path == "/jp/show/bid_hist") return finish(Html(BidHistoryPage(ctx, it->second)));
      if (path == "/jp/show/qanda") return finish(Html(QandAPage(ctx, it->second)));
      return finish(Html(CountdownPage(ctx, it->second)));
    }

    // Bidding: the preview hands out a token, the place-bid takes it back.
    if (path == "/jp/show/bid_preview") {
      const std::string id = params.Get("ItemID");
      if (wrongGroup(GroupByFirstLetter(id))) return notFound();
      if (user.empty()) return login();
      auto it = w.auctions.find(id);
      if (it == w.auctions.end()) return finish(Html(NoSuchAuctionPage(ctx, id)));
      const Auction& a = it->second;
      if (Ended(a, now))
        return finish(Html(ErrorPage(ctx, "このオークションは終了しています", "終了したオークションには入札できません。")));
      if (params.Get("login") != user)
        return finish(Html(ErrorPage(ctx, "IDが正しくありません", "ログイン中のYahoo! JAPAN IDで入札してください。")));
      auto acc = w.accounts.find(user);
      if (acc == w.accounts.end() || acc->second != params.Get("passwd"))
        return finish(Html(ErrorPage(ctx, "パスワードが正しくありません", "パスワードを確認して、もう一度入札してください。")));
      const long long amount = ParseAmount(params.Get("Bid"));
      if (amount <= 0)
        return finish(Html(ErrorPage(ctx, "入札額が正しくありません", "入札額は半角数字で入力してください。")));
      const long long quantity = ParseAmount(params.Get("Quantity", "1"));
      if (quantity < 1 || quantity > a.quantity)
        return finish(Html(ErrorPage(ctx, "数量が正しくありません", "出品数以内の数量を指定してください。")));
      const std::string token = NewToken(w);
      w.bidTokens[token] = BidToken{id, user, now};
      return finish(Html(BidPreviewPage(ctx, a, token, amount, static_cast<int>(quantity))));
    }
    if (path == "/jp/config/placebid") {
      const std::string id = params.Get("ItemID");
      if (wrongGroup(GroupByFirstLetter(id))) return notFound();
      if (user.empty()) return login();
      auto it = w.auctions.find(id);
      const Auction* a = it == w.auctions.end() ? nullptr : &it->second;
      auto refuse = [&](const std::string& reason) { return finish(Html(BidRefusedPage(ctx, a, reason))); };
      if (a && Ended(*a, now)) return refuse("このオークションはすでに終了しています。");
      auto tok = w.bidTokens.find(params.Get("a"));
      const bool tokenOk = tok != w.bidTokens.end() && tok->second.auctionId == id && tok->second.user == user &&
                           now - tok->second.issued < std::chrono::minutes(30);
      if (tok != w.bidTokens.end() && tokenOk) w.bidTokens.erase(tok);
      if (!tokenOk) return refuse("この入札は受け付けられません。入札確認画面からやり直してください。");
      if (params.Get("login") != user) return refuse("ログイン中のIDと入札者のIDが異なります。");
      const long long amount = ParseAmount(params.Get("Bid"));
      if (amount <= 0) return refuse("入札額が正しくありません。");
      const BidResult r = ApplyBid(w, id, user, amount, now);
      switch (r.outcome) {
        case BidOutcome::Accepted:
          return finish(Html(BidAcceptedPage(ctx, w.auctions.at(id), w.auctions.at(id).price, r.extended, r.wonNow)));
        case BidOutcome::Ended: return refuse("このオークションはすでに終了しています。");
        case BidOutcome::TooLow: return refuse("入札額が低すぎます。" + Yen(r.minimum) + "円以上で入札してください。");
        case BidOutcome::OwnAuction: return refuse("自分の出品したオークションには入札できません。");
        case BidOutcome::NotFound: return refuse("このオークションは存在しません。");
      }
      return refuse("入札できませんでした。");
    }

    // Search: the first page by "p", the later ones by "desc" and "apg".
    if (path == "/search/auc" || path == "/search") {
      const bool first = path == "/search/auc";
      const std::string words = Utf8FromSjis(PercentDecode(params.Get(first ? "p" : "desc")));
      const std::string cate = params.Get("auccat");
      int category = 0;
      try {
        category = cate.empty() ? 0 : std::stoi(cate);
      } catch (...) {
        category = -1;
      }
      const auto wanted = SplitWords(words);
      std::vector<const Auction*> hits;
      for (const auto& [id, a] : w.auctions) {
        if (Ended(a, now)) continue;
        if (!InCategory(w, a.category, category)) continue;
        if (std::all_of(wanted.begin(), wanted.end(), [&](const std::string& word) { return a.title.find(word) != std::string::npos; }))
          hits.push_back(&a);
      }
      std::stable_sort(hits.begin(), hits.end(), [](const Auction* x, const Auction* y) { return x->end < y->end; });
      return finish(Html(SearchPage(ctx, hits, first ? 1 : PageParam(params), words, cate)));
    }

    // Login and logout share the account service's one address.
    if (path == "/config/login") {
      if (req.method == "POST") {
        const Params more = Params::Parse(req.body.rfind('?', 0) == 0 ? req.body.substr(1) : req.body);
        std::string merged = req.query;
        for (const auto& [k, v] : more.Items()) merged += "&" + k + "=" + v;
        params = Params::Parse(merged);
      }
      const std::string done = params.Get(".done");
      if (params.Get("logout") == "1") {
        w.sessions.erase(cookie);
        w.browserUser.clear();
        ctx.user.clear();
        user.clear();
        Response r = done.rfind("http://", 0) == 0 ? Redirect(done) : Html(LoggedOutPage(ctx, done));
        r.headers.emplace_back("Set-Cookie", cookieHeader("", true));
        return finish(std::move(r));
      }
      const std::string id = params.Get("login");
      auto acc = w.accounts.find(id);
      if (id.empty() || acc == w.accounts.end() || acc->second != params.Get("passwd"))
        return finish(Html(LoginPage(ctx, "IDまたはパスワードが正しくありません。")));
      const std::string token = NewToken(w, 16);
      w.sessions[token] = id;
      user = id;
      ctx.user = id;
      Response r = done.rfind("http://", 0) == 0 ? Redirect(done) : Html(LoggedInPage(ctx, done));
      r.headers.emplace_back("Set-Cookie", cookieHeader(token, false));
      return finish(std::move(r));
    }

    // Watch-list edits answer with the updated watch list.
    if (path == "/jp/config/remember") {
      const std::string id = params.Get("aID");
      if (wrongGroup(GroupByFirstLetter(id))) return notFound();
      if (user.empty()) return login();
      std::string notice;
      auto& list = w.watch[user];
      if (w.auctions.count(id) == 0)
        notice = "オークションID " + id + " は存在しません。";
      else if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
      return finish(Html(StatusPage(ctx, ListKind::Watch, 1, notice)));
    }
    if (path == "/jp/uconfig/forget") {
      if (user.empty()) return login();
      auto& list = w.watch[user];
      for (const auto& id : params.All("aidlist")) list.erase(std::remove(list.begin(), list.end(), id), list.end());
      const ListKind kind = params.Get("watchclosed", "0") == "1" ? ListKind::WatchClosed : ListKind::Watch;
      return finish(Html(StatusPage(ctx, kind, 1, {})));
    }

    // The item mail form: a POST whose body is the query, "?" included.
    if (path == "/jp/config/amgr") {
      std::string body = req.body;
      if (!body.empty() && body[0] == '?') body.erase(0, 1);
      const Params form = Params::Parse(req.method == "POST" ? body : req.query);
      if (wrongGroup(GroupByLetterAnywhere(form.Get("aID")))) return notFound();
      if (req.method != "POST") {
        Response r = Html(ErrorPage(ctx, "送信できませんでした", "メールの送信にはフォームからの送信が必要です。"), 405);
        r.headers.emplace_back("Allow", "POST");
        return finish(std::move(r));
      }
      if (user.empty()) return login();
      if (form.Get("action") != "sendmail" || form.Get("doit") != "1")
        return finish(Html(ErrorPage(ctx, "送信できませんでした", "送信内容を確認してください。")));
      Mail m;
      m.kind = "item";
      m.user = user;
      m.recipients = form.Get("emlists");
      m.fullName = form.Get("fullName");
      m.sender = form.Get("fromAddr");
      m.subject = form.Get("subject");
      m.message = form.Get("emsg");
      m.auctionId = form.Get("aID");
      // The title is the last field and arrives unescaped: take all of it.
      if (auto t = body.find("&Title="); t != std::string::npos)
        m.title = body.substr(t + 7);
      else
        m.title = form.Get("Title");
      m.body = req.body;
      m.at = now;
      w.mails.push_back(m);
      return finish(Html(MailSentPage(ctx, m.auctionId)));
    }

    // The mobile site: a confirmation carrying a one-time value, then the send.
    if (path == "/web/easy/confirm") {
      const std::string id = params.Get("login");
      auto acc = w.accounts.find(id);
      if (id.empty() || acc == w.accounts.end() || acc->second != params.Get("passwd"))
        return finish(Html(MobileErrorPage(ctx, "IDまたはパスワードが正しくありません。")));
      const std::string address = params.Get("mobmail");
      if (address.empty() || address != params.Get("mobmail2"))
        return finish(Html(MobileErrorPage(ctx, "メールアドレスが正しくありません。")));
      const std::string token = NewToken(w, 8);
      w.mobileTokens[token] = MobileToken{id, address};
      ctx.user = id;
      return finish(Html(MobileConfirmPage(ctx, address, token)));
    }
    if (path == "/web/easy/ok") {
      auto tok = w.mobileTokens.find(params.Get("passwd"));
      if (tok == w.mobileTokens.end() || tok->second.user != params.Get("login") ||
          tok->second.address != params.Get("mobmail"))
        return finish(Html(MobileErrorPage(ctx, "確認できませんでした。最初からやり直してください。")));
      Mail m;
      m.kind = "mobile";
      m.user = tok->second.user;
      m.recipients = tok->second.address;
      m.body = req.query;
      m.at = now;
      w.mails.push_back(m);
      w.mobileTokens.erase(tok);
      return finish(Html(MobileSentPage(ctx, m.recipients)));
    }

    // Feedback: only the two parties of an ended auction rate each other.
    if (path == "/jp/config/leavefeedback") {
      const std::string id = params.Get("aID");
      if (wrongGroup(GroupByLetterAnywhere(id))) return notFound();
      if (user.empty()) return login();
      auto it = w.auctions.find(id);
      if (it == w.auctions.end()) return finish(Html(NoSuchAuctionPage(ctx, id)));
      const Auction& a = it->second;
      const std::string partner = params.Get("t");
      const bool parties = Ended(a, now) && !a.bidder.empty() &&
                           ((user == a.bidder && partner == a.seller) || (user == a.seller && partner == a.bidder));
      if (!parties)
        return finish(Html(ErrorPage(ctx, "この取引は評価できません", "評価できるのは終了したオークションの取引相手だけです。")));
      return finish(Html(FeedbackPage(ctx, a, partner)));
    }

    if (path.rfind("/jp/user/", 0) == 0) return finish(Html(UserPage(ctx, PercentDecode(path.substr(9)))));
    if (path == "/jp/show/rating") return finish(Html(RatingPage(ctx, PercentDecode(params.Get("userID")))));
    if (path == "/" || path == "/jp" || path == "/jp/") return finish(Html(FrontPage(ctx)));
    return notFound();
  });
}

}  // namespace bw::sim
