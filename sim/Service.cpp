/*
 * Answers one parsed request out of the shared world model. Handle reads the clock, takes the
 * world's lock, works out the user from the session cookie or else the browser's signed-in user,
 * packs this into one exchange object and gives it to the first matching row of the route table.
 * Handlers for a single auction test the host's group before they look the auction up, and answers
 * leave through Finish, which notes the sign-in for the log. Bidding and mobile mail take two
 * requests: the first stores a token in the world, and the second must bring it back, which uses
 * it up.
 */
#include "Service.h"

#include <algorithm>
#include <cctype>
#include <utility>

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

bool IsAbsolute(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

Response Redirect(const std::string& location) {
  Response r;
  r.status = 302;
  r.headers.emplace_back("Location", location);
  r.body = "<html><body><a href=\"" + HtmlEscape(location) + "\">moved</a></body></html>\n";
  return r;
}

// A whole number, commas allowed; -1 when the text is not one.
long long ParseAmount(const std::string& s) {
  std::string digits;
  for (char ch : s) {
    // Commas and spaces are dropped wherever they stand, so "1,200" and "1 200" both give 1200. A
    // minus sign or a decimal point makes the whole text fail.
    if (ch == ',' || ch == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(ch))) return -1;
    digits.push_back(ch);
  }
  // Twelve digits fit a long long with room to spare, so stoll cannot overflow. Leading zeros
  // count towards the twelve, and text made only of commas or spaces ends here as -1.
  if (digits.empty() || digits.size() > 12) return -1;
  return std::stoll(digits);
}

// Walks the "name=value" pieces between semicolons and returns the first whose name matches. A
// missing cookie and one with an empty value both give an empty string.
std::string CookieValue(const std::string& header, const std::string& name) {
  size_t pos = 0;
  while (pos < header.size()) {
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == ';')) ++pos;
    // The last piece has no semicolon, so find gives npos and min cuts it to the header's length.
    // The step to end + 1 then ends the loop.
    const size_t end = std::min(header.find(';', pos), header.size());
    const std::string piece = header.substr(pos, end - pos);
    // The "=" must follow the name directly, so a search for "sid" does not stop at "sidx=1". The
    // size test comes first to keep that index inside the piece.
    if (piece.size() > name.size() && piece.compare(0, name.size(), name) == 0 && piece[name.size()] == '=')
      return piece.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

// Works on bytes and cuts at space, tab, "+" and the ideographic space. Runs of separators yield
// no empty words, and text without words yields an empty list, which Search takes as no title
// condition.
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
    // stoi reads leading digits, so "3x" gives page 3. Text without a number, or one too large for
    // int, throws and gives page 1; zero and negative pages are raised to 1 below.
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
    // For the last label dot is npos, and substr cuts the huge length that results to the end of
    // the host.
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

namespace {

// One request as its handler sees it: the world (locked for the whole of
// it), who asks, and the answers every handler gives the same way.
struct TExchange {
  WorldData& w;
  const Request& req;
  TimePoint now;
  // Parsed from the query alone. LoginOrLogout replaces it when the form comes in a POST body.
  Params params;
  std::string cookie;  // the value of the sign-in cookie
  std::string user;    // signed-in user; empty for a guest
  // Has a user of its own for the pages. A handler that changes the sign-in has to set this one
  // and the field above, or the page and the log will disagree.
  PageContext ctx;
  int hostGroup;

  // A host in group 0 passes for every auction; any other host serves only its own group.
  bool WrongGroup(int expected) const { return hostGroup != 0 && hostGroup != expected; }
  // cookiePresent says only that a cookie value came, not that it named a session. The user is
  // read at the time of the call, so a handler must change it before finishing.
  Response Finish(Response r) const {
    r.cookiePresent = !cookie.empty();
    r.user = user;
    return r;
  }
  Response Page(std::string body) const { return Finish(Html(std::move(body))); }
  Response NotFound() const { return Finish(Html(NotFoundPage(req.host, req.path), 404)); }
  // The login page is served in place with status 200, not through a redirect.
  Response Login() const { return Page(LoginPage(ctx, {})); }
  // The configured domain wins over the one derived from the host. With neither, the attribute is
  // left out and a browser returns the cookie to this host only. A browser drops a stored cookie
  // only when name, domain and path match, so login and logout both build the header here.
  std::string CookieHeader(const std::string& value, bool expire) const {
    std::string h = w.cookieName + "=" + value + "; path=/";
    const std::string domain = w.cookieDomain.empty() ? CookieDomainOf(req.host) : w.cookieDomain;
    if (!domain.empty()) h += "; domain=." + domain;
    if (expire) h += "; expires=Thu, 01-Jan-1970 00:00:01 GMT";
    return h;
  }
};

// Status lists.
Response StatusList(TExchange& x) {
  if (x.user.empty()) return x.Login();
  const std::string select = x.params.Get("select", "watchlist");
  // An unknown "select" value falls through the chain and shows the open watch list.
  ListKind kind = ListKind::Watch;
  if (select == "watchlist")
    kind = x.params.Get("watchclosed", "0") == "1" ? ListKind::WatchClosed : ListKind::Watch;
  else if (select == "bidding")
    kind = ListKind::Bidding;
  else if (select == "selling")
    kind = ListKind::Selling;
  else if (select == "won")
    kind = ListKind::Won;
  else if (select == "closed")
    kind = ListKind::Closed;
  return x.Page(StatusPage(x.ctx, kind, PageParam(x.params), {}));
}

// Item pages, on the auction's own server group.
Response Item(TExchange& x) {
  const std::string id = x.req.path.substr(std::string_view("/jp/auction/").size());
  // The group is tested before the lookup, so an auction that exists still gives 404 on another
  // group's host. An unknown ID on the right host gets its own page with status 200.
  if (x.WrongGroup(GroupByFirstLetter(id))) return x.NotFound();
  auto it = x.w.auctions.find(id);
  if (it == x.w.auctions.end()) return x.Page(NoSuchAuctionPage(x.ctx, id));
  return x.Page(ItemPage(x.ctx, it->second));
}

// The pages of an auction shown in the browser.
Response AuctionPage(TExchange& x, std::string (*page)(const PageContext&, const Auction&)) {
  const std::string id = x.params.Get("aID");
  if (x.WrongGroup(GroupByFirstLetter(id))) return x.NotFound();
  auto it = x.w.auctions.find(id);
  if (it == x.w.auctions.end()) return x.Page(NoSuchAuctionPage(x.ctx, id));
  return x.Page(page(x.ctx, it->second));
}
Response BidHistory(TExchange& x) { return AuctionPage(x, &BidHistoryPage); }
Response QandA(TExchange& x) { return AuctionPage(x, &QandAPage); }
Response Countdown(TExchange& x) { return AuctionPage(x, &CountdownPage); }

// Bidding: the preview hands out a token, the place-bid takes it back.
Response BidPreview(TExchange& x) {
  WorldData& w = x.w;
  const PageContext& ctx = x.ctx;
  const std::string& user = x.user;
  const Params& params = x.params;
  const std::string id = params.Get("ItemID");
  if (x.WrongGroup(GroupByFirstLetter(id))) return x.NotFound();
  if (user.empty()) return x.Login();
  auto it = w.auctions.find(id);
  if (it == w.auctions.end()) return x.Page(NoSuchAuctionPage(ctx, id));
  const Auction& a = it->second;
  if (Ended(a, x.now))
    return x.Page(ErrorPage(ctx, "このオークションは終了しています", "終了したオークションには入札できません。"));
  // The form must name the signed-in user and also repeat that account's password; a session alone
  // does not get a preview.
  if (params.Get("login") != user)
    return x.Page(ErrorPage(ctx, "IDが正しくありません", "ログイン中のYahoo! JAPAN IDで入札してください。"));
  auto acc = w.accounts.find(user);
  if (acc == w.accounts.end() || acc->second != params.Get("passwd"))
    return x.Page(ErrorPage(ctx, "パスワードが正しくありません", "パスワードを確認して、もう一度入札してください。"));
  const long long amount = ParseAmount(params.Get("Bid"));
  // Covers both zero and the -1 that ParseAmount returns for unreadable text.
  if (amount <= 0) return x.Page(ErrorPage(ctx, "入札額が正しくありません", "入札額は半角数字で入力してください。"));
  const long long quantity = ParseAmount(params.Get("Quantity", "1"));
  if (quantity < 1 || quantity > a.quantity)
    return x.Page(ErrorPage(ctx, "数量が正しくありません", "出品数以内の数量を指定してください。"));
  // A token set in the world beforehand is used for one preview only, because exchange empties it;
  // later previews draw new ones.
  const std::string token = w.nextBidToken.empty() ? NewToken(w) : std::exchange(w.nextBidToken, {});
  // Stored only after every check has passed. PlaceBid compares all three values, while the amount
  // is read again from its own request.
  w.bidTokens[token] = BidToken{id, user, x.now};
  return x.Page(BidPreviewPage(ctx, a, token, amount, static_cast<int>(quantity)));
}

Response PlaceBid(TExchange& x) {
  WorldData& w = x.w;
  const std::string& user = x.user;
  const Params& params = x.params;
  const TimePoint now = x.now;
  const std::string id = params.Get("ItemID");
  if (x.WrongGroup(GroupByFirstLetter(id))) return x.NotFound();
  if (user.empty()) return x.Login();
  auto it = w.auctions.find(id);
  // Stays null for an unknown auction, so that refuse can still build its page.
  const Auction* a = it == w.auctions.end() ? nullptr : &it->second;
  auto refuse = [&](const std::string& reason) { return x.Page(BidRefusedPage(x.ctx, a, reason)); };
  if (a && Ended(*a, now)) return refuse("このオークションはすでに終了しています。");
  auto tok = w.bidTokens.find(params.Get("a"));
  // The token must belong to this auction and this user and be under 30 minutes old. One issued at
  // 12:00:00 still works at 12:29:59 but no longer at 12:30:00.
  const bool tokenOk = tok != w.bidTokens.end() && tok->second.auctionId == id && tok->second.user == user &&
                       now - tok->second.issued < std::chrono::minutes(30);
  // Erased before the remaining checks, so a bid refused below for its login, amount or price also
  // needs a new preview. A token that failed the test stays stored. The iterator must not be used
  // after this line.
  if (tok != w.bidTokens.end() && tokenOk) w.bidTokens.erase(tok);
  if (!tokenOk) return refuse("この入札は受け付けられません。入札確認画面からやり直してください。");
  if (params.Get("login") != user) return refuse("ログイン中のIDと入札者のIDが異なります。");
  const long long amount = ParseAmount(params.Get("Bid"));
  if (amount <= 0) return refuse("入札額が正しくありません。");
  const BidResult r = ApplyBid(w, id, user, amount, now);
  switch (r.outcome) {
    case BidOutcome::Accepted:
      // The auction is looked up again so that the page shows the price as it stands after
      // ApplyBid.
      return x.Page(BidAcceptedPage(x.ctx, w.auctions.at(id), w.auctions.at(id).price, r.extended, r.wonNow));
    case BidOutcome::Ended: return refuse("このオークションはすでに終了しています。");
    case BidOutcome::TooLow: return refuse("入札額が低すぎます。" + Yen(r.minimum) + "円以上で入札してください。");
    case BidOutcome::OwnAuction: return refuse("自分の出品したオークションには入札できません。");
    case BidOutcome::NotFound: return refuse("このオークションは存在しません。");
  }
  // Reached only by an outcome that the switch does not list.
  return refuse("入札できませんでした。");
}

// Search: the first page by "p", the later ones by "desc" and "apg".
Response Search(TExchange& x) {
  const bool first = x.req.path == "/search/auc";
  // The words are converted to UTF-8 because they are compared byte by byte with the titles.
  const std::string words = Utf8FromSjis(x.params.Get(first ? "p" : "desc"));
  const std::string cate = x.params.Get("auccat");
  int category = 0;
  try {
    // No category gives 0 and unreadable text gives -1. As with the page number, leading digits
    // are enough: "12x" is category 12.
    category = cate.empty() ? 0 : std::stoi(cate);
  } catch (...) {
    category = -1;
  }
  const auto wanted = SplitWords(words);
  std::vector<const Auction*> hits;
  for (const auto& [id, a] : x.w.auctions) {
    if (Ended(a, x.now)) continue;
    if (!InCategory(x.w, a.category, category)) continue;
    // Every word must occur somewhere in the title, in any order. With no words the test is true
    // for each auction, so the whole category is listed.
    if (std::all_of(wanted.begin(), wanted.end(),
                    [&](const std::string& word) { return a.title.find(word) != std::string::npos; }))
      hits.push_back(&a);
  }
  // The auction that ends soonest comes first, and equal end times keep the order of the map. The
  // pointers hold because the world stays locked and its auctions are not changed here.
  std::stable_sort(hits.begin(), hits.end(), [](const Auction* l, const Auction* r) { return l->end < r->end; });
  return x.Page(SearchPage(x.ctx, hits, first ? 1 : PageParam(x.params), words, cate));
}

// Login and logout share the account service's one address.
Response LoginOrLogout(TExchange& x) {
  WorldData& w = x.w;
  if (x.req.method == "POST") {
    const std::string& body = x.req.body;
    // Fields may come in the query, the body or both, so the two are joined with "&". A "?" at the
    // front of the body is cut off, or it would become part of the first field's name.
    x.params = Params::Parse(x.req.query + "&" + (body.rfind('?', 0) == 0 ? body.substr(1) : body));
  }
  const std::string done = x.params.Get(".done");
  if (x.params.Get("logout") == "1") {
    w.sessions.erase(x.cookie);
    // Without this, Handle would fall back to the browser's user and sign the next request in
    // again.
    w.browserUser.clear();
    x.ctx.user.clear();
    x.user.clear();
    Response r = IsAbsolute(done) ? Redirect(done) : Html(LoggedOutPage(x.ctx, done));
    r.headers.emplace_back("Set-Cookie", x.CookieHeader("", true));
    return x.Finish(std::move(r));
  }
  const std::string id = x.params.Get("login");
  auto acc = w.accounts.find(id);
  // An unknown ID and a wrong password get the same message.
  if (id.empty() || acc == w.accounts.end() || acc->second != x.params.Get("passwd"))
    return x.Page(LoginPage(x.ctx, "IDまたはパスワードが正しくありません。"));
  const std::string token = NewToken(w, 16);
  w.sessions[token] = id;
  // Both copies are set before the page is built and Finish is called, so the answer to the login
  // already shows the new user.
  x.user = id;
  x.ctx.user = id;
  Response r = IsAbsolute(done) ? Redirect(done) : Html(LoggedInPage(x.ctx, done));
  r.headers.emplace_back("Set-Cookie", x.CookieHeader(token, false));
  return x.Finish(std::move(r));
}

// Watch-list edits answer with the updated watch list.
Response Remember(TExchange& x) {
  const std::string id = x.params.Get("aID");
  if (x.WrongGroup(GroupByFirstLetter(id))) return x.NotFound();
  if (x.user.empty()) return x.Login();
  std::string notice;
  // Creates an empty list on the user's first visit. An ID that is already listed is not added
  // twice and brings no notice.
  auto& list = x.w.watch[x.user];
  if (x.w.auctions.count(id) == 0)
    notice = "オークションID " + id + " は存在しません。";
  else if (std::find(list.begin(), list.end(), id) == list.end())
    list.push_back(id);
  return x.Page(StatusPage(x.ctx, ListKind::Watch, 1, notice));
}

Response Forget(TExchange& x) {
  if (x.user.empty()) return x.Login();
  auto& list = x.w.watch[x.user];
  // IDs that are not on the list are passed over silently.
  for (const auto& id : x.params.All("aidlist")) list.erase(std::remove(list.begin(), list.end(), id), list.end());
  const ListKind kind = x.params.Get("watchclosed", "0") == "1" ? ListKind::WatchClosed : ListKind::Watch;
  return x.Page(StatusPage(x.ctx, kind, 1, {}));
}

// The item mail form: a POST whose body is the query, "?" included.
Response ItemMail(TExchange& x) {
  const Request& req = x.req;
  std::string body = req.body;
  if (!body.empty() && body[0] == '?') body.erase(0, 1);
  // Parsed before the method is checked, because the group test needs the auction ID for a GET
  // too.
  const Params form = Params::Parse(req.method == "POST" ? body : req.query);
  if (x.WrongGroup(GroupByLetterAnywhere(form.Get("aID")))) return x.NotFound();
  if (req.method != "POST") {
    Response r = Html(ErrorPage(x.ctx, "送信できませんでした", "メールの送信にはフォームからの送信が必要です。"), 405);
    // HTTP requires a 405 answer to name the allowed methods.
    r.headers.emplace_back("Allow", "POST");
    return x.Finish(std::move(r));
  }
  if (x.user.empty()) return x.Login();
  if (form.Get("action") != "sendmail" || form.Get("doit") != "1")
    return x.Page(ErrorPage(x.ctx, "送信できませんでした", "送信内容を確認してください。"));
  Mail m;
  m.kind = "item";
  m.user = x.user;
  // Every "emlists" of the form is a recipient, as the service takes them.
  for (const std::string& to : form.All("emlists")) m.recipients += (m.recipients.empty() ? "" : ",") + to;
  m.fullName = form.Get("fullName");
  m.sender = form.Get("fromAddr");
  m.subject = form.Get("subject");
  m.message = form.Raw("emsg");  // as stored: percent-encoded EUC-JP
  m.auctionId = form.Get("aID");
  m.title = form.Get("Title");
  m.body = req.body;
  m.at = x.now;
  // The mail is only recorded in the world, where Sim::Mails reads it. Its body keeps the
  // request's bytes, with any leading "?".
  x.w.mails.push_back(m);
  return x.Page(MailSentPage(x.ctx, m.auctionId));
}

// The mobile site: a confirmation carrying a one-time value, then the send.
Response MobileConfirm(TExchange& x) {
  const std::string id = x.params.Get("login");
  auto acc = x.w.accounts.find(id);
  if (id.empty() || acc == x.w.accounts.end() || acc->second != x.params.Get("passwd"))
    return x.Page(MobileErrorPage(x.ctx, "IDまたはパスワードが正しくありません。"));
  const std::string address = x.params.Get("mobmail");
  if (address.empty() || address != x.params.Get("mobmail2"))
    return x.Page(MobileErrorPage(x.ctx, "メールアドレスが正しくありません。"));
  const std::string token = NewToken(x.w, 8);
  // Ties the one-time value to the account and address just confirmed; MobileSend accepts it only
  // with the same two.
  x.w.mobileTokens[token] = MobileToken{id, address};
  // Changes the page's user only. The response still reports the sign-in the request came with.
  x.ctx.user = id;
  return x.Page(MobileConfirmPage(x.ctx, address, token));
}

Response MobileSend(TExchange& x) {
  // In this step "passwd" carries the one-time value from the confirmation, not the account's
  // password.
  auto tok = x.w.mobileTokens.find(x.params.Get("passwd"));
  if (tok == x.w.mobileTokens.end() || tok->second.user != x.params.Get("login") ||
      tok->second.address != x.params.Get("mobmail"))
    return x.Page(MobileErrorPage(x.ctx, "確認できませんでした。最初からやり直してください。"));
  Mail m;
  m.kind = "mobile";
  m.user = tok->second.user;
  m.recipients = tok->second.address;
  m.body = x.req.query;
  m.at = x.now;
  x.w.mails.push_back(m);
  // Erased last, since the mail is filled from the entry. A failed attempt returns earlier and
  // leaves the value usable.
  x.w.mobileTokens.erase(tok);
  return x.Page(MobileSentPage(x.ctx, m.recipients));
}

// Feedback: only the two parties of an ended auction rate each other.
Response LeaveFeedback(TExchange& x) {
  const std::string id = x.params.Get("aID");
  if (x.WrongGroup(GroupByLetterAnywhere(id))) return x.NotFound();
  if (x.user.empty()) return x.Login();
  auto it = x.w.auctions.find(id);
  if (it == x.w.auctions.end()) return x.Page(NoSuchAuctionPage(x.ctx, id));
  const Auction& a = it->second;
  const std::string partner = x.params.Get("t");
  // With seller S and bidder B, B may rate S and S may rate B, but neither may rate themselves.
  // The test for an empty bidder matters: without it a seller who names no partner would pass on
  // an auction nobody bid on.
  const bool parties = Ended(a, x.now) && !a.bidder.empty() &&
                       ((x.user == a.bidder && partner == a.seller) || (x.user == a.seller && partner == a.bidder));
  if (!parties)
    return x.Page(
        ErrorPage(x.ctx, "この取引は評価できません", "評価できるのは終了したオークションの取引相手だけです。"));
  return x.Page(FeedbackPage(x.ctx, a, partner));
}

Response User(TExchange& x) {
  return x.Page(UserPage(x.ctx, PercentDecode(x.req.path.substr(std::string_view("/jp/user/").size()))));
}
Response Rating(TExchange& x) { return x.Page(RatingPage(x.ctx, x.params.Get("userID"))); }
Response Front(TExchange& x) { return x.Page(FrontPage(x.ctx)); }

// Every address the service answers: a path, or a path prefix (ending in
// "/") that the rest of the path follows; the first match handles it.
struct TRoute {
  std::string_view path;
  bool prefix;
  Response (*handle)(TExchange&);
};
// No exact path here lies under either of the two prefixes, so the order decides nothing yet. A
// wider prefix, such as "/jp/", would have to come after the paths it covers.
constexpr TRoute kRoutes[] = {
    {"/jp/show/mystatus", false, &StatusList},
    {"/jp/auction/", true, &Item},
    {"/jp/show/bid_hist", false, &BidHistory},
    {"/jp/show/qanda", false, &QandA},
    {"/jp/show/countdown", false, &Countdown},
    {"/jp/show/bid_preview", false, &BidPreview},
    {"/jp/config/placebid", false, &PlaceBid},
    {"/search/auc", false, &Search},
    {"/search", false, &Search},
    {"/config/login", false, &LoginOrLogout},
    {"/jp/config/remember", false, &Remember},
    {"/jp/uconfig/forget", false, &Forget},
    {"/jp/config/amgr", false, &ItemMail},
    {"/web/easy/confirm", false, &MobileConfirm},
    {"/web/easy/ok", false, &MobileSend},
    {"/jp/config/leavefeedback", false, &LeaveFeedback},
    {"/jp/user/", true, &User},
    {"/jp/show/rating", false, &Rating},
    {"/", false, &Front},
    {"/jp", false, &Front},
    {"/jp/", false, &Front},
};

}  // namespace

Response Service::Handle(const Request& req) {
  // Read once, so every time check of the request uses the same instant, even after a wait for the
  // lock.
  const TimePoint now = clock_.Now();
  return world_.With([&](WorldData& w) -> Response {
    const std::string cookie = CookieValue(req.cookie, w.cookieName);
    std::string user;
    if (auto it = w.sessions.find(cookie); !cookie.empty() && it != w.sessions.end()) user = it->second;
    // Also applies when a cookie came but names no session.
    if (user.empty()) user = w.browserUser;
    PageContext ctx{w, now, req.host, user, req.nextLink, req.endlessPages};
    TExchange x{w, req, now, Params::Parse(req.query), cookie, user, std::move(ctx), HostGroup(req.host)};
    for (const TRoute& route : kRoutes)
      if (route.prefix ? req.path.starts_with(route.path) : req.path == route.path) return route.handle(x);
    return x.NotFound();
  });
}

}  // namespace bw::sim
