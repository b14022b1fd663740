#include "engine/readers/StatusPage.h"

#include "engine/readers/EucText.h"
#include "engine/readers/Markers.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using namespace markers;
using std::ptrdiff_t;

struct StatusMarkers {
  std::string prevFive = Sj("前の5");
  std::string nextFive = Sj("次の5");
  std::string headingEnd = Sj("トル<");  // the end of the heading "タイトル"
  std::string noItems = Sj("ありません");
  std::string closed = Sj("終了");
};

const StatusMarkers& M() {
  static const StatusMarkers m;
  return m;
}

constexpr std::string_view kLinkEnd = "\">";

std::string Field(std::string_view text, std::size_t limit = kStatusFieldLimit) {
  return std::string(CutText(text, limit));
}

// The remaining-time cell writes "&nbsp;" between its parts: each "&" and
// the five bytes after it become one blank.
std::string BlankEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      out += ' ';
      i += 6;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The signed-in ID sits between the first and the last blank of the first
// bold header text ("ようこそ ID さん").
std::string ReadSignedInId(std::string_view w) {
  const ptrdiff_t b = Pos(w, "b>");
  const ptrdiff_t c = Pos(w, "</b");
  if (b <= 0 || c <= b) return {};
  const std::string_view t = Bytes(w, b, c - 1);
  const ptrdiff_t s1 = Pos(t, " ");
  const std::size_t last = t.rfind(' ');
  const ptrdiff_t s2 = last == std::string_view::npos ? 0 : static_cast<ptrdiff_t>(last) + 1;
  if (s1 <= 0 || s2 <= s1 + 1) return {};
  return Field(Bytes(t, s1 + 1, s2 - 1), kLoginIdLimit);
}

std::string ReadNextPageLink(std::string_view w) {
  const ptrdiff_t e = Pos(w, M().prevFive);
  const ptrdiff_t n = Pos(w, M().nextFive);
  if (e <= 0 || n <= e) return {};
  const std::string_view t = Bytes(w, e, n - 1);
  const ptrdiff_t g = Pos(t, "href=") + 6;
  const ptrdiff_t q = Pos(t, kLinkEnd);
  if (q <= g) return {};
  return Field(Bytes(t, g, q - 1), kNextLinkLimit);
}

// What the rows give. Each field keeps its value from the row before unless
// the row gives one.
struct TRowFields {
  std::string title, auctionId, price, third, remaining;
};

// Title: the text of the first link, ending at `titleEnd` (1-based, 0 when
// the row has no link end).
void ReadTitle(std::string_view r, ptrdiff_t titleEnd, std::string& title) {
  const ptrdiff_t a = titleEnd > 0 ? titleEnd : static_cast<ptrdiff_t>(r.size());
  const ptrdiff_t u = Pos(r, "a href");
  if (a - u <= 0) return;
  std::string_view t = CutText(r.substr(u == 0 ? 0 : static_cast<std::size_t>(u - 1),
                                        static_cast<std::size_t>(a - u)),
                               kStatusFieldLimit);
  if (const std::size_t gt = t.find('>'); gt != npos) t = t.substr(gt + 1);
  title.assign(t);
  for (char& ch : title)
    if (ch == '"') ch = ' ';
}

// Auction ID: the last path segment of the first link's address.
void ReadAuctionId(std::string_view r, std::string& auctionId) {
  const ptrdiff_t v = Pos(r, kLinkEnd) - 1;
  if (v <= 0) return;
  std::string_view id = r.substr(0, static_cast<std::size_t>(v));
  if (const std::size_t slash = id.rfind('/'); slash != npos) id = id.substr(slash + 1);
  auctionId.assign(id);
}

// The search marks a new auction with "(new)" before its price.
bool HasNewMark(std::string_view r) {
  const ptrdiff_t p = Pos(r, "<b>");
  return p > 0 && Contains(r.substr(0, static_cast<std::size_t>(p)), "(new)");
}

// Price: the bold text. Returns the row from there on.
std::string_view ReadPrice(std::string_view r, std::string& price) {
  r = From(r, "<b>", 3);
  if (const ptrdiff_t e = Pos(r, "</b>") - 1; e > 0)
    price = Field(r.substr(0, static_cast<std::size_t>(e)));
  return r;
}

// The third column: the small text's link (the bidder), or in the search
// the bid-count cell. Returns the row from the small text on.
std::string_view ReadThird(std::string_view r, bool search, std::string& third) {
  r = From(r, "<small>", 7);
  if (const ptrdiff_t e = Pos(r, "</small>") - 1; e > 0) {
    std::string_view t = r.substr(0, static_cast<std::size_t>(e));
    const ptrdiff_t i = Pos(t, ">") + 1;
    const ptrdiff_t m = Pos(t, "</A");
    if (m - i >= 0) t = t.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(m - i));
    third = Field(t);
  }
  if (search && Contains(r, "<td")) {
    const std::string_view x = From(r, "<td", 0);
    if (const std::size_t k = Find(x, "</td", 1); k != npos)
      third = StripTags(x.substr(0, k), kSearchCellLimit);
  }
  return r;
}

// The time left: none without a right-aligned cell, "終了" without "&nbsp",
// else the cell's text (red and bold when little is left). Returns the row
// from the cell on.
std::string_view ReadRemaining(std::string_view r, std::string& remaining) {
  if (!Contains(r, "right>")) {
    remaining.clear();
    return r;
  }
  if (!Contains(r, "&nbsp")) {
    remaining = M().closed;
    return r;
  }
  r = From(r, "right>", 6);
  if (Contains(r, "RED>")) {
    r = From(r, "RED>", 4);
    if (Contains(r, "<B>")) r = From(r, "<B>", 3);
  }
  if (const ptrdiff_t e = Pos(r, "<") - 1; e > 0)
    remaining = Field(BlankEntities(r.substr(0, static_cast<std::size_t>(e))));
  return r;
}

// The won list's third column: the seller's feedback user ("?t=...&nr=").
void ReadFeedbackUser(std::string_view r, std::string& third) {
  const ptrdiff_t f = Pos(r, "?t=");
  const ptrdiff_t m = Pos(r, "&nr=");
  if (f > 0 && m - (f + 3) > 0) third = Field(Bytes(r, f + 3, m - 1));
}

// One row's fields, in the order the row's cells come; true when the search
// marks it new.
bool ReadRow(std::string_view r, int mode, bool search, TRowFields& f) {
  const ptrdiff_t titleEnd = Pos(r, "/a>") - 1;
  ReadTitle(r, titleEnd, f.title);
  ReadAuctionId(r, f.auctionId);
  const bool newMark = search && HasNewMark(r);
  if (titleEnd >= 1) r = r.substr(static_cast<std::size_t>(titleEnd - 1));
  r = ReadPrice(r, f.price);
  r = ReadThird(r, search, f.third);
  r = ReadRemaining(r, f.remaining);
  if (mode == kWonMode) ReadFeedbackUser(r, f.third);
  return newMark;
}

}  // namespace

StatusPageResult ParseStatusPage(std::string_view page, int mode) {
  StatusPageResult result;
  std::string_view w = page;
  if (!Contains(w, "dcdcdc")) return result;
  w = From(w, "dcdcdc", 1);

  result.signedInId = ReadSignedInId(w);
  result.nextPageLink = ReadNextPageLink(w);

  if (!Contains(w, M().headingEnd)) {
    if (Contains(w, M().noItems)) result.outcome = StatusOutcome::NoItems;
    return result;
  }
  result.outcome = StatusOutcome::ListRead;
  w = From(w, M().headingEnd, 0);
  w = From(w, "/tr", 0);

  const bool search = mode == kSearchMode;
  TRowFields fields;
  std::size_t next = Find(w, "<tr");
  while (next != npos) {
    w = w.substr(next + 3);
    next = Find(w, "<tr");
    const std::size_t l = next == npos ? w.size() : next + 1;
    if (l == 0) break;
    const std::string_view r = w.substr(0, l - 1);
    if (Contains(r, "size")) continue;  // heading and spacer rows
    const bool newMark = ReadRow(r, mode, search, fields);
    if (fields.auctionId.size() > kMaxAuctionIdLength) continue;
    ListRow& row = result.rows.emplace_back();
    row.Title = fields.title;
    row.SubItems = {fields.auctionId, fields.price, fields.third,
                    (mode == kWonMode || mode == kClosedMode) ? std::string("-") : fields.remaining,
                    newMark ? std::string("(new)") : std::string("-")};
  }
  return result;
}

}  // namespace bw
