#pragma once
// What the item menu's browser commands open, as functions of a list row: the
// page's template, the key taken from the row, and the address the browser is
// given. The window's browser pages (operations/BrowserPages.cpp) apply them.
#include <optional>
#include <string>
#include <string_view>

namespace bw {

struct ListRow;

enum class TBrowserPage { Info, Hist, QandA, CountDown, UserInfo, Rating };

// The template the key is appended to.
std::string BrowserPageTemplate(TBrowserPage page);

// The user name in a list's third column (sub-item 2): the text before the
// first blank, or all of it. None when the column is "-", empty, or starts
// with a blank: there is nobody to show.
std::optional<std::string> UserNameOf(std::string_view userColumn);

// The key a page takes from a row: the auction ID (sub-item 0) for the item
// pages, the user name for the user pages. None when the row has no such key.
std::optional<std::string> BrowserPageKey(TBrowserPage page, const ListRow& row);

// A key as a URL can carry it: every byte a URL cannot hold as it stands
// (controls, blank, bytes of 0x80 and up such as a Shift-JIS name, and
// " # % < > [ \ ] ^ ` { | }) becomes %XX; everything else stays, so the
// service receives the key's own bytes after decoding.
std::string PercentEncodeKey(std::string_view key);

// The address the browser is given for template + key: moved to the key's
// server group on the item-page and edit hosts, the key percent-encoded as
// above. None when template and key together pass the browser address limit
// (BrowserUrlMax, counted before encoding).
std::optional<std::string> BrowserAddress(std::string_view urlTemplate, std::string_view key);

}  // namespace bw
