// Speed of the page readers on pages of the service's size and shape, with
// the EUC-JP conversion included, beside a full HTML parser (gumbo) parsing
// the same page in the same run.
//
//   bench_readers [benchmark flags]
//
// Throughput is counted in bytes of the saved page. Linear scaling means each
// tenfold page takes about ten times as long; BM_StatusPageScaling times the
// 10,000- and the 100,000-row page in turns (the larger far out of cache) and
// gives the ratio pair by pair.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>
#include <string>

#include "readers/EucText.h"
#include "readers/ItemPage.h"
#include "readers/StatusPage.h"

namespace {

std::string EucFromUtf8(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no EUC-JP converter");
  std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
    throw std::runtime_error("page text not EUC-JP");
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

const char* const kTitles[] = {"限定版 腕時計 ステンレス 美品 箱付き", "赤い自転車 26インチ 6段変速",
                               "古いフィルムカメラ レンズ2本セット ジャンク", "文庫本 まとめて30冊 ミステリー",
                               "陶器の皿 5枚組 未使用"};

// A watch list of `rows` auctions laid out as the service lays it out.
std::string WatchListUtf8(int rows) {
  std::string page =
      "<html><head><title>マイ・オークション - ウォッチリスト</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">\n"
      "<script language=\"JavaScript\">function go(u){location.href=u;}</script></head>\n"
      "<body bgcolor=\"#ffffff\">\n<table width=\"100%\" bgcolor=\"#dcdcdc\" cellpadding=2><tr>"
      "<td><b>ようこそ user01 さん</b></td><td align=right><a href=\"/jp/config/logout\">ログアウト</a>"
      "</td></tr></table>\n"
      "<a href=\"http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=0\">前の50件</a> | "
      "<a href=\"http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=2\">次の50件</a>\n"
      "<table width=\"100%\" cellspacing=1 cellpadding=3>\n"
      "<tr bgcolor=\"#eeeeee\"><th>タイトル</th><th>現在の価格</th><th>入札者</th><th>残り時間</th></tr>\n";
  for (int i = 0; i < rows; ++i) {
    const std::string id = "e" + std::to_string(100000000 + i);
    page += "<tr>\n<td><a href=\"http://page.auctions.example/jp/auction/" + id + "\">" + kTitles[i % 5] +
            "</a></td>\n<td align=right><b>" + std::to_string(1000 + i % 9000) +
            " 円</b></td>\n<td><small><a href=\"http://user.auctions.example/jp/user/bidder" +
            std::to_string(i % 97) + "\">bidder" + std::to_string(i % 97) +
            "</A></small></td>\n<td align=right>&nbsp;" +
            (i % 7 == 0 ? std::string("<font color=RED><B>12分</B></font>") : std::string("3日")) +
            "</td>\n</tr>\n";
  }
  page += "</table>\n<hr><small>Copyright (C) 2004 Auctions Example. All Rights Reserved.</small>\n"
          "</body></html>\n";
  return page;
}

// An item page of the size the service sends: navigation, the information
// table, a long description and the bid form.
std::string ItemPageUtf8() {
  std::string page =
      "<html><head><title>赤い自転車 26インチ 6段変速 - オークション</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">\n"
      "<style type=\"text/css\">td{font-size:small} .pr{color:#cc0000;font-weight:bold}</style>\n"
      "<script language=\"JavaScript\">function pop(u){window.open(u,'w','width=400,height=300');}</script>\n"
      "</head><body bgcolor=\"#ffffff\">\n";
  for (int i = 0; i < 80; ++i)
    page += "<a href=\"http://category.auctions.example/jp/" + std::to_string(2084000000 + i) +
            "-category.html\">カテゴリ" + std::to_string(i) + "</a> &gt; \n";
  page += "<table width=\"100%\"><tr><td><b>商品の情報</b></td></tr></table>\n<TABLE border=0 cellpadding=2>\n";
  const char* const cells[][2] = {
      {"希望落札価格", "10,000 円"}, {"現在の価格", "<b>1,200 円</b>"}, {"残り時間", "3日"},
      {"最高額入札者", "<a href=\"http://user.auctions.example/jp/user/bidder_1\">bidder_1</a> (評価 12)"},
      {"数量", "1"}, {"開始時の価格", "100 円"}, {"入札件数", "<a href=\"/jp/show/bids\">5</a>"},
      {"入札単位", "100 円"}, {"開始日時", "12月&nbsp;20日&nbsp;10時&nbsp;0分"},
      {"終了日時", "12月&nbsp;31日&nbsp;23時&nbsp;59分"}, {"オークションID", "e12345678"},
      {"出品地域", "東京都"}};
  for (const auto& c : cells) page += std::string("<TR><TD>") + c[0] + "</TD><TD>" + c[1] + "</TD></TR>\n";
  page += "</TABLE>\n<p>この商品は自動延長されます。</p>\n<table width=\"100%\"><tr><td>\n";
  for (int i = 0; i < 100; ++i)
    page += "<p>ご覧いただきありがとうございます。通勤に使っていた自転車です。目立つ傷はありませんが、"
            "中古品であることをご理解の上ご入札ください。発送は入金確認後二日以内に行います。</p>\n";
  page += "</td></tr></table>\n<form action=\"http://page.auctions.example/jp/show/bid_preview\">"
          "<input type=text name=Bid size=10><input type=submit value=\"入札する\"></form>\n"
          "<hr><small>Copyright (C) 2004 Auctions Example.</small></body></html>\n";
  return page;
}

const std::string& WatchListEuc(int rows) {
  static std::map<int, std::string> pages;
  auto it = pages.find(rows);
  if (it == pages.end()) it = pages.emplace(rows, EucFromUtf8(WatchListUtf8(rows))).first;
  return it->second;
}

// One read as the program does it: the conversion of the saved page, then
// the scan. False when rows were lost.
bool ReadWatchList(const std::string& raw, int rows) {
  const std::string page = bw::ConvertEucPage(raw);  // the copy stands for the file read
  const bw::StatusPageResult r = bw::ParseStatusPage(page, 0);
  benchmark::DoNotOptimize(r);
  return r.rows.size() == static_cast<size_t>(rows);
}

void BM_ParseStatusPage(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const std::string& raw = WatchListEuc(rows);
  for (auto _ : state)
    if (!ReadWatchList(raw, rows)) state.SkipWithError("rows lost");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size()));
  state.counters["page_kB"] = static_cast<double>(raw.size()) / 1000.0;
}
BENCHMARK(BM_ParseStatusPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The 10,000- and the 100,000-row page read in turns: time ratio of each
// pair (linear is 10) and the throughput of the large page.
void BM_StatusPageScaling(benchmark::State& state) {
  const std::string& small = WatchListEuc(10000);
  const std::string& large = WatchListEuc(100000);
  std::vector<double> ratios, largeSeconds;
  const auto timed = [](const std::string& raw, int rows, bool& ok) {
    const auto t0 = std::chrono::steady_clock::now();
    ok = ReadWatchList(raw, rows) && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  bool ok = true;
  for (auto _ : state) {
    const double s = timed(small, 10000, ok);
    const double l = timed(large, 100000, ok);
    ratios.push_back(l / s);
    largeSeconds.push_back(l);
    state.SetIterationTime(s + l);
  }
  if (!ok) state.SkipWithError("rows lost");
  state.counters["time_ratio_100k_over_10k"] = Median(ratios);
  state.counters["MB_per_s_100k"] = static_cast<double>(large.size()) / 1e6 / Median(largeSeconds);
  state.counters["page_MB_100k"] = static_cast<double>(large.size()) / 1e6;
}
BENCHMARK(BM_StatusPageScaling)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The two halves of the reading, to see where the time goes.
void BM_ConvertStatusPage(benchmark::State& state) {
  const std::string& raw = WatchListEuc(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bw::ConvertEucPage(raw));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_ConvertStatusPage)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ScanStatusPage(benchmark::State& state) {
  const std::string page = bw::ConvertEucPage(WatchListEuc(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(bw::ParseStatusPage(page, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ScanStatusPage)->Arg(1000)->Unit(benchmark::kMillisecond);

// Gumbo reads UTF-8 only; it gets the same page in UTF-8, without conversion.
void BM_GumboStatusPage(benchmark::State& state) {
  const std::string utf8 = WatchListUtf8(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&kGumboDefaultOptions, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8.size()));
  state.counters["page_kB"] = static_cast<double>(utf8.size()) / 1000.0;
}
BENCHMARK(BM_GumboStatusPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseItemPage(benchmark::State& state) {
  static const std::string raw = EucFromUtf8(ItemPageUtf8());
  for (auto _ : state) {
    const std::string page = bw::ConvertEucPage(raw);
    const bw::ItemPageResult r = bw::ParseItemPage(page);
    if (!r.endTimeRead) state.SkipWithError("no end time");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size()));
  state.counters["page_kB"] = static_cast<double>(raw.size()) / 1000.0;
}
BENCHMARK(BM_ParseItemPage)->Unit(benchmark::kMicrosecond);

void BM_ConvertItemPage(benchmark::State& state) {
  static const std::string raw = EucFromUtf8(ItemPageUtf8());
  for (auto _ : state) benchmark::DoNotOptimize(bw::ConvertEucPage(raw));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_ConvertItemPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
