#include "engine/readers/OperationPages.h"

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
