#include "engine/readers/OperationPages.h"

#include <algorithm>
#include <utility>

#include "engine/readers/Markers.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using namespace markers;

// The text from the first "<form" up to the first "</form"; empty when the
// closing tag is missing or comes first, nullopt when there is no form.
std::optional<std::string_view> FirstFormBlock(std::string_view page) {
  const std::size_t open = Find(page, "<form");
  if (open == npos) return std::nullopt;
  const std::size_t close = Find(page, "</form");
  if (close == npos || close < open) return std::string_view();
  return page.substr(open, close - open);
}

// How far around "申し訳" the sentence is looked for: a page of megabytes
// costs no more than a short one.
constexpr std::size_t kReasonLookBack = 1024;
constexpr std::size_t kReasonLookAhead = 4096;

// Whether the tag after "<" opens or closes a block, which ends a sentence.
bool EndsBlock(std::string_view tag) {
  std::size_t i = !tag.empty() && tag[0] == '/' ? 1 : 0;
  std::string name;
  for (; i < tag.size() && name.size() < 8; ++i) {
    const char c = tag[i];
    if (c >= 'A' && c <= 'Z')
      name.push_back(static_cast<char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      name.push_back(c);
    else
      break;
  }
  static constexpr std::string_view kBlocks[] = {"p",      "td",   "th",   "tr",   "table",
                                                 "div",    "li",   "ul",   "ol",   "dl",
                                                 "dt",     "dd",   "form", "hr",   "h1",
                                                 "h2",     "h3",   "h4",   "h5",   "h6",
                                                 "center", "body", "html", "head", "title"};
  for (std::string_view block : kBlocks)
    if (name == block) return true;
  return false;
}

// The entity at the start of `text` as its character, or nullopt when it is
// none of those a sentence of the service holds.
std::optional<std::pair<char, std::size_t>> ReadEntity(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
      {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
  for (const auto& [name, c] : kEntities)
    if (text.substr(0, name.size()) == name) return std::pair{c, name.size()};
  return std::nullopt;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<std::string> ReadBidPreviewToken(std::string_view page) {
  const auto block = FirstFormBlock(page);
  if (!block || !Contains(*block, "placebid")) return std::nullopt;
  const std::size_t name = Find(*block, "NAME=a");
  if (name == npos) return std::nullopt;
  // NAME=a VALUE="token"
  const std::size_t start = name + 14;
  if (start >= block->size()) return std::string();
  const std::size_t quote = block->find('"', start);
  if (quote == npos) return std::string();
  return std::string(block->substr(start, quote - start));
}

PlaceBidResult ReadPlaceBidResult(std::string_view page) {
  static const std::string kApology = Sj("申し訳");
  static const std::string kHighest = Sj("最高値");
  return {Contains(page, kApology), Contains(page, kHighest)};
}

std::string ReadPlaceBidReason(std::string_view page) {
  static const std::string kApology = Sj("申し訳");
  const std::size_t at = Find(page, kApology);
  if (at == npos) return {};
  // From the start of the text it stands in: after the tag before it.
  const std::size_t back = std::min(at, kReasonLookBack);
  const std::size_t tagEnd = page.substr(at - back, back).rfind('>');
  std::size_t i = tagEnd != npos ? at - back + tagEnd + 1 : (back == at ? 0 : at);
  const std::size_t end = std::min(page.size(), at + kReasonLookAhead);

  // Bytes below 0x40 are never a CP932 trail byte, so a byte-wise walk that
  // looks only at those keeps every character whole.
  std::string out;
  while (i < end && out.size() <= kPlaceBidReasonLimit) {
    const char c = page[i];
    if (c == '<') {
      const std::size_t close = page.find('>', i + 1);
      if (close == npos || close >= end) break;
      if (EndsBlock(page.substr(i + 1, close - i - 1))) break;
      i = close + 1;
    } else if (c == '&') {
      const auto entity = ReadEntity(page.substr(i, 6));
      out.push_back(entity ? entity->first : '&');
      i += entity ? entity->second : 1;
    } else if (IsBlank(c)) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
      ++i;
    } else {
      out.push_back(c);
      ++i;
    }
  }
  // Blanks fold the same way whether they came as bytes or as "&nbsp;".
  std::string folded;
  for (const char c : out)
    if (c != ' ' || (!folded.empty() && folded.back() != ' ')) folded.push_back(c);
  // Cut first: the cut may end on a blank.
  folded.resize(CutText(folded, kPlaceBidReasonLimit).size());
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

std::optional<std::string> ReadMobileConfirmValue(std::string_view page) {
  const std::size_t open = Find(page, "<form");
  const std::size_t close = Find(page, "</form");
  if (open == npos || close == npos || close < open) return std::nullopt;
  const std::string_view block = page.substr(open, close - open);
  const std::size_t passwd = Find(block, "passwd");
  if (passwd == npos) return std::nullopt;
  // passwd" value="X" size=
  const std::string_view rest = block.substr(std::min(block.size(), passwd + 7));
  const std::size_t value = Find(rest, "value");
  const std::size_t size = Find(rest, "size");
  if (value == npos || size == npos) return std::nullopt;
  if (size < value + 9) return std::string();  // "size" too early: no room for a value
  return std::string(rest.substr(value + 7, size - 2 - (value + 7)));
}

std::string ReadRatingText(std::string_view page) {
  static const std::string kOpen = Sj("「 ");
  static const std::string kClose = Sj(" 」");
  // The pairs are taken in turn, each search going on after the last closing
  // mark. An opening mark found ahead of it stays found: looked for afresh
  // after every closing mark, one far below many of them cost a pass over the
  // rest of the page for each.
  std::size_t open = Find(page, kOpen);
  std::size_t close = Find(page, kClose);
  if (open == npos || close == npos) return Sj("なし");
  std::string_view text;
  while (open != npos && close != npos) {
    const std::size_t textStart = open + kOpen.size();
    text = close > textStart ? page.substr(textStart, close - textStart) : std::string_view();
    const std::size_t from = close + kClose.size();
    if (open < from) open = Find(page, kOpen, from);
    close = Find(page, kClose, from);
  }
  return std::string(text);
}

}  // namespace bw
