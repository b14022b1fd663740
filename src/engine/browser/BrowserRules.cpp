#include "engine/browser/BrowserRules.h"

#include "engine/transfer/Endpoints.h"
#include "engine/transfer/RequestForm.h"
#include "ground/ListRow.h"

namespace bw {

std::string BrowserPageTemplate(TBrowserPage page) {
  switch (page) {
    case TBrowserPage::Info: return ItemPageTemplate();
    case TBrowserPage::Hist: return BidHistTemplate();
    case TBrowserPage::QandA: return QandATemplate();
    case TBrowserPage::CountDown: return CountDownTemplate();
    case TBrowserPage::UserInfo: return UserPageTemplate();
    case TBrowserPage::Rating: return UserRatingTemplate();
  }
  return {};
}

std::optional<std::string> UserNameOf(std::string_view userColumn) {
  if (userColumn == "-") return std::nullopt;
  // A blank is never the second byte of a Shift-JIS pair, so a byte search is safe.
  const std::string_view name = userColumn.substr(0, userColumn.find(' '));
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> BrowserPageKey(TBrowserPage page, const ListRow& row) {
  const bool userPage = page == TBrowserPage::UserInfo || page == TBrowserPage::Rating;
  const std::size_t column = userPage ? 2 : 0;
  if (row.SubItems.size() <= column) return std::nullopt;
  if (userPage) return UserNameOf(row.SubItems[column]);
  if (row.SubItems[column].empty()) return std::nullopt;
  return row.SubItems[column];
}

std::string PercentEncodeKey(std::string_view key) {
  return PercentEncodeBytes(key, [](unsigned char b) {
    return b <= 0x20 || b >= 0x7F ||
           std::string_view("\"#%<>[\\]^`{|}").find(static_cast<char>(b)) != std::string_view::npos;
  });
}

std::optional<std::string> BrowserAddress(std::string_view urlTemplate, std::string_view key) {
  if (!BrowserUrl(urlTemplate, key)) return std::nullopt;
  // The group follows the key's first byte, which the encoding keeps when it
  // is one of the group letters.
  return BuildGroupUrl(urlTemplate, PercentEncodeKey(key));
}

}  // namespace bw
