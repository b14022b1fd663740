// Speed of the page readers on pages of the service's size and shape, with
// the EUC-JP conversion included, beside a full HTML parser (gumbo) parsing
// the same page in the same run; and how every reader scales.
//
//   bench_readers [benchmark flags]
//
// Throughput is counted in bytes of the saved page. Linear scaling means each
// tenfold page takes about ten times as long; BM_StatusPageScaling times the
// 10,000- and the 100,000-row page in turns (the larger far out of cache) and
// gives the ratio pair by pair. The Scaling/ benchmarks do the same for every
// reader, the category file and its dialog and the list-file reader, each on
// the shapes that could make it rescan (many rows, many marks, closing marks
// without an opening one, one long line, many short lines), and print one
// table of the ratios at the end: a reader that rescans from the top shows a
// ratio near 100 instead of 10.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <iconv.h>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/readers/EucText.h"
#include "engine/readers/ItemPage.h"
#include "engine/readers/OperationPages.h"
#include "engine/readers/SavedPage.h"
#include "engine/readers/StatusPage.h"
#include "engine/search/CategoryTree.h"
#include "ground/ListFile.h"
#include "ground/SjisText.h"
#include "support/BenchSupport.h"
#include "window/dialogs/CategoryBox.h"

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

const char* const kTitles[] = {"限定版 腕時計 ステンレス 美品 箱付き",
                               "赤い自転車 26インチ 6段変速",
                               "古いフィルムカメラ レンズ2本セット ジャンク",
                               "文庫本 まとめて30冊 ミステリー", "陶器の皿 5枚組 未使用"};

// A watch list of `rows` auctions laid out as the service lays it out.
std::string WatchListUtf8(int rows) {
  std::string page =
      "<html><head><title>マイ・オークション - ウォッチリスト</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">\n"
      "<script language=\"JavaScript\">function go(u){location.href=u;}</script></head>\n"
      "<body bgcolor=\"#ffffff\">\n<table width=\"100%\" bgcolor=\"#dcdcdc\" cellpadding=2><tr>"
      "<td><b>ようこそ user01 さん</b></td><td align=right><a "
      "href=\"/jp/config/logout\">ログアウト</a>"
      "</td></tr></table>\n"
      "<a "
      "href=\"http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=0\">前の50件</a> "
      "| "
      "<a "
      "href=\"http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=2\">次の50件</a>\n"
      "<table width=\"100%\" cellspacing=1 cellpadding=3>\n"
      "<tr "
      "bgcolor=\"#eeeeee\"><th>タイトル</th><th>現在の価格</th><th>入札者</th><th>残り時間</th></"
      "tr>\n";
  for (int i = 0; i < rows; ++i) {
    const std::string id = "e" + std::to_string(100000000 + i);
    page += "<tr>\n<td><a href=\"http://page.auctions.example/jp/auction/" + id + "\">" +
            kTitles[i % 5] + "</a></td>\n<td align=right><b>" + std::to_string(1000 + i % 9000) +
            " 円</b></td>\n<td><small><a href=\"http://user.auctions.example/jp/user/bidder" +
            std::to_string(i % 97) + "\">bidder" + std::to_string(i % 97) +
            "</A></small></td>\n<td align=right>&nbsp;" +
            (i % 7 == 0 ? std::string("<font color=RED><B>12分</B></font>") : std::string("3日")) +
            "</td>\n</tr>\n";
  }
  page +=
      "</table>\n<hr><small>Copyright (C) 2004 Auctions Example. All Rights Reserved.</small>\n"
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
      "<script language=\"JavaScript\">function "
      "pop(u){window.open(u,'w','width=400,height=300');}</script>\n"
      "</head><body bgcolor=\"#ffffff\">\n";
  for (int i = 0; i < 80; ++i)
    page += "<a href=\"http://category.auctions.example/jp/" + std::to_string(2084000000 + i) +
            "-category.html\">カテゴリ" + std::to_string(i) + "</a> &gt; \n";
  page +=
      "<table width=\"100%\"><tr><td><b>商品の情報</b></td></tr></table>\n<TABLE border=0 "
      "cellpadding=2>\n";
  const char* const cells[][2] = {
      {"希望落札価格", "10,000 円"},
      {"現在の価格", "<b>1,200 円</b>"},
      {"残り時間", "3日"},
      {"最高額入札者",
       "<a href=\"http://user.auctions.example/jp/user/bidder_1\">bidder_1</a> (評価 12)"},
      {"数量", "1"},
      {"開始時の価格", "100 円"},
      {"入札件数", "<a href=\"/jp/show/bids\">5</a>"},
      {"入札単位", "100 円"},
      {"開始日時", "12月&nbsp;20日&nbsp;10時&nbsp;0分"},
      {"終了日時", "12月&nbsp;31日&nbsp;23時&nbsp;59分"},
      {"オークションID", "e12345678"},
      {"出品地域", "東京都"}};
  for (const auto& c : cells)
    page += std::string("<TR><TD>") + c[0] + "</TD><TD>" + c[1] + "</TD></TR>\n";
  page += "</TABLE>\n<p>この商品は自動延長されます。</p>\n<table width=\"100%\"><tr><td>\n";
  for (int i = 0; i < 100; ++i)
    page +=
        "<p>ご覧いただきありがとうございます。通勤に使っていた自転車です。目立つ傷はありませんが、"
        "中古品であることをご理解の上ご入札ください。発送は入金確認後二日以内に行います。</p>\n";
  page +=
      "</td></tr></table>\n<form action=\"http://page.auctions.example/jp/show/bid_preview\">"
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(raw.size()));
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_ConvertStatusPage)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ScanStatusPage(benchmark::State& state) {
  const std::string page = bw::ConvertEucPage(WatchListEuc(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(bw::ParseStatusPage(page, 0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(page.size()));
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(utf8.size()));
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(raw.size()));
  state.counters["page_kB"] = static_cast<double>(raw.size()) / 1000.0;
}
BENCHMARK(BM_ParseItemPage)->Unit(benchmark::kMicrosecond);

void BM_ConvertItemPage(benchmark::State& state) {
  static const std::string raw = EucFromUtf8(ItemPageUtf8());
  for (auto _ : state) benchmark::DoNotOptimize(bw::ConvertEucPage(raw));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_ConvertItemPage)->Unit(benchmark::kMicrosecond);

// ---- How every reader scales ----

// The page as the readers take it: EUC-JP as the service sends it, converted.
std::string Page(const std::string& utf8) { return bw::ConvertEucPage(EucFromUtf8(utf8)); }

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const char* const kPageHead =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\"></head>"
    "<body bgcolor=\"#ffffff\">\n";
const char* const kPageTail =
    "<hr><small>Copyright (C) 2004 Auctions Example.</small></body></html>\n";

// `count` paragraphs of an item's description, about 250 bytes each.
std::string Description(int count, const char* lineEnd = "\n") {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string(
                "<p>ご覧いただきありがとうございます。"
                "通勤に使っていた自転車です。"
                "目立つ傷はありませんが、"
                "中古品であることを<b>ご理解の上</b>"
                "ご入札ください。&nbsp;"
                "発送は入金確認後二日以内に行います。</p>") +
            lineEnd;
  return text;
}

// The list page's frame up to its heading row, then `rows` and the end.
std::string ListPageUtf8(const std::string& rows) {
  return std::string(kPageHead) +
         "<table width=\"100%\" bgcolor=\"#dcdcdc\">"
         "<tr><td><b>ようこそ user01 さん</b></td></tr></table>\n"
         "<table width=\"100%\" cellspacing=1 cellpadding=3>\n"
         "<tr bgcolor=\"#eeeeee\"><th>タイトル</th><th>現在の価格</th>"
         "<th>入札者</th><th>残り時間</th></tr>\n" +
         rows + "</table>\n" + kPageTail;
}

std::string WonListUtf8(int rows) {
  std::string body;
  for (int i = 0; i < rows; ++i) {
    const std::string id = "w" + std::to_string(100000000 + i);
    body += "<tr>\n<td><a href=\"http://page.auctions.example/jp/auction/" + id + "\">" +
            kTitles[i % 5] + "</a></td>\n<td align=right><b>" + std::to_string(1000 + i % 9000) +
            " 円</b></td>\n<td><small><a href=\"http://user.auctions.example/jp/user/shop" +
            std::to_string(i % 31) + "\">shop" + std::to_string(i % 31) +
            "</A></small></td>\n<td align=right>1月 5日</td>\n"
            "<td><a href=\"http://edit.auctions.example/jp/config/leavefeedback?t=seller" +
            std::to_string(i % 31) + "&nr=1&aID=" + id + "\">評価する</a></td>\n</tr>\n";
  }
  return ListPageUtf8(body);
}

std::string SearchPageUtf8(int rows) {
  std::string body;
  for (int i = 0; i < rows; ++i)
    body += std::string("<tr>\n<td>") + (i % 3 == 0 ? "(new) " : "") +
            "<a href=\"http://page.auctions.example/jp/auction/s" + std::to_string(200000000 + i) +
            "\">" + kTitles[i % 5] + "</a></td>\n<td><b>" + std::to_string(100 + i % 900) +
            " 円</b></td>\n<td>" + std::to_string(i % 40) +
            "&nbsp;件<br>\n\"入札\"</td>\n<td align=right>&nbsp;" + std::to_string(1 + i % 23) +
            "時間</td>\n</tr>\n";
  return ListPageUtf8(body);
}

// Rows that hold only closing marks of the cells the reader cuts at.
std::string StrayClosingRowsUtf8(int rows) {
  std::string body;
  for (int i = 0; i < rows; ++i)
    body +=
        "<tr>\n<td>出品取消 1,000 円</b> 入札者</small> 詳細/a> 続き\"></td>\n"
        "<td align=right>3日</td>\n</tr>\n";
  return ListPageUtf8(body);
}

std::string ShortRowsUtf8(int rows) {
  std::string body;
  for (int i = 0; i < rows; ++i) body += "<tr><td>-</td></tr>\n";
  return ListPageUtf8(body);
}

// One row whose title runs for `words` words on one line.
std::string LongRowUtf8(int words) {
  std::string title;
  for (int i = 0; i < words; ++i) title += std::string(kTitles[i % 5]) + " ";
  return ListPageUtf8(
      "<tr>\n<td><a href=\"http://page.auctions.example/jp/auction/e100000001\">" + title +
      "</a></td>\n<td align=right><b>1,000 円</b></td>\n<td align=right>&nbsp;3日</td>\n</tr>\n");
}

// An item page: `before` between the heading and the table, `extraRows`
// highlighted rows ahead of the twelve the reader takes, `paragraphs` of
// description after it; without auto-extension the page never says
// "自動延長", and the reader looks for it to the end.
std::string ShapedItemPageUtf8(const std::string& before, int extraRows, int paragraphs,
                               bool autoExtend = true) {
  std::string page = std::string(kPageHead) +
                     "<table><tr><td><b>商品の情報</b></td></tr></table>\n" + before +
                     "<TABLE border=0 cellpadding=2>\n";
  for (int i = 0; i < extraRows; ++i)
    page += "<TR><TD>注目</TD><TD bgcolor=#ffcc00>送料無料 即日発送 " + std::to_string(i) +
            "</TD></TR>\n";
  const char* const cells[][2] = {{"希望落札価格", "10,000 円"},
                                  {"現在の価格", "<b>1,200 円</b>"},
                                  {"残り時間", "3日"},
                                  {"最高額入札者", "bidder_1 (評価 12)"},
                                  {"数量", "1"},
                                  {"開始時の価格", "100 円"},
                                  {"入札件数", "5"},
                                  {"入札単位", "100 円"},
                                  {"開始日時", "12月&nbsp;20日&nbsp;10時&nbsp;0分"},
                                  {"終了日時", "12月&nbsp;31日&nbsp;23時&nbsp;59分"},
                                  {"オークションID", "e12345678"},
                                  {"出品地域", "東京都"}};
  for (const auto& c : cells)
    page += std::string("<TR><TD>") + c[0] + "</TD><TD>" + c[1] + "</TD></TR>\n";
  return page + "</TABLE>\n" + (autoExtend ? "<p>この商品は自動延長されます。</p>\n" : "") +
         Description(paragraphs) + kPageTail;
}

std::string Repeated(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

const char* const kBidForm =
    "<form method=get action=\"http://bid.auctions.example/jp/config/placebid\">\n"
    "<input type=hidden NAME=a VALUE=\"x1y2\">\n<input type=submit value=\"入札する\">\n</form>\n";
const char* const kMobileForm =
    "<form action=\"/web/easy/ok\" method=get>\n<input type=text name=\"mobmail\" "
    "value=\"me@mobile.example\" size=30>\n"
    "<input type=hidden name=\"passwd\" value=\"c0nf1rm\" size=10>\n</form>\n";

// A feedback page of `count` entries, each `entry`, then the last rating.
std::string FeedbackPageUtf8(const std::string& entry, int count, const std::string& last) {
  return std::string(kPageHead) + "<table>\n" + Repeated(entry, count) + last + "</table>\n" +
         kPageTail;
}

// The category file: its skipped first line, then `count` categories under
// headings of ten.
std::string CategoryFile(int count) {
  std::string file = "cate.log\r\n";
  const std::string caption = bw::Sj("本、雑誌");
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0 && i > 0) file += "</DL>\r\n";
    file += caption + std::to_string(i) + ";" + std::to_string(2084000000 + i) + "\r\n";
    if (i % 10 == 0) file += "<DL>\r\n";
  }
  return file + "</DL>\r\n";
}

std::string DeepCategoryFile(int count) {
  std::string file = "cate.log\r\n";
  for (int i = 0; i < count; ++i)
    file += bw::Sj("趣味") + std::to_string(i) + ";" + std::to_string(i) + "\r\n<DL>\r\n";
  return file;
}

// Levels past the depth limit, opened and closed again.
std::string PastDepthCategoryFile(int count) {
  return "cate.log\r\n" + Repeated("<DL>\r\n", count) + "A;1\r\n" + Repeated("</DL>\r\n", count) +
         "B;2\r\n";
}

std::size_t Count(const bw::TCategory& node) {
  std::size_t n = node.Children.size();
  for (const bw::TCategory& c : node.Children) n += Count(c);
  return n;
}

std::string ListFileBytes(const std::vector<bw::ListRow>& rows) {
  std::string bytes;
  for (const bw::ListRow& r : rows) bw::AppendListLine(bytes, r);
  return bytes;
}

// Rows whose title, quotes and all, passes the field limit four times.
std::vector<bw::ListRow> LongTitleRows(int count) {
  std::vector<bw::ListRow> rows = bw::MakeBenchRows(count);
  for (bw::ListRow& r : rows) {
    std::string title;
    while (title.size() < 4 * bw::kMaxListFieldBytes)
      title += r.Title + " \"" + bw::Sj("美品") + "\" ";
    r.Title = title;
  }
  return rows;
}

// Valid short rows between lines of a single field, which are dropped.
std::string ShortLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += i % 2 ? "x\r\n" : "\"a\",b1,c,d,e,-\r\n";
  return bytes;
}

QTemporaryDir& BenchFolder() {
  static QTemporaryDir folder;
  return folder;
}

// Writes `bytes` to a file of the bench folder and returns its path.
std::string BenchFile(const std::string& name, const std::string& bytes) {
  const QString path = BenchFolder().filePath(QString::fromStdString(name));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0)
    throw std::runtime_error("cannot write " + name);
  return path.toStdString();
}

// One reader on one shape of input. `make(count)` builds the input of
// `count` units (rows, marks, lines), or the path of a file that holds it;
// `read` reads it as the program does and returns what it found, which must
// be `expect(count)` (a figure of a reader that lost its rows shows nothing).
struct TScalingCase {
  std::string reader, shape;
  int units;  // at N
  std::function<std::string(int)> make;
  std::function<std::size_t(const std::string&)> read;
  std::function<std::size_t(int)> expect;
  bool file = false;
};

struct TScalingFigure {
  std::string reader, shape;
  int units;
  double kB, msN, ms10N, ratio;
};

std::vector<TScalingFigure>& ScalingFigures() {
  static std::vector<TScalingFigure> figures;
  return figures;
}

std::size_t InputBytes(const TScalingCase& c, const std::string& input) {
  return c.file ? static_cast<std::size_t>(QFileInfo(QString::fromStdString(input)).size())
                : input.size();
}

// N and 10 N read in turns, so both see the same machine. Each size keeps
// its fastest run: other work on a shared machine only ever adds time, and
// adds more of it to the longer run.
void RunScaling(benchmark::State& state, const TScalingCase& c) {
  const std::string small = c.make(c.units), large = c.make(10 * c.units);
  bool ok = true;
  const auto timed = [&](const std::string& input, int units) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t found = c.read(input);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ok = ok && found == c.expect(units);
    return ms;
  };
  double smallMs = 1e300, largeMs = 1e300;
  for (auto _ : state) {
    const double s = timed(small, c.units);
    const double l = timed(large, 10 * c.units);
    smallMs = std::min(smallMs, s);
    largeMs = std::min(largeMs, l);
    state.SetIterationTime((s + l) / 1000.0);
  }
  if (!ok) {
    state.SkipWithError("the reader did not find what the input holds");
    return;
  }
  const TScalingFigure f{c.reader,         c.shape,
                         c.units,          static_cast<double>(InputBytes(c, small)) / 1000.0,
                         smallMs,          largeMs,
                         largeMs / smallMs};
  state.counters["N"] = f.units;
  state.counters["kB_at_N"] = f.kB;
  state.counters["ms_N"] = f.msN;
  state.counters["ms_10N"] = f.ms10N;
  state.counters["ratio_10N_over_N"] = f.ratio;
  ScalingFigures().push_back(f);
}

// N is about 130 kB of input, so that 10 N is about the size of the largest
// real pages (a feedback page of 1.24 MB took 14 s in the rescanning rating
// reader) and both sizes are read from a core's own cache: with N in it and
// 10 N out of it, or both far out of it, a linear reader read 11 to 15.
std::vector<TScalingCase> ScalingCases() {
  using bw::Sj;
  // What a reader finds: the same on every size, or one a unit of input.
  const auto fixed = [](std::size_t found) { return [found](int) { return found; }; };
  const auto units = [](int n) -> std::size_t { return static_cast<std::size_t>(n); };
  // A long description, then what the reader looks for.
  const auto pageEndingIn = [](std::string end) {
    return [end](int n) { return Page(kPageHead + Description(n) + end + kPageTail); };
  };
  const auto status = [](int mode) {
    return [mode](const std::string& page) { return bw::ParseStatusPage(page, mode).rows.size(); };
  };
  const auto item = [](const std::string& page) {
    const bw::ItemPageResult r = bw::ParseItemPage(page);
    return static_cast<std::size_t>(
        std::count_if(r.detail.Rows.begin(), r.detail.Rows.end(),
                      [](const std::string& row) { return !row.empty(); }));
  };
  const auto rating = [](const std::string& expected) {
    return [expected = Sj(expected)](const std::string& page) -> std::size_t {
      return bw::ReadRatingText(page) == expected;
    };
  };
  const auto cateBox = [](const std::string& path) -> std::size_t {
    QLineEdit cate;
    const bw::TCateBox box(QString::fromStdString(path), cate);
    return static_cast<std::size_t>(box.TreeView1->topLevelItem(0)->childCount());
  };
  const std::string lastRating = "<tr><td>評価：「 非常に良い 」 2024年3月</td></tr>\n";
  return {
      {"ConvertEucPage", "many short lines, CR LF", 500,
       [](int n) { return WithCrLf(EucFromUtf8(WatchListUtf8(n))); },
       [](const std::string& raw) -> std::size_t { return !bw::ConvertEucPage(raw).empty(); },
       fixed(1)},
      {"ConvertEucPage", "one long line", 700,
       [](int n) { return EucFromUtf8(Description(n, "")); },
       [](const std::string& raw) -> std::size_t { return !bw::ConvertEucPage(raw).empty(); },
       fixed(1)},
      {"StripTags", "description markup", 700, [](int n) { return Page(Description(n)); },
       [](const std::string& page) -> std::size_t { return !bw::StripTags(page).empty(); },
       fixed(1)},
      {"ReadSavedPage", "list page file, CR LF", 500,
       [](int n) {
         return BenchFile("saved" + std::to_string(n), WithCrLf(EucFromUtf8(WatchListUtf8(n))));
       },
       [](const std::string& path) -> std::size_t {
         return bw::ReadSavedPage(QString::fromStdString(path)).state == bw::TSavedPage::Read;
       },
       fixed(1), true},
      {"ParseStatusPage", "watch list, many rows", 500,
       [](int n) { return Page(WatchListUtf8(n)); }, status(0), units},
      {"ParseStatusPage", "won list, many rows", 350, [](int n) { return Page(WonListUtf8(n)); },
       status(bw::kWonMode), units},
      {"ParseStatusPage", "search, many rows", 650, [](int n) { return Page(SearchPageUtf8(n)); },
       status(bw::kSearchMode), units},
      {"ParseStatusPage", "closing marks without an opening one", 1300,
       [](int n) { return Page(StrayClosingRowsUtf8(n)); }, status(0), units},
      {"ParseStatusPage", "many short rows", 6000, [](int n) { return Page(ShortRowsUtf8(n)); },
       status(0), units},
      {"ParseStatusPage", "one long row", 4000, [](int n) { return Page(LongRowUtf8(n)); },
       status(0), fixed(1)},
      {"ParseItemPage", "long description, no auto-extension", 700,
       [](int n) { return Page(ShapedItemPageUtf8("", 0, n, false)); }, item, fixed(11)},
      {"ParseItemPage", "many highlighted rows", 2000,
       [](int n) { return Page(ShapedItemPageUtf8("", n, 0)); }, item, fixed(11)},
      {"ParseItemPage", "closing marks without an opening one", 12000,
       [](int n) { return Page(ShapedItemPageUtf8(Repeated("</TD></TR>\n", n), 0, 0)); }, item,
       fixed(0)},
      {"ReadBidPreviewToken", "long page before the form", 700, pageEndingIn(kBidForm),
       [](const std::string& page) -> std::size_t {
         return bw::ReadBidPreviewToken(page).value_or("").size();
       },
       fixed(4)},
      {"ReadBidPreviewToken", "closing marks without an opening one", 16000,
       [](int n) { return Page(kPageHead + Repeated("</form>\n", n) + kBidForm + kPageTail); },
       [](const std::string& page) -> std::size_t {
         return bw::ReadBidPreviewToken(page).has_value();
       },
       fixed(0)},
      {"ReadPlaceBidResult", "long page", 700,
       pageEndingIn("<p>現在、あなたが最高値入札者です。</p>\n"),
       [](const std::string& page) -> std::size_t { return bw::ReadPlaceBidResult(page).highest; },
       fixed(1)},
      {"ReadMobileConfirmValue", "long page before the form", 700, pageEndingIn(kMobileForm),
       [](const std::string& page) -> std::size_t {
         return bw::ReadMobileConfirmValue(page).value_or("").size();
       },
       fixed(7)},
      {"ReadRatingText", "many pairs", 2000,
       [lastRating](int n) {
         return Page(FeedbackPageUtf8(
             "<tr><td>評価：「 良い 」 2024年1月 ありがとうございました</td></tr>\n", n,
             lastRating));
       },
       rating("非常に良い"), fixed(1)},
      {"ReadRatingText", "closing marks without an opening one", 2000,
       [lastRating](int n) {
         return Page(
             FeedbackPageUtf8("<tr><td>コメント：またよろしくお願いします 」 2024年1月</td></tr>\n",
                              n, lastRating));
       },
       rating("非常に良い"), fixed(1)},
      {"ReadRatingText", "opening marks without a closing one", 2000,
       [](int n) {
         return Page(FeedbackPageUtf8("<tr><td>評価：「 良い 2024年1月</td></tr>\n", n,
                                      "<tr><td> 」</td></tr>\n"));
       },
       [](const std::string& page) -> std::size_t {
         return bw::ReadRatingText(page).starts_with(bw::Sj("良い"));
       },
       fixed(1)},
      {"ReadCategoryFile", "many categories", 5000, CategoryFile,
       [](const std::string& bytes) { return Count(bw::ReadCategoryFile(bytes)); }, units},
      {"ReadCategoryFile", "many levels deep", 5000, DeepCategoryFile,
       [](const std::string& bytes) { return Count(bw::ReadCategoryFile(bytes)); }, units},
      {"ReadCategoryFile", "many marks past the depth limit", 10000, PastDepthCategoryFile,
       [](const std::string& bytes) { return Count(bw::ReadCategoryFile(bytes)); }, fixed(2)},
      {"TCateBox", "many categories", 2000,
       [](int n) { return BenchFile("cate" + std::to_string(n), CategoryFile(n)); }, cateBox,
       [](int n) -> std::size_t { return static_cast<std::size_t>(n / 10); }, true},
      {"TCateBox", "many levels deep", 2000,
       [](int n) { return BenchFile("deep" + std::to_string(n), DeepCategoryFile(n)); }, cateBox,
       fixed(1), true},
      {"ParseListFile", "many rows", 1500,
       [](int n) { return ListFileBytes(bw::MakeBenchRows(n)); },
       [](const std::string& bytes) { return bw::ParseListFile(bytes).size(); }, units},
      {"ParseListFile", "long lines", 8, [](int n) { return ListFileBytes(LongTitleRows(n)); },
       [](const std::string& bytes) { return bw::ParseListFile(bytes).size(); }, units},
      {"ParseListFile", "many short lines", 14000, ShortLines,
       [](const std::string& bytes) { return bw::ParseListFile(bytes).size(); },
       [](int n) -> std::size_t { return static_cast<std::size_t>(n / 2); }},
  };
}

void PrintScalingTable() {
  if (ScalingFigures().empty()) return;
  std::printf("\n%-24s %-40s %7s %10s %10s %11s %7s\n", "reader", "shape", "N", "kB at N",
              "ms at N", "ms at 10N", "10N/N");
  for (const TScalingFigure& f : ScalingFigures())
    std::printf("%-24s %-40s %7d %10.1f %10.3f %11.3f %7.2f\n", f.reader.c_str(), f.shape.c_str(),
                f.units, f.kB, f.msN, f.ms10N, f.ratio);
}

}  // namespace

int main(int argc, char** argv) {
  for (const TScalingCase& c : ScalingCases()) {
    std::string name = "Scaling/" + c.reader + "/" + c.shape;
    std::replace(name.begin(), name.end(), ' ', '_');
    benchmark::RegisterBenchmark(name.c_str(),
                                 [c](benchmark::State& state) { RunScaling(state, c); })
        ->UseManualTime()
        ->Iterations(51)
        ->Unit(benchmark::kMillisecond);
  }
  return bw::RunBenchmarks(argc, argv, PrintScalingTable);
}
