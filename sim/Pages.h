#pragma once
// The service's pages, written in EUC-JP as a browser would get them: full
// HTML with navigation, scripts, comments and entities around the parts that
// the program reads. Each page is a function of the model at one moment.
#include <string>
#include <string_view>
#include <vector>

#include "Model.h"

namespace bw::sim {

struct PageContext {
  const WorldData& w;
  TimePoint now;
  std::string host;  // the host the request came in on; links stay on its service
  std::string user;  // signed-in user; empty for a guest
  // Faults of the paging (see Fault): every list or search page links its
  // next page to `nextLink`, or to one page more than it was asked for.
  std::string nextLink;
  bool endlessPages = false;
};

// The host of the same service in server group g (page.example -> page3.example).
std::string GroupHost(std::string_view host, int group);

// "12月 31日 23時 59分" with &nbsp; between the parts (UTF-8).
std::string JpDateTime(TimePoint t);

struct Remaining {
  std::string text;     // "2日", "5時間", "12分", "30秒", "終了" (UTF-8)
  bool little = false;  // under an hour: shown red and bold
  bool ended = false;
  long long amount = 0;  // the figure of the text and its unit: 0 日, 1 時間, 2 分, 3 秒
  int unit = 0;
};
Remaining RemainingOf(const Auction& a, TimePoint now);

std::string LoginPage(const PageContext& c, std::string_view notice);
std::string LoggedInPage(const PageContext& c, std::string_view done);
std::string LoggedOutPage(const PageContext& c, std::string_view done);
std::string ErrorPage(const PageContext& c, std::string_view headline, std::string_view detail);
std::string NotFoundPage(std::string_view host, std::string_view path);
std::string FrontPage(const PageContext& c);

// One page of a status list; page is 1-based. selectName is the query's select.
std::string StatusPage(const PageContext& c, ListKind kind, int page, std::string_view notice);

std::string ItemPage(const PageContext& c, const Auction& a);
std::string NoSuchAuctionPage(const PageContext& c, std::string_view id);

// words: the search words as UTF-8; hits: every match, in order.
std::string SearchPage(const PageContext& c, const std::vector<const Auction*>& hits, int page, std::string_view words,
                       std::string_view category);

std::string BidPreviewPage(const PageContext& c, const Auction& a, std::string_view token, long long amount,
                           int quantity);
std::string BidAcceptedPage(const PageContext& c, const Auction& a, long long amount, bool extended, bool wonNow);
// reason: UTF-8; the page begins its explanation with "申し訳".
std::string BidRefusedPage(const PageContext& c, const Auction* a, std::string_view reason);

std::string MailSentPage(const PageContext& c, std::string_view auctionId);
std::string MobileConfirmPage(const PageContext& c, std::string_view address, std::string_view token);
std::string MobileSentPage(const PageContext& c, std::string_view address);
std::string MobileErrorPage(const PageContext& c, std::string_view message);

// The feedback page of an auction for the partner named in it; carries the
// rating already left, between its marks.
std::string FeedbackPage(const PageContext& c, const Auction& a, std::string_view partner);

std::string BidHistoryPage(const PageContext& c, const Auction& a);
std::string QandAPage(const PageContext& c, const Auction& a);
std::string CountdownPage(const PageContext& c, const Auction& a);
std::string UserPage(const PageContext& c, std::string_view user);
std::string RatingPage(const PageContext& c, std::string_view user);

}  // namespace bw::sim
