#pragma once
// The Proxy and Option keys of the settings file, one field per key, named as
// the key. Text fields are CP932 bytes. Defaults are the file's defaults.
#include <cstdint>
#include <string>

namespace bw {

struct TAppSettings {
  // [Proxy]
  std::string Name;    // at most 259 bytes
  std::string Bypass;  // at most 259 bytes
  std::int32_t Port = 80;
  bool Alive = false;
  bool LocalNotUse = false;
  bool Regist = false;

  // [Option]
  bool ConnectCheck = true;
  bool DefaultBrow = false;
  std::int32_t WatchInitTime = 900;  // seconds, 0 = never
  std::int32_t BiddingInitTime = 900;
  std::int32_t SellingInitTime = 0;
  std::int32_t WatchDetailInitTime = 0;
  std::int32_t BiddingDetailInitTime = 0;
  bool StartUp1 = false;
  bool StartUp2 = false;
  bool StartUp3 = false;
  bool StartUp4 = false;
  bool StartUp5 = false;
  std::int32_t BiddingCount = 15;  // minutes
  std::int32_t WatchCount = 15;
  bool BiddingCountDown = true;
  bool WatchCountDown = false;
  bool BiddingPrice1 = false;
  bool BiddingPrice2 = true;
  bool BiddingOK = true;
  bool NoDetailCheck = false;
  bool CacheUse = false;
  std::int32_t BiddingHour = 0;
  std::int32_t BiddingMin = 15;
  std::int32_t BiddingSec = 0;
  std::string SendAddress;
  std::string FromAddress;
  bool BidUpdateMail = false;
  bool BidResultMail = false;
  bool MobileMail = false;
  bool AutoAdjust = false;
  std::int32_t SummerTime = 0;  // 0 automatic, 1 none, 2 always one hour
  std::string HostName;         // default: the service's item-page host
  std::string HostPort = "123";
  std::int32_t SNTPTimeOut = 5;  // seconds
  bool LogDisplay = true;
  bool Notify = true;  // results and alerts also go to the desktop's notifications
  // Minutes before a reservation's second its bid is rehearsed; 0 = never.
  std::int32_t RehearsalMin = 3;
  // Seconds before a reservation's second its preview is fetched, so that
  // only the place-bid goes in the second; 0: both go in the second.
  std::int32_t PreviewLead = 10;
};

}  // namespace bw
