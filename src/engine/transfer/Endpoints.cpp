/*
 * Builds the addresses the program requests or opens, and tests and rewrites the ones it finds in
 * pages. A builder joins a role's host, a path and a query filled by FillTemplate, at first on the
 * group-1 host; where the server depends on the auction ID, MoveToGroup then swaps in the host for
 * the group its letter names. That order matters, because MoveToGroup recognises group-1 hosts
 * only. Length limits come last, on the finished address. IsServiceUrl and TakeServiceToTls work
 * the other way, from an address back to the known hosts. Nothing here keeps changing state
 * between calls.
 */
#include "engine/transfer/Endpoints.h"

#include "engine/transfer/RequestForm.h"
#include "ground/SjisText.h"

#include <array>

namespace bw {

namespace {

// Used both to build addresses and to recognise them, so an http address matches no role in
// RoleOfUrl and MoveToGroup leaves it as it is.
constexpr std::string_view kScheme = "https://";

// The parts are views, often of temporary strings made in the call itself; those live until the
// full expression ends, so the copy is made in time. Adding up the sizes first lets one allocation
// hold the result.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (auto p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (auto p : parts) s.append(p);
  return s;
}

// The limit itself is allowed: with a max of 255, an address of 255 bytes passes and one of 256
// gives nullopt.
std::optional<std::string> WithinLimit(std::string url, std::size_t max) {
  if (url.size() > max) return std::nullopt;
  return url;
}

std::string StatusPage(std::string_view query) {
  return Cat({HostUrl(THostRole::User), "/jp/show/mystatus?", query});
}

}  // namespace

std::string HostUrl(THostRole role, int group) { return Cat({kScheme, HostName(role, group)}); }

int ServerGroupOf(std::string_view auctionId) {
  // front() on an empty view is undefined, so this test must come before the switch.
  if (auctionId.empty()) return 1;
  switch (auctionId.front()) {
    case 'b': return 2;
    case 'c': return 3;
    case 'd': return 4;
    default: return 1;
  }
}

// For "x1c2b" this gives 2, since "b" is looked for first, while ServerGroupOf gives 1 because the
// first character is "x".
int ServerGroupByAnyLetter(std::string_view auctionId) {
  if (auctionId.find('b') != std::string_view::npos) return 2;
  if (auctionId.find('c') != std::string_view::npos) return 3;
  if (auctionId.find('d') != std::string_view::npos) return 4;
  return 1;
}

namespace {
// Length of "https://<group-1 host>" when the address starts with it and the
// host ends there; 0 otherwise.
std::size_t Group1PrefixLength(std::string_view url, THostRole role) {
  const std::string host = HostName(role);
  // The scheme test runs first and short-circuits, so substr never starts past the end of a short
  // address, which would throw.
  if (!url.starts_with(kScheme) || !url.substr(kScheme.size()).starts_with(host)) return 0;
  const std::size_t end = kScheme.size() + host.size();
  // Without this test a longer host name that merely begins with the service's host would count as
  // a match. An address that ends right after the host does match.
  if (end < url.size() && std::string_view("/?#:").find(url[end]) == std::string_view::npos)
    return 0;
  return end;
}
}  // namespace

std::string MoveToGroup(std::string_view url, THostRole role, int group) {
  // Group 1 is where the address already is, so callers can pass the group functions' result
  // straight on without testing for it.
  if (!IsGroupedRole(role) || group < 2 || group > 4) return std::string(url);
  const std::size_t prefix = Group1PrefixLength(url, role);
  if (prefix == 0) return std::string(url);
  // The cut falls right after the old host, so a port, path, query or fragment is carried over
  // byte for byte.
  return Cat({HostUrl(role, group), url.substr(prefix)});
}

std::optional<THostRole> RoleOfUrl(std::string_view url) {
  for (std::size_t i = 0; i < kHostRoleCount; ++i) {
    // The cast relies on the roles being numbered from 0 without gaps up to kHostRoleCount.
    const auto role = static_cast<THostRole>(i);
    if (Group1PrefixLength(url, role) != 0) return role;
  }
  return std::nullopt;
}

namespace {
// Folds only A to Z, whatever the locale; other bytes must be equal as they stand. The size test
// is also what keeps b[i] in range.
bool EqualNoCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Compares the whole host, so a subdomain of a service host is not one. Grouped roles are tried
// with groups 1 to 4, the others with group 1 alone.
bool IsServiceHost(std::string_view host) {
  for (std::size_t i = 0; i < kHostRoleCount; ++i) {
    const auto role = static_cast<THostRole>(i);
    for (int group = 1; group <= (IsGroupedRole(role) ? 4 : 1); ++group)
      if (EqualNoCase(host, HostName(role, group))) return true;
  }
  return false;
}
}  // namespace

bool IsServiceUrl(std::string_view url) {
  const std::optional<TUrlParts> parts = SplitUrl(url);
  if (!parts) return false;
  // SplitUrl drops a user part; "http://<service host>@10.0.0.1/" goes to
  // 10.0.0.1, and a link of the service never carries one.
  const std::string_view rest = url.substr(url.find("://") + 3);
  // Only the part before the first "/", "?" or "#" is searched, so an "@" later in a path or query
  // does not refuse the address.
  if (rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos) return false;
  if (parts->Port != (parts->Scheme == "https" ? 443 : 80)) return false;
  return IsServiceHost(parts->Host);
}

void TakeServiceToTls(TUrlParts& parts) {
  if (parts.Scheme != "http" || parts.Port != 80 || !IsServiceHost(parts.Host)) return;
  // Scheme and port change together: https left on port 80 would speak TLS to the plain port, and
  // IsServiceUrl accepts https on 443 only.
  parts.Scheme = "https";
  parts.Port = 443;
}

std::string BuildGroupUrl(std::string_view urlTemplate, std::string_view auctionId) {
  std::string url = Cat({urlTemplate, auctionId});
  const auto role = RoleOfUrl(urlTemplate);
  // An empty optional equals neither role, so *role is read only when set. For the item-page
  // template and "c123" the group is 3, and the result is the group-3 host followed by
  // "/jp/auction/c123".
  if (role == THostRole::ItemPage || role == THostRole::Edit)
    url = MoveToGroup(url, *role, ServerGroupOf(auctionId));
  return url;
}

// Walks the template once and copies values straight to the output, which is why a "%s" inside a
// value stays text. A placeholder with no value left vanishes, and surplus values are ignored. Any
// other "%" is copied, but a lower-case escape such as "%d0" in a template would be read as "%d"
// followed by "0".
std::string FillTemplate(std::string_view urlTemplate,
                         std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(urlTemplate.size() + 64);
  auto next = values.begin();
  for (std::size_t i = 0; i < urlTemplate.size(); ++i) {
    const char c = urlTemplate[i];
    if (c == '%' && i + 1 < urlTemplate.size() &&
        (urlTemplate[i + 1] == 's' || urlTemplate[i + 1] == 'd')) {
      if (next != values.end()) out.append(InsertedValue(*next++));
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// These templates must stay on the group-1 hosts, the HostUrl default, and end exactly where the
// key goes, since BuildGroupUrl recognises the former and appends at the latter.
std::string ItemPageTemplate() { return HostUrl(THostRole::ItemPage) + "/jp/auction/"; }
std::string BidHistTemplate() { return HostUrl(THostRole::ItemPage) + "/jp/show/bid_hist?aID="; }
std::string QandATemplate() { return HostUrl(THostRole::ItemPage) + "/jp/show/qanda?aID="; }
std::string CountDownTemplate() { return HostUrl(THostRole::ItemPage) + "/jp/show/countdown?aID="; }
std::string UserPageTemplate() { return HostUrl(THostRole::User) + "/jp/user/"; }
std::string UserRatingTemplate() { return HostUrl(THostRole::Rating) + "/jp/show/rating?userID="; }
std::string WatchAddTemplate() { return HostUrl(THostRole::Edit) + "/jp/config/remember?aID="; }

std::string WatchListUrl(bool closedView) {
  return StatusPage(closedView ? "select=watchlist&&watchclosed=1"
                               : "select=watchlist&&watchclosed=0");
}
std::string BiddingListUrl() { return StatusPage("select=bidding"); }
std::string SellingListUrl() { return StatusPage("select=selling"); }
std::string WonListUrl() { return StatusPage("select=won"); }
std::string ClosedListUrl() { return StatusPage("select=closed"); }

// Encodes the ID here because BuildGroupUrl appends it as given. No length limit applies, unlike
// in ItemPageBrowserUrl.
std::string ItemPageUrl(std::string_view auctionId) {
  return BuildGroupUrl(ItemPageTemplate(), InsertedValue(auctionId));
}

std::string BidPreviewUrl(std::string_view auctionId, std::string_view loginId, int quantity,
                          std::string_view bid, std::string_view password) {
  const std::string q = std::to_string(quantity);
  // The values must follow the order of the placeholders: nothing checks that a value lands under
  // its own key.
  const std::string url =
      Cat({HostUrl(THostRole::ItemPage), "/jp/show/bid_preview?",
           FillTemplate("ItemID=%s&&itemStyles=&&sellerNegative=0&&login=%s&&cc=jp&&Quantity=%d"
                        "&&Bid=%s&&passwd=%s&&bidType=1000",
                        {auctionId, loginId, q, bid, password})});
  return MoveToGroup(url, THostRole::ItemPage, ServerGroupOf(auctionId));
}

// The quantity is part of the template, fixed at 1, so none is taken. The host's group comes from
// the first letter of bidItemId.
std::string PlaceBidUrl(std::string_view bidItemId, std::string_view loginId,
                        std::string_view bidAmount, std::string_view token) {
  const std::string url =
      Cat({HostUrl(THostRole::Bid), "/jp/config/placebid?",
           FillTemplate("comment=&&itemStyles=&&ItemID=%s&&login=%s&&cc=jp&&Quantity=1"
                        "&&Bid=%s&&bidType=1000&&a=%s",
                        {bidItemId, loginId, bidAmount, token})});
  return MoveToGroup(url, THostRole::Bid, ServerGroupOf(bidItemId));
}

// The limit counts the encoded text, where an escaped byte takes three, so a title can be refused
// well before it has 255 bytes itself.
std::optional<std::string> FirstSearchUrl(std::string_view title, std::string_view category) {
  return WithinLimit(Cat({HostUrl(THostRole::Search), "/search/auc?",
                          FillTemplate("p=%s&&auccat=%s&&alocale=0jp&&acc=jp", {title, category})}),
                     FirstSearchUrlMax);
}

std::optional<std::string> LaterSearchUrl(std::string_view title, std::string_view category,
                                          int page) {
  // The page must become text first, as FillTemplate treats "%d" like "%s" and formats no numbers.
  const std::string p = std::to_string(page);
  return WithinLimit(
      Cat({HostUrl(THostRole::Search), "/search?",
           FillTemplate("sb=desc&&desc=%s&&acc=jp&&auccat=%s&&apg=%d&&f=0x12&&o1=a&&alocale=0jp",
                        {title, category, p})}),
      LaterSearchUrlMax);
}

// Only the login and password pass through FillTemplate and are encoded; the address after
// ".done=" goes in as written.
std::string LoginUrl(std::string_view loginId, std::string_view password) {
  return Cat({HostUrl(THostRole::Login),
              "/config/login?.tries=1&&.src=auc&&.laste=&&promo=&&lg=&&.intl=&&.bypass=&&.chkP=Y"
              "&&.done=",
              HostUrl(THostRole::ItemPage), "/jp/show/mystatus?select=watchlist",
              FillTemplate("&&login=%s&&passwd=%s", {loginId, password})});
}

std::string LogoutUrl() {
  return Cat({HostUrl(THostRole::Login),
              "/config/login?.lg=jp&&.intl=jp&&logout=1&&.src=auc&&.done=",
              HostUrl(THostRole::Front), "/jp"});
}

// The first letter picks the group here, while FeedbackUrl and MailSendUrl use any letter on the
// same edit host: "1b2" stays on group 1 here and goes to group 2 there.
std::string WatchAddUrl(std::string_view auctionId) {
  return BuildGroupUrl(WatchAddTemplate(), InsertedValue(auctionId));
}

std::optional<std::string> WatchRemoveUrl(std::string_view removalList, bool closedView) {
  std::string url = Cat({HostUrl(THostRole::User), "/jp/uconfig/forget?", removalList});
  // Tested before the 15-byte suffix is added: 999 bytes pass and give an address of 1014, while
  // 1000 are refused. The removal list goes in unencoded, so it must come ready for a query.
  if (url.size() >= WatchRemoveBaseAndListLimit) return std::nullopt;
  url.append(closedView ? "&&watchclosed=1" : "&&watchclosed=0");
  return url;
}

std::optional<std::string> MailSendUrl(std::string_view sendAddress, std::string_view fromAddress,
                                       std::string_view message, std::string_view auctionId,
                                       std::string_view title) {
  // The message stands between two FillTemplate calls rather than in either one: as a value it
  // would go through InsertedValue although already encoded, and as template text an escape like
  // "%d0" would be taken for a placeholder.
  const std::string url = Cat(
      {HostUrl(THostRole::Edit), "/jp/config/amgr?",
       FillTemplate("&emlists=%s&fullName=Bidwarden&fromAddr=%s&subject=%s&emsg=",
                    {sendAddress, fromAddress, "Bidwarden Send"}),
       message, FillTemplate("&aID=%s&doit=1&u=&action=sendmail&Title=%s", {auctionId, title})});
  // The length is checked after the move, so it is that of the address really sent.
  return WithinLimit(MoveToGroup(url, THostRole::Edit, ServerGroupByAnyLetter(auctionId)),
                     MailUrlMax);
}

std::optional<std::string> MobileConfirmUrl(std::string_view sendAddress, std::string_view loginId,
                                            std::string_view password) {
  // Converted once and kept. The Japanese label is part of the template, so its bytes go out
  // unescaped; the second byte of a CP932 character is never "%", so none can pass for a
  // placeholder.
  static const std::string templ =
      "mobmail=%s&mobmail2=%s&login=%s&passwd=%s&dest=2&.chpw=" + Sj("URLを送信");
  return WithinLimit(Cat({HostUrl(THostRole::Mobile), "/web/easy/confirm?",
                          FillTemplate(templ, {sendAddress, sendAddress, loginId, password})}),
                     MailUrlMax);
}

std::optional<std::string> MobileOkUrl(std::string_view sendAddress, std::string_view loginId,
                                       std::string_view confirmValue) {
  // Here "passwd" carries the confirm value, not the password MobileConfirmUrl sends under that
  // key.
  static const std::string templ =
      "mobmail=%s&login=%s&passwd=%s&dest=2&.chpw=" + Sj("確認・URLを送信");
  return WithinLimit(Cat({HostUrl(THostRole::Mobile), "/web/easy/ok?",
                          FillTemplate(templ, {sendAddress, loginId, confirmValue})}),
                     MobileOkUrlMax);
}

std::string FeedbackUrl(std::string_view target, std::string_view auctionId) {
  const std::string url = Cat({HostUrl(THostRole::Edit), "/jp/config/leavefeedback?",
                               FillTemplate("t=%s&&aID=%s&&nr=1", {target, auctionId})});
  return MoveToGroup(url, THostRole::Edit, ServerGroupByAnyLetter(auctionId));
}

// The limit covers the whole address, host and template included, so the room left for the key
// depends on the template.
std::optional<std::string> BrowserUrl(std::string_view urlTemplate, std::string_view key) {
  return WithinLimit(BuildGroupUrl(urlTemplate, key), BrowserUrlMax);
}
std::optional<std::string> ItemPageBrowserUrl(std::string_view auctionId) {
  return BrowserUrl(ItemPageTemplate(), auctionId);
}
std::optional<std::string> BidHistUrl(std::string_view auctionId) {
  return BrowserUrl(BidHistTemplate(), auctionId);
}
std::optional<std::string> QandAUrl(std::string_view auctionId) {
  return BrowserUrl(QandATemplate(), auctionId);
}
std::optional<std::string> CountDownUrl(std::string_view auctionId) {
  return BrowserUrl(CountDownTemplate(), auctionId);
}
std::optional<std::string> UserPageUrl(std::string_view userName) {
  return BrowserUrl(UserPageTemplate(), userName);
}
std::optional<std::string> UserRatingUrl(std::string_view userName) {
  return BrowserUrl(UserRatingTemplate(), userName);
}
// Shares FeedbackUrl with the direct request, which has no limit, and adds the browser's limit on
// top.
std::optional<std::string> LeaveFeedbackBrowserUrl(std::string_view target,
                                                   std::string_view auctionId) {
  return WithinLimit(FeedbackUrl(target, auctionId), BrowserUrlMax);
}

}  // namespace bw
