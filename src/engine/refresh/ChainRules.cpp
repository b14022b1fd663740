/*
 * Decides whether a page chain stops; the host is tested before the count, so a foreign link on
 * page 100 reports the host.
 */
#include "engine/refresh/ChainRules.h"

#include "engine/transfer/Endpoints.h"
#include "ground/SjisText.h"

namespace bw {

std::string ChainEndText(std::string_view link, int pagesRead, bool followsLink) {
  if (followsLink && !IsServiceUrl(link))
    return Sj("次のページのリンク先がサービス外のため取得しません");
  if (pagesRead >= kMaxChainPages)
    return Sj("ページ数が上限の") + std::to_string(kMaxChainPages) +
           Sj("に達したため次のページは取得しません");
  return {};
}

}  // namespace bw
