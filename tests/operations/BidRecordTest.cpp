// The record of every bid without Qt: an attempt's times from its second,
// what became of it, its line in the record file and in the log, the last
// attempts read back, and the file that only grows and rotates.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/bidding/BidRecordRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/store/BackgroundWriter.h"
#include "ground/FileBytes.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// The result of the parse is dereferenced unchecked, so callers may only pass text that
// ReadClockSeconds accepts. The clock text carries no year, which is why the year comes in
// separately and the new-year case below has to name 2027.
std::int64_t Civil(const char* clockText, int year = 2026) {
  return *ReadClockSeconds(clockText, year);
}

// A time in the record is the whole seconds between the reservation's second and the firing one,
// plus the part of a second already gone at the fire, plus the steady time since. Fired one second
// late and 40 ms in, with the preview 3.5 ms later, this gives 1000 + 40 + 3.5 = 1043.5, kept as
// 1043.
TEST(BidAttempt, TimesCountFromTheReservationsOwnSecond) {
  // A steady clock that reads 5 s when the bid is fired, with the program's
  // clock `intoSecond` past the second it reads then.
  struct Case {
    const char* second;  // the reservation's, or "" for a bid made now
    const char* firedAt;
    int fireYear;
    std::int64_t intoSecondUs;
    // The expected time is the reservation's own second, also when the fire came later; only a bid
    // made now takes the second it was fired in.
    const char* when;
    std::int64_t previewOutMs;  // the preview handed over 3.5 ms after the fire
  } cases[] = {
      {"07/20 23:15:00", "07/20 23:15:00", 2026, 120'000, "2026/07/20 23:15:00", 123},
      // Fired in a late tick: the record shows how late.
      {"07/20 23:15:00", "07/20 23:15:01", 2026, 40'000, "2026/07/20 23:15:00", 1043},
      // The second of the year before, fired at the new year's first.
      {"12/31 23:59:59", "01/01 00:00:00", 2027, 10'000, "2026/12/31 23:59:59", 1013},
      // Made now: its own second.
      {"", "07/20 09:00:07", 2026, 345'000, "2026/07/20 09:00:07", 348},
  };
  for (const auto& c : cases) {
    // The base is a whole number of seconds in microseconds, so the part of a second that is left
    // is exactly `intoSecondUs`. The calendar second itself goes in through Civil below.
    const std::int64_t wallUs = 1'700'000'000'000'000 + c.intoSecondUs;
    const TBidStart start{c.second, wallUs, 5'000'000};
    TBidAttempt a = BeginBidAttempt("b101", "1500", start, Civil(c.firedAt, c.fireYear));
    // The steady clock stood at 5'000'000 µs at the fire, so this moment lies 3'500 µs after it.
    NoteBidMoment(a, kPreviewOut, 5'003'500);
    EXPECT_EQ(a.When, c.when) << c.firedAt;
    EXPECT_EQ(a.Second, *c.second ? c.second : "now");
    EXPECT_EQ(a.Ms[kPreviewOut], c.previewOutMs) << c.firedAt;
    // A moment that was not noted stays without a value, which keeps it apart from a real 0 ms.
    EXPECT_FALSE(a.Ms[kPlaceBidBack]);
  }
}

// With a page, its text decides; without one, the transfer's outcome gives the reason. No page
// after a default outcome still counts as a failure, with a sentence of its own.
TEST(BidAttempt, JudgedByThePageOrElseByTheTransfer) {
  using K = TTransferOutcome::TKind;
  const std::string won = Sj("<p>現在、あなたが最高値で入札しています。</p>");
  const std::string low = Sj("<td>申し訳ありません。入札額が低すぎます。</td>");
  // This page says the bid was accepted but not that the bidder is now the highest, and that is
  // judged as failed.
  const std::string outbid = Sj("<p>入札を受け付けました。</p>");
  struct Case {
    // A pointer, so that nullptr can stand for no page at all, which is different from a page with
    // unknown text.
    const std::string* page;
    TTransferOutcome outcome;
    TBidResult result;
    const char* reason;
  } cases[] = {
      {&won, {}, TBidResult::Won, ""},
      {&low, {}, TBidResult::Failed, "申し訳ありません。入札額が低すぎます。"},
      {&outbid, {}, TBidResult::Failed, "最高額入札者になっていません"},
      {nullptr, {K::Failed, 0, "timed out"}, TBidResult::Failed, "通信エラー: timed out"},
      {nullptr, {K::StatusError, 503, "HTTP 503"}, TBidResult::Failed, "通信エラー: HTTP 503"},
      {nullptr, {K::Stopped, 0, ""}, TBidResult::Stopped, "中止しました"},
      {nullptr, {}, TBidResult::Failed, "入札結果のページを読めません"},
  };
  for (const auto& c : cases) {
    TBidAttempt a;
    JudgePlaceBid(a, c.outcome, c.page);
    EXPECT_EQ(a.Result, c.result) << c.reason;
    EXPECT_EQ(a.Reason, Sj(c.reason));
  }
  // A preview that came back whole without the way on gives its own sentence.
  TBidAttempt a;
  const std::string refused = Sj("<p>申し訳ありません。パスワードが違います。</p>");
  JudgeNoPlaceBid(a, {}, PreviewRefusal(&refused));
  EXPECT_EQ(a.Reason, Sj("申し訳ありません。パスワードが違います。"));
  // The same attempt is judged a second time: the stopped transfer replaces the earlier failure.
  // PreviewRefusal has to accept a missing page here.
  JudgeNoPlaceBid(a, {K::Stopped, 0, ""}, PreviewRefusal(nullptr));
  EXPECT_EQ(a.Result, TBidResult::Stopped);
}

TBidAttempt Sample() {
  TBidAttempt a;
  a.When = "2026/07/20 23:15:00";
  a.AuctionId = "b101";
  a.Amount = "1500";
  a.Second = "07/20 23:15:00";
  // In the order of the moments: preview out, preview back, place-bid out, place-bid back. The
  // summary test further down relies on 41 and 95 being the last two.
  a.Ms = {3, 40, 41, 95};
  a.Result = TBidResult::Failed;
  // The comma inside 25,500 makes this reason split into two fields unless the line quotes it.
  a.Reason = Sj("申し訳ありません。入札額が低すぎます。25,500円以上で入札してください。");
  return a;
}

TEST(BidRecordLine, IsAListFileLineThatReadsBack) {
  const TBidAttempt a = Sample();
  EXPECT_EQ(BidRecordLine(a), "\"2026/07/20 23:15:00\",b101,1500,\"07/20 23:15:00\",3,40,41,95," +
                                  Sj("失敗") + ",\"" + a.Reason + "\"\r\n");

  TBidAttempt odd = Sample();
  odd.Second = "now";
  // The last two moments were never reached. They must come back as missing, while the 0 in front
  // must come back as 0.
  odd.Ms = {0, 12, std::nullopt, std::nullopt};
  odd.Result = TBidResult::Stopped;
  odd.Reason = "a \"quoted\", two\r\nlines";
  TBidAttempt won = Sample();
  won.Result = TBidResult::Won;
  won.Reason.clear();
  for (const TBidAttempt& in : {a, odd, won}) {
    const std::string line = BidRecordLine(in);
    // The first line break found has to be the closing one. A break left inside the reason would
    // be found earlier and would split the record into two lines.
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << "one line: " << line;
    const auto back = ReadBidRecordLine(line.substr(0, line.size() - 2));
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(back->When, in.When);
    EXPECT_EQ(back->Second, in.Second);
    EXPECT_EQ(back->Ms, in.Ms);
    EXPECT_EQ(back->Result, in.Result);
    // Quotes and commas survive the round trip, but CR and LF each turn into a space, hence the
    // two spaces between "two" and "lines".
    EXPECT_EQ(back->Reason, in.Reason == odd.Reason ? "a \"quoted\", two  lines" : in.Reason);
  }
}

// The two full-length lines have the right number of fields and fail on one value each: "x" where
// the first time belongs, and "won" where the result word 成功 or 失敗 would be.
TEST(BidRecordLine, WhatIsNoRecordLineIsNotRead) {
  const std::string good = BidRecordLine(Sample());
  for (const std::string& line : {
           BidRecordHeader(),
           good.substr(0, good.find(Sj("失敗"))),  // cut by a crash before its result
           std::string("2026/07/20,b101,1500,now,x,,,," + Sj("成功") + ","),
           std::string("2026/07/20,b101,1500,now,,,,,won,"),
           std::string(""),
       })
    EXPECT_FALSE(ReadBidRecordLine(line)) << line;
}

TEST(BidRecordLine, TheLogSaysWhatBecameOfIt) {
  TBidAttempt a = Sample();
  EXPECT_EQ(BidResultLogLine(a), Sj("入札結果: 失敗 b101 1500円 (07/20 23:15:00) ") + a.Reason);
  a.Second = "now";
  a.Result = TBidResult::Won;
  a.Reason.clear();
  EXPECT_EQ(BidResultLogLine(a), Sj("入札結果: 成功 b101 1500円 (今すぐ入札)"));
  // The summary shows only the place-bid's two times, 41 and 95 from Sample; the preview's 3 and
  // 40 are left out.
  EXPECT_EQ(BidAttemptSummary(a),
            Sj("前回の入札: 2026/07/20 23:15:00 成功 入札送信 +41 ms 応答 +95 ms"));
}

TEST(BidHistory, TheLastAttemptOfAnAuctionAndOfAReservation) {
  TBidAttempt first = Sample();
  TBidAttempt later = Sample();
  later.Result = TBidResult::Won;
  TBidAttempt now = Sample();
  now.Second = "now";
  now.Result = TBidResult::Stopped;
  TBidAttempt other = Sample();
  other.Second = "07/20 23:16:00";

  TBidHistory history;
  // The unreadable line stands between good ones to show that reading skips it and goes on.
  // `first` and `later` share auction and second, so the one further down the file has to win.
  history.AddFile(BidRecordHeader() + BidRecordLine(first) + "garbage line\r\n" +
                  BidRecordLine(later) + BidRecordLine(other));
  history.Add(now);
  ASSERT_TRUE(history.LastOfAuction("b101"));
  EXPECT_EQ(history.LastOfAuction("b101")->Result, TBidResult::Stopped);
  // A bid made now is no reservation's.
  ASSERT_TRUE(history.LastOfReservation("b101", "07/20 23:15:00"));
  EXPECT_EQ(history.LastOfReservation("b101", "07/20 23:15:00")->Result, TBidResult::Won);
  EXPECT_EQ(history.LastOfReservation("b101", "07/20 23:16:00")->Second, "07/20 23:16:00");
  EXPECT_FALSE(history.LastOfReservation("b101", "now"));
  EXPECT_FALSE(history.LastOfAuction("b102"));
}

class RecordFile : public ::testing::Test {
protected:
  std::string folder;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/bw-record-XXXXXX";
    ASSERT_TRUE(::mkdtemp(name));
    folder = name;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Path(const char* name) const { return folder + "/" + name; }
  std::string Bytes(const char* name) const { return ReadFileBytes(Path(name)).Bytes; }
};

// The header counts towards the bound: "H\n" and two lines of 4 bytes make 10, and "three\n" would
// make 16, over 12. The new file starts with its header again, so 8 bytes, and "ab\n" still fits.
TEST_F(RecordFile, GrowsByLinesAndRotatesBeforeItPassesItsBound) {
  const std::string cur = Path("bids.csv"), old = Path("bids.1.csv");
  ASSERT_TRUE(AppendToFile(cur, "one\n", 12, old, "H\n"));
  ASSERT_TRUE(AppendToFile(cur, "two\n", 12, old, "H\n"));
  EXPECT_EQ(Bytes("bids.csv"), "H\none\ntwo\n");  // 10 bytes: the bound is not passed
  struct stat st {};
  ASSERT_EQ(::stat(cur.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next would pass 12: the file moves aside, one old file kept.
  ASSERT_TRUE(AppendToFile(cur, "three\n", 12, old, "H\n"));
  EXPECT_EQ(Bytes("bids.1.csv"), "H\none\ntwo\n");
  EXPECT_EQ(Bytes("bids.csv"), "H\nthree\n");
  ASSERT_TRUE(AppendToFile(cur, "ab\n", 12, old, "H\n"));  // 11 bytes
  // 11 + 5 bytes pass the bound again. The second rotation replaces the old file, so its first two
  // lines are gone.
  ASSERT_TRUE(AppendToFile(cur, "five\n", 12, old, "H\n"));
  EXPECT_EQ(Bytes("bids.1.csv"), "H\nthree\nab\n");
  EXPECT_EQ(Bytes("bids.csv"), "H\nfive\n");
}

TEST_F(RecordFile, WhatIsNoRegularFileIsNotWrittenAndDoesNotHang) {
  const std::string fifo = Path("bids.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, and none comes here, so a
  // plain open would hang the test. The call must fail, and must not move the FIFO aside as if it
  // were a full file.
  EXPECT_FALSE(AppendToFile(fifo, "one\n", 1 << 20, Path("bids.1.csv")));
  EXPECT_FALSE(std::filesystem::exists(Path("bids.1.csv")));
}

// Two whole-file writes to one path may collapse into the last, as only "y" is checked. Appends
// must all land, also when writes to another file are queued between them.
TEST_F(RecordFile, TheWriterNeverMergesAppendsAndKeepsTheirOrder) {
  int failures = 0;
  {
    // `failures` is declared outside the block so that it outlives the writer, and it is read only
    // after the writer has been destroyed.
    TBackgroundWriter writer([&](const std::string&, TWriteResult) { ++failures; });
    for (const char* line : {"a\n", "b\n", "c\n"})
      writer.Append(Path("bids.csv"), line, 1 << 20, Path("bids.1.csv"), "");
    writer.Write(Path("list.csv"), "x");
    writer.Write(Path("list.csv"), "y");
    writer.Append(Path("bids.csv"), "d\n", 1 << 20, Path("bids.1.csv"), "");
    writer.Flush();
  }
  EXPECT_EQ(Bytes("bids.csv"), "a\nb\nc\nd\n");
  EXPECT_EQ(Bytes("list.csv"), "y");
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace bw
