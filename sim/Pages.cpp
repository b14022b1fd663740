/*
 * Turns the model into the service's HTML pages, as EUC-JP bytes. A page function fills an Html
 * buffer: Head or a head of its own opens the document, the parts follow in reading order, Foot
 * closes what Head opened, and the finished string is moved out. The model is read, not changed.
 * Attribute quoting, letter case and the order of forms and tables matter, because the readers of
 * these pages search the raw text for them. The text caches are per thread and need no lock.
 */
#include "Pages.h"

#include <algorithm>
#include <ctime>
#include <unordered_map>

#include "Target.h"
#include "Text.h"

namespace bw::sim {
namespace {

// Builds a page in EUC-JP. Literals of this file are converted once per
// thread (keyed by their address); model texts are converted through a small
// cache, since the same titles and names come back on every page.
class Html final {
 public:
  Html() { out_.reserve(16384); }
  // ASCII, or bytes already in EUC-JP.
  Html& a(std::string_view s) {
    out_ += s;
    return *this;
  }
  std::string& raw() { return out_; }
  // A Japanese literal of this file.
  Html& j(const char* utf8) {
    // The key is the pointer, not the text: pass string literals or other storage that lives on
    // unchanged. A temporary buffer whose address is used again for other words would get back the
    // words converted first.
    thread_local std::unordered_map<const void*, std::string> cache;
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, EucFromUtf8(utf8)).first;
    out_ += it->second;
    return *this;
  }
  // Model text: escaped and converted.
  Html& t(std::string_view utf8) {
    // Escaping comes before the conversion, while the text is still UTF-8, and the escaped form is
    // what Euc caches. Text without any of the four characters skips the escaped copy: "AB" goes
    // straight in, "A&B" does not.
    if (utf8.find_first_of("&<>\"") == std::string_view::npos)
      out_ += Euc(utf8);
    else
      out_ += Euc(HtmlEscape(utf8));
    return *this;
  }
  // Model text written raw, for the places whose readers take the bytes as
  // they stand (titles, names).
  Html& r(std::string_view utf8) {
    out_ += Euc(utf8);
    return *this;
  }
  Html& n(long long v) {
    out_ += std::to_string(v);
    return *this;
  }
  Html& yen(long long v) {
    out_ += Yen(v);
    return *this;
  }
  // Callable on an rvalue alone, hence the std::move(h).str() at the end of the page functions:
  // the buffer is handed over without a copy, and h holds no usable page afterwards.
  std::string str() && { return std::move(out_); }

  // Gives a reference into the cache, which the clear() of a later call can leave dangling; t and
  // r append it at once and keep nothing.
  static const std::string& Euc(std::string_view utf8) {
    struct Hash {
      using is_transparent = void;
      // With is_transparent and equal_to<>, find accepts the string_view as it is, so a hit builds
      // no std::string. The standard library hashes a view and a string of the same characters
      // alike.
      size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    thread_local std::unordered_map<std::string, std::string, Hash, std::equal_to<>> cache;
    auto it = cache.find(utf8);
    if (it != cache.end()) return it->second;
    // Keeps a long-lived thread's cache bounded: once it holds more than 20000 texts, the next
    // miss empties it, which costs conversions but loses nothing.
    if (cache.size() > 20000) cache.clear();
    return cache.emplace(std::string(utf8), EucFromUtf8(utf8)).first->second;
  }

 private:
  std::string out_;
};

std::string Base(const PageContext& c) { return "http://" + c.host; }

// "http://<host of group g>/jp/auction/" for the host of this request,
// kept per thread: a list page asks for it once a row.
const std::string& ItemPrefix(const PageContext& c, int g) {
  // The prefixes are rebuilt when the thread meets another host, so the reference returned holds
  // good for one page, but its text changes with the next host. Index 0 stays empty and g is not
  // checked: it must be from 1 to 4.
  thread_local std::string host;
  thread_local std::string prefixes[5];
  if (host != c.host) {
    host = c.host;
    for (int i = 1; i <= 4; ++i) prefixes[i] = "http://" + GroupHost(host, i) + "/jp/auction/";
  }
  return prefixes[g];
}

std::string ItemUrl(const PageContext& c, const std::string& id) { return ItemPrefix(c, GroupByFirstLetter(id)) + id; }

void AppendEncoded(std::string& out, std::string_view s) {
  // Names made of letters, digits, "-", "_" and "." are appended as they are; one other character
  // sends the whole string through PercentEncode. So "user_1" takes the short way and "user 1" the
  // long one.
  const bool plain = std::all_of(s.begin(), s.end(), [](unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' ||
           ch == '.';
  });
  if (plain)
    out += s;
  else
    out += PercentEncode(s);
}

std::string UserUrl(const PageContext& c, const std::string& user) {
  std::string url = Base(c) + "/jp/user/";
  AppendEncoded(url, user);
  return url;
}

// Head, opening body and the navigation bar: the same on every page.
void Head(Html& h, const PageContext& c, const char* title, std::string_view titleText = {}) {
  // An item title or user name, when given, comes before the page's own name in the title element,
  // as in "Camera - 商品詳細". Head leaves the body open; what follows goes into it until Foot.
  h.a("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n<title>");
  if (!titleText.empty()) h.t(titleText).a(" - ");
  h.j(title).a(" - ").j("Yahoo!オークション").a("</title>\n");
  h.a("<meta http-equiv=\"Pragma\" content=\"no-cache\">\n"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"/css/auc.css\">\n"
      "<script type=\"text/javascript\" language=\"JavaScript\">\n<!--\n"
      "var ycb_loaded = 0;\n"
      "function openWin(url) {\n"
      "  var w = window.open(url, 'sub', 'width=520,height=420,scrollbars=yes,resizable=yes');\n"
      "  if (w && w.focus) { w.focus(); }\n"
      "  return false;\n"
      "}\n"
      "if (top != self && document.referrer.indexOf('auctions') < 0) { ycb_loaded = 1; }\n"
      "// -->\n</script>\n</head>\n"
      "<body bgcolor=\"#ffffff\" text=\"#000000\" link=\"#0000cc\" vlink=\"#551a8b\" alink=\"#ff0000\">\n"
      "<!-- page header -->\n<center>\n"
      "<table width=\"760\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
      "<tr><td width=\"240\"><a href=\"http://")
      .a(c.host)
      .a("/jp\"><img src=\"/images/auc_logo.gif\" width=\"232\" height=\"36\" border=\"0\" alt=\"")
      .j("Yahoo!オークション")
      .a("\"></a></td>\n<td align=\"right\" valign=\"bottom\"><font face=\"Osaka\">")
      .a("<a href=\"")
      .a(Base(c))
      .a("/jp/show/mystatus?select=watchlist\">")
      .j("マイ・オークション")
      .a("</a> - <a href=\"/jp/help/\">")
      .j("ヘルプ")
      .a("</a> - <a href=\"http://")
      .a(c.host)
      .a("/jp\">")
      .j("オークショントップ")
      .a("</a></font></td></tr>\n</table>\n</center>\n<!-- /page header -->\n");
}

// Closes the body that Head opened. Its script tests ycb_loaded, a variable that Head's script
// declares, so Foot belongs after Head and at the end of the page.
void Foot(Html& h) {
  h.a("\n<!-- page footer -->\n<center>\n<table width=\"760\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\n"
      "<tr><td align=\"center\"><hr noshade size=\"1\"><font size=\"2\">")
      .a("<a href=\"/jp/help/guide.html\">")
      .j("ガイドライン")
      .a("</a> - <a href=\"/jp/help/privacy.html\">")
      .j("プライバシーポリシー")
      .a("</a> - <a href=\"/jp/help/\">")
      .j("ヘルプ")
      .a("</a><br>Copyright &copy; 2004 Yahoo Japan Corporation. All Rights Reserved.</font></td></tr>\n"
         "</table>\n</center>\n"
         "<script type=\"text/javascript\">\n<!--\n"
         "if (ycb_loaded) { document.write('<img src=\"/images/b.gif\" width=\"1\" height=\"1\">'); }\n"
         "// -->\n</script>\n<noscript><img src=\"/images/b.gif\" width=\"1\" height=\"1\"></noscript>\n"
         "</body>\n</html>\n");
}

// The search box; the first form of error pages, as on the real service.
void SearchBox(Html& h, const PageContext& c) {
  h.a("<form method=\"get\" action=\"")
      .a(Base(c))
      .a("/search/auc\">\n<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>")
      .j("キーワード")
      .a(": <input type=\"text\" name=\"p\" value=\"\"> <input type=\"hidden\" name=\"alocale\" value=\"0jp\">"
         "<input type=\"submit\" value=\"")
      .j("検索")
      .a("\"></td></tr></table>\n</form>\n");
}

// The bar under the header whose bold text names the signed-in user. The
// status and search readers start at its colour.
void UserBar(Html& h, const PageContext& c) {
  h.a("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#dcdcdc\">\n<tr><td>");
  if (c.user.empty())
    h.a("<b>").j("ようこそ、ゲストさん").a("</b>");
  else
    h.a("<b>").j("ようこそ").a(" ").r(c.user).a(" ").j("さん").a("</b>");
  h.a("</td>\n<td align=\"right\"><font color=\"#666666\">");
  if (c.user.empty())
    h.a("<a href=\"").a(Base(c)).a("/config/login\">").j("ログイン").a("</a>");
  else
    h.a("<a href=\"").a(Base(c)).a("/config/login?.lg=jp&logout=1\">").j("ログアウト").a("</a>");
  h.a("</font></td></tr>\n</table>\n");
}

// Returns literals, so the pointers can go to Html::j, which caches by address. The name serves as
// a tab label and inside the sentence of NoItems.
const char* ListName(ListKind k) {
  switch (k) {
    case ListKind::Watch: return "ウォッチリスト";
    case ListKind::WatchClosed: return "ウォッチリスト（終了分）";
    case ListKind::Bidding: return "入札中";
    case ListKind::Selling: return "出品中";
    case ListKind::Won: return "落札分";
    case ListKind::Closed: return "出品終了分";
  }
  return "";
}

// The query without its "?", which the callers put in front. Every list kind gives at least one
// parameter, so Paging can append "&apg=" to it.
std::string ListQuery(ListKind k) {
  switch (k) {
    case ListKind::Watch: return "select=watchlist&watchclosed=0";
    case ListKind::WatchClosed: return "select=watchlist&watchclosed=1";
    case ListKind::Bidding: return "select=bidding";
    case ListKind::Selling: return "select=selling";
    case ListKind::Won: return "select=won";
    case ListKind::Closed: return "select=closed";
  }
  return {};
}

// The count the paging labels name. The readers find the next page by the
// labels "前の5" and "次の5", so a size whose figure does not begin with 5
// keeps the label of 5.
const char* PagingLabel(int size, bool next) {
  // A page size of 20 is labelled "次の5件", one of 50 "次の50件"; both begin with the text the readers
  // look for, so the figure is no measure of the page size.
  const bool fifty = size == 50;
  if (next) return fifty ? "次の50件" : "次の5件";
  return fifty ? "前の50件" : "前の5件";
}

// "前の5件 | 次の5件" with links where there are pages; the reader takes the
// next page's address from between the two labels. `asked` is the page the
// request named, which may lie past the last.
void Paging(Html& h, const PageContext& c, int size, int page, int asked, int total, const std::string& urlBase,
            bool inRow) {
  // Rounded up, and at least 1 so that an empty list still has a page. With 12 hits at 5 a page:
  // (12 + 4) / 5 = 3 pages, and page 3 shows 11 - 12, the minimum cutting 15 down to the total.
  // `size` must be above 0; the callers see to that.
  const int pages = std::max(1, (total + size - 1) / size);
  const int first = total == 0 ? 0 : (page - 1) * size + 1;
  const int last = std::min(total, page * size);
  if (inRow)
    h.a("<tr><td colspan=\"6\" align=\"right\"><font size=\"2\">");
  else
    h.a("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">\n<tr><td align=\"right\"><small>");
  h.j("全").n(total).j("件中").a(" ").n(first).a(" - ").n(last).j("件目").a(" &nbsp; ");
  if (page > 1)
    h.a("<a href=\"").a(urlBase).a("&apg=").n(page - 1).a("\">").j(PagingLabel(size, false)).a("</a>");
  else
    h.j(PagingLabel(size, false));
  h.a(" | ");
  // The forced link goes first, then the endless one, then the ordinary one. The endless link
  // counts from the page asked for, not from the clamped one: asked for page 9 of 3 it links to
  // page 10, so a client that follows it gets a new address each time instead of page 4 over and
  // over. Without a link the label stands alone.
  std::string next;
  if (!c.nextLink.empty())
    next = c.nextLink;
  else if (c.endlessPages)
    next = urlBase + "&apg=" + std::to_string(asked + 1);
  else if (page < pages)
    next = urlBase + "&apg=" + std::to_string(page + 1);
  if (!next.empty())
    h.a("<a href=\"").a(next).a("\">").j(PagingLabel(size, true)).a("</a>");
  else
    h.j(PagingLabel(size, true));
  if (inRow)
    h.a("</font></td></tr>\n");
  else
    h.a("</small></td></tr>\n</table>\n");
}

// The user's link in a list row; the reader takes the text between the tag's
// ">" and "</A".
void SmallUser(Html& h, const PageContext& c, const std::string& user) {
  h.a("<td><small>");
  // Without a user, as with an auction that has no bids, the cell holds a plain dash and no link.
  if (user.empty()) {
    h.a("-");
  } else {
    h.a("<a href=\"http://").a(c.host).a("/jp/user/");
    AppendEncoded(h.raw(), user);
    h.a("\">").r(user).a("</A>");
  }
  h.a("</small></td>\n");
}

// The remaining-time cell: "right>" opens it; "&nbsp" marks a running
// auction, red bold when little time is left; an ended one has no "&nbsp" in
// its row.
void RemainingCell(Html& h, const Remaining& r) {
  // Already EUC-JP, hence written with a(): t or r would convert them a second time. The order of
  // the units is that of RemainingOf's unit numbers, 0 for days to 3 for seconds, and has to
  // change together with it.
  static const std::string ended = EucFromUtf8("終了");
  static const std::string units[] = {EucFromUtf8("日"), EucFromUtf8("時間"), EucFromUtf8("分"), EucFromUtf8("秒")};
  if (r.ended) {
    h.a("<td align=right>").a(ended).a("</td>\n");
  } else if (r.little) {
    h.a("<td align=right><font color=RED><B>").n(r.amount).a(units[r.unit]).a("</B></font>&nbsp;</td>\n");
  } else {
    h.a("<td align=right>").n(r.amount).a(units[r.unit]).a("&nbsp;</td>\n");
  }
}

// `partner` is the other side of the deal: ListRow passes the seller for a won auction and the
// winner for a closed one. The link goes to group 1's host whatever the auction's own group is.
void FeedbackLink(Html& h, const PageContext& c, const Auction& a, const std::string& partner) {
  // The partner's ID sits between "?t=" and "&nr=", where the won list reads it.
  h.a("<td align=center><small><a href=\"http://")
      .a(GroupHost(c.host, 1))
      .a("/jp/config/leavefeedback?t=")
      .r(partner)
      .a("&nr=1&aID=")
      .a(a.id)
      .a("\">")
      .j("評価する")
      .a("</a></small></td>\n");
}

}  // namespace

// Swaps the group number at the end of the host's first label: "page3.example.com" gives
// "page2.example.com" for group 2 and "page.example.com" for group 1, which carries no number.
// Just a single trailing digit counts as a group number; "page12" ends in two and stays whole, so
// group 2 makes it "page122". A host without a dot, or starting with one, comes back unchanged.
std::string GroupHost(std::string_view host, int group) {
  std::string h(host);
  const size_t dot = h.find('.');
  if (dot == std::string::npos || dot == 0) return h;
  std::string label = h.substr(0, dot);
  if (label.size() >= 2 && label.back() >= '0' && label.back() <= '9' &&
      !(label[label.size() - 2] >= '0' && label[label.size() - 2] <= '9'))
    label.pop_back();
  if (group > 1) label += std::to_string(group);
  return label + h.substr(dot);
}

// The text has "&nbsp;" between its parts, so it must go in through Html::r; t would escape the
// ampersands. The hour is that of the process's time zone. localtime_r fills the tm given to it,
// where localtime may share one between the threads.
std::string JpDateTime(TimePoint t) {
  const std::time_t s = static_cast<std::time_t>(UnixSeconds(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%d月&nbsp;%d日&nbsp;%d時&nbsp;%d分", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return buf;
}

Remaining RemainingOf(const Auction& a, TimePoint now) {
  Remaining r;
  // Cut to whole seconds. In the last part of a second this is 0 while the auction still runs, so
  // the end is judged by the time points and not by s.
  const long long s = std::chrono::duration_cast<std::chrono::seconds>(a.end - now).count();
  if (now >= a.end) {
    r.text = "終了";
    r.ended = true;
    return r;
  }
  static const char* const units[] = {"日", "時間", "分", "秒"};
  // The largest unit that fits, with the rest dropped: 90000 seconds show as 1 day, 7199 as 1
  // hour, 3599 as 59 minutes. `little` starts below an hour, so RemainingCell shows minutes and
  // seconds in red.
  if (s >= 86400)
    r.amount = s / 86400, r.unit = 0;
  else if (s >= 3600)
    r.amount = s / 3600, r.unit = 1;
  else if (s >= 60)
    r.amount = s / 60, r.unit = 2;
  else
    r.amount = s, r.unit = 3;
  r.text = std::to_string(r.amount) + units[r.unit];
  r.little = s < 3600;
  return r;
}

// Builds its own head instead of calling Head, so it has no navigation bar, and it closes the
// document itself rather than by Foot. The form's name has to match the one in setFocus, which
// puts the cursor in the ID field. A notice, escaped, appears above the prompt when there is one.
std::string LoginPage(const PageContext& c, std::string_view notice) {
  Html h;
  h.a("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n<title>")
      .j("Yahoo! JAPAN - ログイン")
      .a("</title>\n<script type=\"text/javascript\">\n<!--\n"
         "function setFocus() { if (document.login_form) document.login_form.login.focus(); }\n"
         "// -->\n</script>\n</head>\n<body bgcolor=\"#ffffff\" onload=\"setFocus()\">\n"
         "<!-- login -->\n<center>\n<table width=\"600\" border=\"0\" cellpadding=\"4\" cellspacing=\"0\">\n"
         "<tr><td><img src=\"/images/yj_logo.gif\" width=\"180\" height=\"40\" alt=\"Yahoo! JAPAN\"></td></tr>\n"
         "<tr><td>");
  if (!notice.empty()) h.a("<font color=\"#cc0000\"><b>").t(notice).a("</b></font><br><br>");
  h.j("この機能を利用するにはログインが必要です。Yahoo! JAPAN IDとパスワードを入力してください。")
      .a("</td></tr>\n</table>\n<form name=\"login_form\" method=\"post\" action=\"")
      .a(Base(c))
      .a("/config/login\">\n<input type=\"hidden\" name=\".tries\" value=\"1\">\n"
         "<input type=\"hidden\" name=\".src\" value=\"auc\">\n"
         "<table border=\"0\" cellpadding=\"3\" cellspacing=\"0\">\n<tr><td>Yahoo! JAPAN ID:</td>"
         "<td><input type=\"text\" name=\"login\" size=\"20\"></td></tr>\n<tr><td>")
      .j("パスワード")
      .a(":</td><td><input type=\"password\" name=\"passwd\" size=\"20\"></td></tr>\n"
         "<tr><td colspan=\"2\" align=\"center\"><input type=\"submit\" value=\"")
      .j("ログイン")
      .a("\"></td></tr>\n</table>\n</form>\n<small>")
      .j("パスワードを忘れた場合は")
      .a("<a href=\"/config/password_forgot\">")
      .j("こちら")
      .a("</a></small>\n</center>\n</body>\n</html>\n");
  return std::move(h).str();
}

namespace {

// A one-line notice with a link onwards (the sign-in pages without a return address).
std::string NoticePage(const PageContext& c, const char* title, const char* notice, std::string_view done,
                       const char* linkText) {
  Html h;
  Head(h, c, title);
  // The address goes through t because it stands inside a quoted attribute: a quote in it would
  // otherwise end the attribute early, and the browser turns the entities back. Title, notice and
  // link text go to j and must be literals.
  h.a("<center><p>").j(notice).a("</p><p><a href=\"").t(done).a("\">").j(linkText).a("</a></p></center>\n");
  Foot(h);
  return std::move(h).str();
}

}  // namespace

std::string LoggedInPage(const PageContext& c, std::string_view done) {
  return NoticePage(c, "ログイン", "ログインしました。", done, "続ける");
}

std::string LoggedOutPage(const PageContext& c, std::string_view done) {
  return NoticePage(c, "ログアウト", "ログアウトしました。", done, "トップへ");
}

std::string ErrorPage(const PageContext& c, std::string_view headline, std::string_view detail) {
  Html h;
  Head(h, c, "エラー");
  SearchBox(h, c);
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"8\"><tr><td>\n<font color=\"#cc0000\"><b>")
      .t(headline)
      .a("</b></font><br>\n")
      .t(detail)
      .a("\n</td></tr></table>\n");
  Foot(h);
  return std::move(h).str();
}

std::string NotFoundPage(std::string_view host, std::string_view path) {
  Html h;
  h.a("<html>\n<head><title>404 Not Found</title></head>\n<body>\n<h1>Not Found</h1>\n<p>")
      .j("指定されたページは見つかりませんでした。")
      .a("</p>\n<p>")
      .t(std::string(host) + std::string(path))
      .a("</p>\n</body>\n</html>\n");
  return std::move(h).str();
}

std::string FrontPage(const PageContext& c) {
  Html h;
  Head(h, c, "トップ");
  SearchBox(h, c);
  h.a("<table width=\"760\" border=\"0\"><tr><td>").j("今日の注目オークション").a("<ul>\n");
  int shown = 0;
  // The map runs in ID order, so these are the first ten running auctions by ID, whatever their
  // end or price. Ended ones are skipped before the count and take up no place.
  for (const auto& [id, a] : c.w.auctions) {
    if (Ended(a, c.now)) continue;
    h.a("<li><a href=\"").a(ItemUrl(c, a.id)).a("\">").t(a.title).a("</a>\n");
    if (++shown == 10) break;
  }
  h.a("</ul></td></tr></table>\n");
  Foot(h);
  return std::move(h).str();
}

namespace {

// The list tabs, and the watch list's switch between running and ended.
void ListTabs(Html& h, const PageContext& c, ListKind kind) {
  h.a("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\"><tr><td>\n");
  // WatchClosed has no tab of its own: the Watch tab stands for both halves and is bold for
  // either, and the bracketed switch after the tabs changes between them.
  const ListKind tabs[] = {ListKind::Watch, ListKind::Bidding, ListKind::Selling, ListKind::Won, ListKind::Closed};
  for (ListKind k : tabs) {
    if (k != tabs[0]) h.a(" | ");
    if (k == kind || (kind == ListKind::WatchClosed && k == ListKind::Watch))
      h.a("<strong>").j(ListName(k)).a("</strong>");
    else
      h.a("<a href=\"").a(Base(c)).a("/jp/show/mystatus?").a(ListQuery(k)).a("\">").j(ListName(k)).a("</a>");
  }
  if (kind == ListKind::Watch || kind == ListKind::WatchClosed) {
    h.a(" &nbsp; [ ");
    if (kind == ListKind::Watch)
      h.a("<a href=\"").a(Base(c)).a("/jp/show/mystatus?select=watchlist&watchclosed=1\">").j("終了分を見る").a("</a>");
    else
      h.a("<a href=\"").a(Base(c)).a("/jp/show/mystatus?select=watchlist&watchclosed=0\">").j("開催中を見る").a("</a>");
    h.a(" ]");
  }
  h.a("\n</td></tr></table>\n");
}

void NoItems(Html& h, ListKind kind) {
  h.a("<!-- no items -->\n<table width=\"100%\" border=\"0\" cellpadding=\"10\"><tr><td align=\"center\">")
      .j("現在、")
      .j(ListName(kind))
      .j("に該当するオークションはありません。")
      .a("</td></tr></table>\n");
}

// The column heads; the watch list's rows are a form with a check box each.
void ListHeading(Html& h, const PageContext& c, ListKind kind, bool watch) {
  // The form and the table opened here stay open for the rows; StatusPage closes the table and
  // then, under the same `watch` condition, the form. The hidden field tells which half of the
  // watch list the checked IDs come from.
  if (watch)
    h.a("<form method=\"get\" action=\"")
        .a(Base(c))
        .a("/jp/uconfig/forget\">\n")
        .a("<input type=\"hidden\" name=\"watchclosed\" value=\"")
        .a(kind == ListKind::WatchClosed ? "1" : "0")
        .a("\">\n");
  h.a("<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#999999\">\n<tr "
      "bgcolor=\"#eeeeee\">\n");
  // The extra column for the check boxes; ListRow adds its cell under the same flag, so the two
  // have to agree.
  if (watch) h.a("<th width=\"20\">&nbsp;</th>");
  const bool ended = kind == ListKind::Won || kind == ListKind::Closed;
  h.a("<th>").j("タイトル").a("</th><th>").j("現在の価格").a("</th><th>");
  if (kind == ListKind::Won)
    h.j("出品者");
  else if (kind == ListKind::Closed)
    h.j("落札者");
  else
    h.j("最高額入札者");
  h.a("</th><th>").j(ended ? "状態" : "残り時間").a("</th><th>&nbsp;</th>\n</tr>\n");
}

// Rows keep their attributes unquoted up to the title link: the reader takes
// the auction ID from the first '">' of the row.
void ListRow(Html& h, const PageContext& c, ListKind kind, const Auction& a, bool watch) {
  static const std::string kYen = EucFromUtf8("円"), kBid = EucFromUtf8("入札");
  const Remaining rem = RemainingOf(a, c.now);
  h.a("<tr bgcolor=#ffffff>\n");
  if (watch) h.a("<td align=center><input type=checkbox name=aidlist value=").a(a.id).a("></td>\n");
  const std::string& item = ItemPrefix(c, GroupByFirstLetter(a.id));
  h.a("<td><a href=\"").a(item).a(a.id).a("\">").r(a.title).a("</a></td>\n");
  h.a("<td align=right><b>").yen(a.price).a(kYen).a("</b></td>\n");
  // In the won list the partner is the seller, in the closed list the winner. An auction can close
  // without a bid; then there is nobody to rate, and a dash fills the cell to keep the columns in
  // line.
  if (kind == ListKind::Won) {
    SmallUser(h, c, a.seller);
    RemainingCell(h, rem);
    FeedbackLink(h, c, a, a.seller);
  } else if (kind == ListKind::Closed) {
    SmallUser(h, c, a.bidder);
    RemainingCell(h, rem);
    if (a.bidder.empty())
      h.a("<td align=center>-</td>\n");
    else
      FeedbackLink(h, c, a, a.bidder);
  } else {
    SmallUser(h, c, a.bidder);
    RemainingCell(h, rem);
    h.a("<td align=center><a href=\"").a(item).a(a.id).a("#bid\">").a(kBid).a("</a></td>\n");
  }
  h.a("</tr>\n");
}

}  // namespace

// Picks the user's list, cuts out one page and writes it as tabs, notice, paging line, table and a
// second paging line. A page number out of range is clamped to the nearest page, while `asked`
// keeps the number requested for Paging: page 9 of 3 shows page 3. The notice appears on an empty
// list too.
std::string StatusPage(const PageContext& c, ListKind kind, int page, std::string_view notice) {
  const auto list = ListOf(c.w, c.user, kind, c.now);
  // At least 1, because the size is a divisor below.
  const int size = std::max(1, c.w.statusPageSize);
  const int total = static_cast<int>(list.size());
  const int pages = std::max(1, (total + size - 1) / size);
  const int asked = page;
  page = std::clamp(page, 1, pages);
  const std::string self = Base(c) + "/jp/show/mystatus?" + ListQuery(kind);

  Html h;
  Head(h, c, "マイ・オークション");
  UserBar(h, c);
  ListTabs(h, c, kind);
  if (!notice.empty()) h.a("<p><font color=\"#cc0000\">").t(notice).a("</font></p>\n");

  // Returns before ListHeading, so no table or form has been opened that would need closing.
  if (total == 0) {
    NoItems(h, kind);
    Foot(h);
    return std::move(h).str();
  }

  Paging(h, c, size, page, asked, total, self, false);
  const bool watch = kind == ListKind::Watch || kind == ListKind::WatchClosed;
  ListHeading(h, c, kind, watch);
  // Zero-based indexes of the page: page 3 at 5 a page starts at 10 and, with 12 entries, stops
  // before 12. The clamp above keeps the start inside the list.
  for (int i = (page - 1) * size; i < std::min(total, page * size); ++i)
    ListRow(h, c, kind, *list[static_cast<size_t>(i)], watch);
  // Every row below the list names a font size, which the reader takes as
  // "not an auction".
  Paging(h, c, size, page, asked, total, self, true);
  // The button row has to come before the closing tags, or it would fall outside the form whose
  // boxes it submits.
  if (watch)
    h.a("<tr bgcolor=\"#ffffff\"><td colspan=\"6\"><font size=\"2\"><input type=\"submit\" value=\"")
        .j("チェックしたオークションを削除")
        .a("\"></font></td></tr>\n");
  h.a("</table>\n");
  if (watch) h.a("</form>\n");
  Foot(h);
  return std::move(h).str();
}

namespace {

// The highest bidder with a link to their rating, or "-".
void BidderCell(Html& h, const PageContext& c, const Auction& a) {
  if (a.bidder.empty()) {
    h.a("-");
  } else {
    // The figure comes from RatingOf, which makes up a steady number for a user without a stored
    // rating.
    h.a("<a href=\"")
        .a(UserUrl(c, a.bidder))
        .a("\">")
        .r(a.bidder)
        .a("</a> (<a href=\"")
        .a(Base(c))
        .a("/jp/show/rating?userID=")
        .a(PercentEncode(a.bidder))
        .a("\">")
        .j("評価")
        .a(" ")
        .n(RatingOf(c.w, a.bidder))
        .a("</a>)");
  }
}

// The seller with their rating.
void SellerCell(Html& h, const PageContext& c, const Auction& a) {
  h.a("<a href=\"")
      .a(UserUrl(c, a.seller))
      .a("\">")
      .r(a.seller)
      .a("</a> (")
      .j("評価")
      .a(" ")
      .n(RatingOf(c.w, a.seller))
      .a(")");
}

// The item's rows, a label and a value each.
void DetailTable(Html& h, const PageContext& c, const Auction& a, const Remaining& rem) {
  // Heading of the detail table; its own rows are lower case so that the
  // reader's row scan starts at the first of the upper-case rows below.
  h.a("<table width=\"760\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td bgcolor=\"#cccccc\"><b>")
      .j("商品の情報")
      .a("</b> <small>(<a href=\"#desc\">")
      .j("商品の説明")
      .a("</a>)</small></td></tr></table>\n");
  h.a("<TABLE width=\"760\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\">\n");
  // Writes the label cell, calls `value` to write the content of the second cell, then closes the
  // row. The value is a callable rather than a string because it appends to the same h and has to
  // run between the two pieces of markup. Labels go to j and must be literals.
  auto row = [&](const char* label, auto&& value) {
    h.a("<TR>\n<TD width=\"150\" nowrap>").j(label).a("</TD>\n<TD>");
    value();
    h.a("</TD>\n</TR>\n");
  };
  row("希望落札価格", [&] {
    if (a.wishPrice > 0)
      h.yen(a.wishPrice).a(" ").j("円");
    else
      h.j("なし");
  });
  row("現在の価格", [&] { h.a("<b>").yen(a.price).a(" ").j("円").a("</b>"); });
  // Auctions with a wish price have this one row more, which moves the rows after it down by one.
  if (a.wishPrice > 0) {
    // Highlighted row: the wish price again, where a browser shows it loud.
    h.a("<TR>\n<TD nowrap>")
        .j("即決価格")
        .a("</TD>\n<TD bgcolor=\"#ffe4e1\"><font color=\"#cc0000\"><b>")
        .yen(a.wishPrice)
        .a(" ")
        .j("円")
        .a("</b></font></TD>\n</TR>\n");
  }
  row("残り時間", [&] {
    h.r(rem.text);
    if (!rem.ended)
      h.a(" (<a href=\"http://").a(c.host).a("/jp/show/countdown?aID=").a(a.id).a("\">").j("詳細").a("</a>)");
  });
  row("最高額入札者", [&] { BidderCell(h, c, a); });
  row("数量", [&] { h.n(a.quantity); });
  row("入札件数", [&] {
    h.n(a.bids)
        .a(" (<a href=\"http://")
        .a(c.host)
        .a("/jp/show/bid_hist?aID=")
        .a(a.id)
        .a("\">")
        .j("入札履歴")
        .a("</a>)");
  });
  row("開始日時", [&] { h.r(JpDateTime(a.start)); });
  // Without a unit of the auction's own, BidUnit goes by the current price, so this row can change
  // after a bid.
  row("入札単位", [&] { h.yen(BidUnit(a)).a(" ").j("円"); });
  row("早期終了", [&] { h.j(a.earlyEnd ? "あり" : "なし"); });
  row("終了日時", [&] { h.r(JpDateTime(a.end)); });
  row("オークションID", [&] { h.a(a.id); });
  row("出品者", [&] { SellerCell(h, c, a); });
  row("商品の所在地", [&] { h.t(a.location); });
  h.a("</TABLE>\n");
}

// The program shows "自動延長あり" unless the page names it after the rows.
void AutoExtendNote(Html& h, const Auction& a) {
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"4\"><tr><td><small>");
  if (a.autoExtend)
    h.j("※ 終了5分前から終了までに入札があると、終了時刻が5分延長されます。");
  else
    h.j("※ 自動延長なし：終了間際に入札があっても、終了時刻は延長されません。");
  h.a("</small></td></tr></table>\n");
}

// The bid form of a running auction.
void BidForm(Html& h, const PageContext& c, const Auction& a) {
  // Sends the auction and the typed amount to the preview; the token is added there, in
  // BidPreviewPage's form. The anchor is the target of the list rows' "#bid" links. Quantity is
  // fixed at 1.
  h.a("<a name=\"bid\"></a>\n<form method=\"get\" action=\"http://")
      .a(c.host)
      .a("/jp/show/bid_preview\">\n")
      .a("<input type=\"hidden\" name=\"ItemID\" value=\"")
      .a(a.id)
      .a("\">\n<table border=\"0\" cellpadding=\"3\"><tr><td>")
      .j("入札額")
      .a(": <input type=\"text\" name=\"Bid\" size=\"10\"> ")
      .j("円")
      .a(" <input type=\"hidden\" name=\"Quantity\" value=\"1\"><input type=\"submit\" value=\"")
      .j("入札する")
      .a("\"></td></tr></table>\n</form>\n");
}

// The seller's description and the link to the questions.
void Description(Html& h, const PageContext& c, const Auction& a) {
  // The "desc" anchor is where the link in DetailTable's heading leads. The description is
  // escaped, so markup in it shows up as text.
  h.a("<a name=\"desc\"></a>\n<table width=\"760\" border=\"0\" cellpadding=\"6\"><tr><td bgcolor=\"#eeeeee\"><b>")
      .j("商品の説明")
      .a("</b></td></tr>\n<tr><td>");
  if (a.description.empty())
    h.j("説明はありません。");
  else
    h.t(a.description);
  h.a("</td></tr></table>\n<p><a href=\"http://")
      .a(c.host)
      .a("/jp/show/qanda?aID=")
      .a(a.id)
      .a("\">")
      .j("質問と回答")
      .a("</a> &gt;&gt;</p>\n");
}

}  // namespace

// The remaining time is taken once and shared, so the ended notice, the time row and the presence
// of the bid form agree with one another. AutoExtendNote has to follow DetailTable, since the note
// is looked for after the rows.
std::string ItemPage(const PageContext& c, const Auction& a) {
  const Remaining rem = RemainingOf(a, c.now);
  Html h;
  Head(h, c, "商品詳細", a.title);
  UserBar(h, c);
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"4\"><tr><td>\n<font size=\"4\"><b>")
      .t(a.title)
      .a("</b></font>\n");
  if (rem.ended) h.a("<br><font color=\"#cc0000\">").j("このオークションは終了しています").a("</font>\n");
  h.a("</td></tr></table>\n");
  DetailTable(h, c, a, rem);
  AutoExtendNote(h, a);
  if (!rem.ended) BidForm(h, c, a);
  Description(h, c, a);
  Foot(h);
  return std::move(h).str();
}

// Joined in UTF-8; ErrorPage escapes the whole sentence, the ID included, so it must not be
// escaped here as well.
std::string NoSuchAuctionPage(const PageContext& c, std::string_view id) {
  return ErrorPage(c, "このオークションは存在しません",
                   "オークションID " + std::string(id) + " のオークションは削除されたか、存在しません。");
}

// Pages through the hits in the order given; nothing is filtered or sorted here. Clamping and
// `asked` work as in StatusPage, but the size comes from searchPageSize. `words` and `category`
// serve the heading line and the paging links.
std::string SearchPage(const PageContext& c, const std::vector<const Auction*>& hits, int page, std::string_view words,
                       std::string_view category) {
  const int size = std::max(1, c.w.searchPageSize);
  const int total = static_cast<int>(hits.size());
  const int pages = std::max(1, (total + size - 1) / size);
  const int asked = page;
  page = std::clamp(page, 1, pages);
  Html h;
  Head(h, c, "検索結果");
  UserBar(h, c);
  SearchBox(h, c);
  // The words come in quotes: a word ending in "トル" right before a tag would
  // look like the list heading.
  h.a("<p>").j("「").t(words).j("」").j("の検索結果");
  if (!category.empty() && category != "0") h.a(" (").j("カテゴリ").a(" ").t(category).a(")");
  h.a("</p>\n");
  if (total == 0) {
    h.a("<p>").j("条件に該当するオークションはありません。").a("</p>\n");
    Foot(h);
    return std::move(h).str();
  }
  // The words are turned into EUC-JP before the percent-encoding, so the link carries the page's
  // own charset: "あ" goes out as the bytes A4 A2, not as its three bytes of UTF-8.
  const std::string self = Base(c) + "/search?sb=desc&desc=" + PercentEncode(EucFromUtf8(words)) +
                           "&acc=jp&auccat=" + PercentEncode(category) + "&f=0x12&o1=a&alocale=0jp";
  Paging(h, c, size, page, asked, total, self, false);
  h.a("<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#999999\">\n<tr "
      "bgcolor=\"#eeeeee\">\n")
      .a("<th>")
      .j("タイトル")
      .a("</th><th>")
      .j("現在価格")
      .a("</th><th>")
      .j("入札")
      .a("</th><th>")
      .j("残り時間")
      .a("</th>\n</tr>\n");
  for (int i = (page - 1) * size; i < std::min(total, page * size); ++i) {
    const Auction& a = *hits[static_cast<size_t>(i)];
    const Remaining rem = RemainingOf(a, c.now);
    h.a("<tr bgcolor=#ffffff>\n<td><a href=\"").a(ItemUrl(c, a.id)).a("\">").r(a.title).a("</a>");
    if (a.isNew) h.a(" <font color=#ff0000>(new)</font>");
    h.a("</td>\n<td align=right><b>").yen(a.price).j("円").a("</b></td>\n");
    h.a("<td align=center>").n(a.bids).a("</td>\n");
    RemainingCell(h, rem);
    h.a("</tr>\n");
  }
  Paging(h, c, size, page, asked, total, self, true);
  h.a("</table>\n");
  Foot(h);
  return std::move(h).str();
}

// The step between BidForm and the bid: shows the amounts and carries auction, user, amount and
// quantity on in hidden fields, together with the token it was given. Nothing is checked or stored
// here. The form goes to the host of the auction's group, which can differ from the request's. The
// amount is written twice, as bare digits for the form field and through yen for the reader.
std::string BidPreviewPage(const PageContext& c, const Auction& a, std::string_view token, long long amount,
                           int quantity) {
  Html h;
  Head(h, c, "入札確認", a.title);
  UserBar(h, c);
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"4\"><tr><td><font size=\"4\"><b>")
      .j("入札内容の確認")
      .a("</b></font></td></tr></table>\n");
  // The confirmation form comes first: the program takes the first form of
  // the page and the token after NAME=a.
  h.a("<form method=\"get\" action=\"http://")
      .a(GroupHost(c.host, GroupByFirstLetter(a.id)))
      .a("/jp/config/placebid\">\n")
      .a("<input type=hidden NAME=a VALUE=\"")
      .a(token)
      .a("\">\n")
      .a("<input type=hidden name=ItemID value=\"")
      .a(a.id)
      .a("\">\n")
      .a("<input type=hidden name=login value=\"")
      .t(c.user)
      .a("\">\n")
      .a("<input type=hidden name=Bid value=\"")
      .n(amount)
      .a("\">\n")
      .a("<input type=hidden name=Quantity value=\"")
      .n(quantity)
      .a("\">\n")
      .a("<input type=hidden name=cc value=\"jp\">\n")
      .a("<table border=\"0\" cellspacing=\"1\" cellpadding=\"4\" bgcolor=\"#cccccc\">\n")
      .a("<tr bgcolor=\"#ffffff\"><td>")
      .j("商品名")
      .a("</td><td>")
      .t(a.title)
      .a("</td></tr>\n")
      .a("<tr bgcolor=\"#ffffff\"><td>")
      .j("現在の価格")
      .a("</td><td>")
      .yen(a.price)
      .a(" ")
      .j("円")
      .a("</td></tr>\n")
      .a("<tr bgcolor=\"#ffffff\"><td>")
      .j("入札額")
      .a("</td><td><b>")
      .yen(amount)
      .a(" ")
      .j("円")
      .a("</b></td></tr>\n")
      .a("<tr bgcolor=\"#ffffff\"><td>")
      .j("数量")
      .a("</td><td>")
      .n(quantity)
      .a("</td></tr>\n")
      .a("</table>\n<p>")
      .j("上記の内容で入札します。よろしければ「入札する」ボタンを押してください。")
      .a("</p>\n")
      .a("<input type=\"submit\" value=\"")
      .j("入札する")
      .a("\">\n</form>\n");
  // Has to stay below the confirmation form: the search box is a form too, and the program takes
  // the page's first.
  SearchBox(h, c);
  Foot(h);
  return std::move(h).str();
}

// Reports a bid already taken. ApplyBid sets at most one of `extended` and `wonNow`, so its
// results bring at most one of the two extra sentences.
std::string BidAcceptedPage(const PageContext& c, const Auction& a, long long amount, bool extended, bool wonNow) {
  Html h;
  Head(h, c, "入札完了", a.title);
  UserBar(h, c);
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"6\"><tr><td>\n<font size=\"4\"><b>")
      .j("入札を受け付けました")
      .a("</b></font><br><br>\n")
      .t(a.title)
      .a("<br>\n")
      .j("入札額")
      .a(": ")
      .yen(amount)
      .a(" ")
      .j("円")
      .a("<br><br>\n");
  h.j("現在、あなたが最高値で入札しています。");
  if (wonNow) h.a("<br>").j("希望落札価格に達したため、このオークションはあなたの落札で終了しました。");
  if (extended) h.a("<br>").j("終了間際の入札のため、終了時刻が延長されました。");
  h.a("\n</td></tr></table>\n<p><a href=\"").a(ItemUrl(c, a.id)).a("\">").j("商品ページに戻る").a("</a></p>\n");
  Foot(h);
  return std::move(h).str();
}

// `a` may be null, for a bid without an auction; then the title has no item name and the link back
// is left out. `reason` is UTF-8 and gets escaped.
std::string BidRefusedPage(const PageContext& c, const Auction* a, std::string_view reason) {
  Html h;
  Head(h, c, "入札エラー", a ? std::string_view(a->title) : std::string_view{});
  UserBar(h, c);
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"6\"><tr><td>\n<font color=\"#cc0000\"><b>")
      .j("入札できませんでした")
      .a("</b></font><br><br>\n")
      .j("申し訳ありません。")
      .t(reason)
      .a("\n</td></tr></table>\n");
  if (a) h.a("<p><a href=\"").a(ItemUrl(c, a->id)).a("\">").j("商品ページに戻る").a("</a></p>\n");
  Foot(h);
  return std::move(h).str();
}

// Repeats the ID as given, escaped; no auction is looked up, so the page works for an ID without
// one.
std::string MailSentPage(const PageContext& c, std::string_view auctionId) {
  Html h;
  Head(h, c, "メール送信");
  UserBar(h, c);
  h.a("<p>").j("オークションID").a(" ").t(auctionId).a(" ").j("の情報をメールで送信しました。").a("</p>\n");
  Foot(h);
  return std::move(h).str();
}

// The mobile pages are small documents of their own, without Head, Foot or user bar. This form
// takes token, address and user to the next step in hidden fields, the token under the name
// "passwd"; the address is also shown, so the user can check it before sending.
std::string MobileConfirmPage(const PageContext& c, std::string_view address, std::string_view token) {
  Html h;
  h.a("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n<title>")
      .j("Yahoo!オークション モバイル")
      .a("</title>\n</head>\n<body>\n<center>")
      .j("モバイル版URLの送信")
      .a("</center>\n<hr>\n")
      .a("<form method=\"get\" action=\"http://")
      .a(c.host)
      .a("/web/easy/ok\">\n")
      .a("<input type=\"hidden\" name=\"passwd\" value=\"")
      .a(token)
      .a("\" size=\"16\">\n")
      .a("<input type=\"hidden\" name=\"mobmail\" value=\"")
      .t(address)
      .a("\">\n")
      .a("<input type=\"hidden\" name=\"login\" value=\"")
      .t(c.user)
      .a("\">\n")
      .j("送信先")
      .a(": ")
      .t(address)
      .a("<br>\n")
      .j("この宛先にモバイル版のURLを送信します。")
      .a("<br>\n")
      .a("<input type=\"submit\" name=\".chpw\" value=\"")
      .j("確認・URLを送信")
      .a("\">\n</form>\n<hr>\n")
      .a("<small>&copy; Yahoo Japan</small>\n</body>\n</html>\n");
  return std::move(h).str();
}

std::string MobileSentPage(const PageContext& c, std::string_view address) {
  Html h;
  h.a("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n<title>")
      .j("Yahoo!オークション モバイル")
      .a("</title>\n</head>\n<body>\n")
      .t(address)
      .j(" にURLを送信しました。")
      .a("<br>\n<a href=\"http://")
      .a(c.host)
      .a("/web/easy/\">")
      .j("戻る")
      .a("</a>\n</body>\n</html>\n");
  return std::move(h).str();
}

// The context is not used, hence the unnamed parameter; the message is UTF-8 and gets escaped.
std::string MobileErrorPage(const PageContext&, std::string_view message) {
  Html h;
  h.a("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">\n<title>")
      .j("Yahoo!オークション モバイル")
      .a("</title>\n</head>\n<body>\n<font color=\"red\">")
      .t(message)
      .a("</font>\n</body>\n</html>\n");
  return std::move(h).str();
}

// `partner` is the user being rated, passed on in the hidden field "t", the same name that
// FeedbackLink uses in its query; the auction goes in "aID" in both. A rating already given is
// shown but does not remove the form.
std::string FeedbackPage(const PageContext& c, const Auction& a, std::string_view partner) {
  Html h;
  Head(h, c, "評価", a.title);
  UserBar(h, c);
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"4\"><tr><td><font size=\"4\"><b>")
      .j("取引の評価")
      .a("</b></font><br>\n")
      .j("オークション")
      .a(": <a href=\"")
      .a(ItemUrl(c, a.id))
      .a("\">")
      .t(a.title)
      .a("</a> (")
      .a(a.id)
      .a(")<br>\n")
      .j("取引相手")
      .a(": <a href=\"")
      .a(UserUrl(c, std::string(partner)))
      .a("\">")
      .t(partner)
      .a("</a>\n</td></tr></table>\n");
  // The rating already given sits between the marks "「 " and " 」"; nothing
  // else on the page uses them.
  h.a("<table width=\"760\" border=\"0\" cellpadding=\"4\"><tr><td>");
  if (a.feedback.empty())
    h.j("この取引の評価はまだありません。");
  else
    h.j("この取引の評価").a(": ").j("「").a(" ").t(a.feedback).a(" ").j("」");
  h.a("</td></tr></table>\n");
  h.a("<form method=\"post\" action=\"http://")
      .a(c.host)
      .a("/jp/config/leavefeedback\">\n")
      .a("<input type=\"hidden\" name=\"aID\" value=\"")
      .a(a.id)
      .a("\">\n")
      .a("<input type=\"hidden\" name=\"t\" value=\"")
      .t(partner)
      .a("\">\n");
  // Literals, as j needs; each word is both the value sent and the text shown, so the form sends
  // Japanese words rather than numbers.
  const char* choices[] = {"非常に良い", "良い", "どちらでもない", "悪い", "非常に悪い"};
  for (const char* choice : choices)
    h.a("<input type=\"radio\" name=\"r\" value=\"").j(choice).a("\">").j(choice).a(" ");
  h.a("<br>\n")
      .j("コメント")
      .a(": <input type=\"text\" name=\"comment\" size=\"60\"><br>\n")
      .a("<input type=\"submit\" value=\"")
      .j("評価する")
      .a("\">\n</form>\n");
  Foot(h);
  return std::move(h).str();
}

std::string BidHistoryPage(const PageContext& c, const Auction& a) {
  Html h;
  Head(h, c, "入札履歴", a.title);
  h.a("<p><b>")
      .t(a.title)
      .a("</b></p>\n<table border=\"1\" cellpadding=\"3\"><tr><th>")
      .j("入札者")
      .a("</th><th>")
      .j("入札額")
      .a("</th><th>")
      .j("日時")
      .a("</th></tr>\n");
  // ApplyBid appends to the history, so walking it backwards puts the latest bid on top.
  for (auto it = a.history.rbegin(); it != a.history.rend(); ++it)
    h.a("<tr><td>")
        .t(it->bidder)
        .a("</td><td>")
        .yen(it->amount)
        .a(" ")
        .j("円")
        .a("</td><td>")
        .r(JpDateTime(it->at))
        .a("</td></tr>\n");
  if (a.history.empty()) h.a("<tr><td colspan=\"3\">").j("入札はありません。").a("</td></tr>\n");
  h.a("</table>\n");
  Foot(h);
  return std::move(h).str();
}

// The answer is fixed, since the model holds no questions; the auction gives just the title.
std::string QandAPage(const PageContext& c, const Auction& a) {
  Html h;
  Head(h, c, "質問と回答", a.title);
  h.a("<p><b>").t(a.title).a("</b></p>\n<p>").j("この商品への質問はありません。").a("</p>\n");
  Foot(h);
  return std::move(h).str();
}

std::string CountdownPage(const PageContext& c, const Auction& a) {
  // Clamped at 0, as the end may lie in the past. The same number fills the visible span and
  // starts the script, which counts down in the browser on its own, so an end moved by a later bid
  // does not show until the page is loaded again.
  const long long left =
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(a.end - c.now).count());
  Html h;
  Head(h, c, "残り時間", a.title);
  h.a("<p><b>")
      .t(a.title)
      .a("</b></p>\n<p>")
      .j("終了まで")
      .a(" <span id=\"cd\">")
      .n(left)
      .a("</span> ")
      .j("秒")
      .a("</p>\n")
      .a("<script type=\"text/javascript\">\n<!--\nvar left = ")
      .n(left)
      .a(";\nfunction tick() { if (left > 0) { left--; document.getElementById('cd').innerHTML = left; "
         "setTimeout(tick, 1000); } }\n"
         "setTimeout(tick, 1000);\n// -->\n</script>\n");
  Foot(h);
  return std::move(h).str();
}

// Lists the running auctions this user sells, in ID order. There is no check that the user exists:
// an unknown name gets an empty list and the made-up figure of RatingOf.
std::string UserPage(const PageContext& c, std::string_view user) {
  Html h;
  Head(h, c, "出品リスト", user);
  h.a("<p><b>").t(user).a("</b> (").j("評価").a(" ").n(RatingOf(c.w, std::string(user))).a(")</p>\n<ul>\n");
  for (const auto& [id, a] : c.w.auctions)
    if (a.seller == user && !Ended(a, c.now)) h.a("<li><a href=\"").a(ItemUrl(c, a.id)).a("\">").t(a.title).a("</a>\n");
  h.a("</ul>\n");
  Foot(h);
  return std::move(h).str();
}

std::string RatingPage(const PageContext& c, std::string_view user) {
  Html h;
  Head(h, c, "評価", user);
  h.a("<p><b>").t(user).a("</b> ").j("さんの評価").a(": ").n(RatingOf(c.w, std::string(user))).a("</p>\n<ul>\n");
  // Covers the user's auctions on either side, as seller or as leading bidder. The feedback text
  // is one per auction, so both of them get the same line.
  for (const auto& [id, a] : c.w.auctions)
    if ((a.seller == user || a.bidder == user) && !a.feedback.empty())
      h.a("<li>").t(a.feedback).a(" - ").t(a.title).a("\n");
  h.a("</ul>\n");
  Foot(h);
  return std::move(h).str();
}

}  // namespace bw::sim
