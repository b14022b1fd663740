#pragma once
// The reader of an auction's item page: the rows of the table headed
// "商品の情報", taken by position, and the end time in clock form.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

// The item detail record. Rows by position: 0 wish price (also the last
// highlighted row), 1 current price, 2 time left, 3 highest bidder, 4 quantity,
// 7 bid unit, 9 end time "mm/dd hh:nn:00", 10 auction ID; 11 stays empty.
struct TItemDetail {
  static constexpr std::size_t kRowCount = 12;
  static constexpr std::size_t kRowLimit = 63;  // bytes of text per row
  static constexpr std::size_t kWishPrice = 0, kPrice = 1, kTimeLeft = 2, kBidder = 3,
                               kQuantity = 4, kBidUnit = 7, kEndTime = 9, kAuctionId = 10;

  std::array<std::string, kRowCount> Rows;
  bool AutoExtend = true;  // cleared when the page mentions "自動延長" after the rows
};

struct ItemPageResult {
  TItemDetail detail;
  bool endTimeRead = false;  // row 9 holds the end time
};

// The clock text's separators, as the timer writes "mm/dd hh:nn:ss".
inline constexpr char kDateSeparator = '/';
inline constexpr char kTimeSeparator = ':';

// `page` is the whole page already converted to CP932. The end time is read
// only when month, day, hour and minute are all present and in range.
ItemPageResult ParseItemPage(std::string_view page);

// The end-time walk over row 9's text ("12月 31日 23時 59分"): the clock text
// "mm/dd hh:nn:00", or empty when the text holds no valid end time.
std::string ReadEndTime(std::string_view rowText);

}  // namespace bw
