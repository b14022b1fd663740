#pragma once
// Every address the program sends to the auction service, or opens in the
// browser, is built here from a fixed template. Values are inserted as
// InsertedValue gives them: Japanese as its CP932 bytes, only the bytes that
// would change the request's syntax percent-encoded.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ground/ServiceHosts.h"

namespace bw {

struct TUrlParts;

// "https://" + host of the role, no trailing slash: the service is reached
// over TLS alone, the password and the sign-in cookie never in the clear.
std::string HostUrl(THostRole role, int group = 1);

// Group 1..4 from the first character: "b" 2, "c" 3, "d" 4, anything else
// (digits, upper case, empty) 1.
int ServerGroupOf(std::string_view auctionId);

// The first of "b", "c", "d" found anywhere in the ID, searched in that
// order, picks the group; 1 when none is there. An address moved once stays
// on that group's host: a later letter never moves it again (that would
// give no valid host), so "b" wins over "c" and "c" over "d".
int ServerGroupByAnyLetter(std::string_view auctionId);

// Moves an address on the group-1 host of a grouped role to the group-N host
// (N = 2..4), keeping everything after the host. An address that is not on
// that group-1 host, N = 1, or a role without groups: returned unchanged.
std::string MoveToGroup(std::string_view url, THostRole role, int group);

// Template followed by the auction ID; a template on the item-page or edit
// host is moved to the ID's group by its first letter. The ID is appended as
// given: a caller encodes it.
std::string BuildGroupUrl(std::string_view urlTemplate, std::string_view auctionId);

// The role whose group-1 host the address is on, if any.
std::optional<THostRole> RoleOfUrl(std::string_view url);

// Whether a page's link or a redirect may be followed to `url`: an absolute
// http or https address on one of the service's hosts (any server group,
// ASCII case ignored), on the scheme's own port, with no user part before
// the host. Relative links, IP literals and every other host: no.
bool IsServiceUrl(std::string_view url);

// An http address on one of the service's hosts, on port 80 (a link or a
// redirect that its pages still write so), becomes the https address of the
// same resource; any other address stays as it is.
void TakeServiceToTls(TUrlParts& parts);

// Fills "%s" and "%d" of a template in order with the given texts, each as
// InsertedValue gives it (the caller gives a %d its decimal form). Inserted
// text is never scanned again.
std::string FillTemplate(std::string_view urlTemplate,
                         std::initializer_list<std::string_view> values);

// Longest addresses (bytes, the NUL of the old buffers not counted). A builder
// whose address would be longer refuses (std::nullopt) rather than cut it: a
// cut address asks the service for something else without anyone knowing.
inline constexpr std::size_t BrowserUrlMax = 255;
inline constexpr std::size_t FirstSearchUrlMax = 255;
inline constexpr std::size_t LaterSearchUrlMax = 511;
inline constexpr std::size_t MailUrlMax = 511;        // mail form send, mobile confirmation
inline constexpr std::size_t MobileOkUrlMax = 16384;  // mobile send
// Watch-list removal: base address and removal list stay below this.
inline constexpr std::size_t WatchRemoveBaseAndListLimit = 1000;

// Templates that take a key at their end (browser pages, item page, watch add).
std::string ItemPageTemplate();    // item-page host /jp/auction/
std::string BidHistTemplate();     // item-page host /jp/show/bid_hist?aID=
std::string QandATemplate();       // item-page host /jp/show/qanda?aID=
std::string CountDownTemplate();   // item-page host /jp/show/countdown?aID=
std::string UserPageTemplate();    // user host /jp/user/
std::string UserRatingTemplate();  // rating host /jp/show/rating?userID=
std::string WatchAddTemplate();    // edit host /jp/config/remember?aID=

// ---- requests fetched into the data folder ----
std::string WatchListUrl(bool closedView);            // "watchlist.html"
std::string BiddingListUrl();                         // "bidding.html"
std::string SellingListUrl();                         // "selling.html"
std::string WonListUrl();                             // "won.html"
std::string ClosedListUrl();                          // "closed.html"
std::string ItemPageUrl(std::string_view auctionId);  // auction ID + ".html"
std::string BidPreviewUrl(std::string_view auctionId, std::string_view loginId, int quantity,
                          std::string_view bid, std::string_view password);
std::string PlaceBidUrl(std::string_view bidItemId, std::string_view loginId,
                        std::string_view bidAmount, std::string_view token);
std::optional<std::string> FirstSearchUrl(std::string_view title, std::string_view category);
std::optional<std::string> LaterSearchUrl(std::string_view title, std::string_view category,
                                          int page);
std::string LoginUrl(std::string_view loginId, std::string_view password);
std::string LogoutUrl();
std::string WatchAddUrl(std::string_view auctionId);
// Refused when base address plus removal list reach WatchRemoveBaseAndListLimit.
std::optional<std::string> WatchRemoveUrl(std::string_view removalList, bool closedView);
// POST (its query holds "sendmail"); edit host by the letter-anywhere test.
// The message goes as it is: the messages are stored percent-encoded.
std::optional<std::string> MailSendUrl(std::string_view sendAddress, std::string_view fromAddress,
                                       std::string_view message, std::string_view auctionId,
                                       std::string_view title);
std::optional<std::string> MobileConfirmUrl(std::string_view sendAddress, std::string_view loginId,
                                            std::string_view password);
std::optional<std::string> MobileOkUrl(std::string_view sendAddress, std::string_view loginId,
                                       std::string_view confirmValue);
// Edit host by the letter-anywhere test; also the page opened in the browser.
std::string FeedbackUrl(std::string_view target, std::string_view auctionId);

// ---- pages opened in the browser (refused past BrowserUrlMax) ----
// Template followed by key, moved by the key's first letter on the item-page
// and edit hosts; other hosts never move.
std::optional<std::string> BrowserUrl(std::string_view urlTemplate, std::string_view key);
std::optional<std::string> ItemPageBrowserUrl(std::string_view auctionId);
std::optional<std::string> BidHistUrl(std::string_view auctionId);
std::optional<std::string> QandAUrl(std::string_view auctionId);
std::optional<std::string> CountDownUrl(std::string_view auctionId);
std::optional<std::string> UserPageUrl(std::string_view userName);
std::optional<std::string> UserRatingUrl(std::string_view userName);
std::optional<std::string> LeaveFeedbackBrowserUrl(std::string_view target,
                                                   std::string_view auctionId);

}  // namespace bw
