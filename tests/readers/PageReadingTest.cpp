// The page reader behind the window, offscreen, over a temporary program
// folder whose data folder holds the saved pages.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "Fixtures.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class PageReading : public testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;
  std::unique_ptr<test::TWindowDriver> window;
  qsizetype logSeen = 0;  // how much of the log NewLogLines has given

  void SetUp() override { window = std::make_unique<test::TWindowDriver>(outside, folder.path()); }

  TPageReader& Reader() { return window->Engine().PageReader(); }
  bool Read(const char* file, int mode, bool append, std::string& link) {
    return Reader().ReadStatusPage(QString::fromLatin1(file), mode, append, link);
  }
  QString DataPath(const QString& name) { return window->DataPath(name); }
  void SaveFixture(const char* fixture, const QString& name) {
    QFile::remove(DataPath(name));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::FixturePath(fixture)), DataPath(name)));
  }
  // The log lines written since the last call.
  QStringList NewLogLines() {
    const QString all = window->LogText();
    QString text = all.mid(logSeen);
    logSeen = all.size();
    if (text.startsWith(QLatin1Char('\n'))) text.remove(0, 1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }
  static ListRow Row(const std::string& id, const char* endTime = "-") {
    return ListRow{Sj("品物"), {id, Sj("100 円"), "someone", Sj("1日"), endTime}, 0};
  }
};

TEST_F(PageReading, FailuresLeaveTheListAloneAndSayWhatWentWrong) {
  TListModel& list = window->List(0);
  list.AppendRow(Row("keep1"));
  const QString caption = window->Title();
  NewLogLines();
  std::string link = "stale";

  // Missing file: nothing but the first line.
  EXPECT_FALSE(Read("watchlist.html", 0, false, link));
  EXPECT_EQ(NewLogLines(), QStringList{U("受信データを解析中")});
  EXPECT_EQ(link, "");

  // A folder where the page should be: it cannot be read.
  ASSERT_TRUE(QDir().mkpath(DataPath(QStringLiteral("watchlist.html"))));
  EXPECT_FALSE(Read("watchlist.html", 0, false, link));
  EXPECT_EQ(NewLogLines(), (QStringList{U("受信データを解析中"), U("ファイルに異常があります")}));
  QDir(DataPath(QStringLiteral("watchlist.html"))).removeRecursively();

  // A login page in place of the list.
  SaveFixture("status_login_page.html", QStringLiteral("watchlist.html"));
  EXPECT_FALSE(Read("watchlist.html", 0, false, link));
  EXPECT_EQ(NewLogLines(), (QStringList{U("受信データを解析中"), U("ファイルに異常があります")}));

  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.Row(0).SubItems[0], "keep1");
  EXPECT_EQ(window->Title(), caption);
}

TEST_F(PageReading, AListPageReplacesTheListOrExtendsItWhenAppending) {
  TListModel& list = window->List(0);
  list.AppendRow(Row("old1"));
  NewLogLines();
  std::string link;

  SaveFixture("status_watch.html", QStringLiteral("watchlist.html"));
  EXPECT_TRUE(Read("watchlist.html", 0, false, link));
  EXPECT_EQ(NewLogLines(), (QStringList{U("受信データを解析中"), U("解析が終了しました")}));
  EXPECT_EQ(link, "http://user.auctions.example/jp/show/mystatus?select=watchlist&apg=2");
  EXPECT_EQ(window->Session().LoginID, "user01");
  EXPECT_EQ(window->Title(), U("Bidwarden(user01)"));
  ASSERT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.Row(0).SubItems[0], "e12345678");
  EXPECT_NE(list.Row(0).Key, 0u);  // rows get their keys from the list

  // The next page of the chain adds to the list; the reader keeps no
  // appending of its own: the read after it replaces again.
  EXPECT_TRUE(Read("watchlist.html", 0, true, link));
  EXPECT_EQ(list.RowCount(), 8);
  EXPECT_TRUE(Read("watchlist.html", 0, false, link));
  EXPECT_EQ(list.RowCount(), 4);
}

TEST_F(PageReading, AnEmptyListPageClearsTheListEvenWhenAppending) {
  TListModel& list = window->List(3);
  list.AppendRow(Row("old1"));
  window->Session().LoginID = "before";
  window->Window().setWindowTitle(U("Bidwarden(before)"));
  NewLogLines();
  std::string link;

  // A header with a single blank names nobody: the caption stays.
  SaveFixture("status_header_one_blank.html", QStringLiteral("won.html"));
  EXPECT_TRUE(Read("won.html", 3, true, link));
  EXPECT_EQ(NewLogLines(), (QStringList{U("受信データを解析中"), U("項目がありません")}));
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(window->Session().LoginID, "before");
  EXPECT_EQ(window->Title(), U("Bidwarden(before)"));
}

TEST_F(PageReading, FillEndTimesReadsOnlyPlainIdsThatHaveAnEndTime) {
  SaveFixture("item_full.html", QStringLiteral("e12345678.html"));
  SaveFixture("item_no_end_time.html", QStringLiteral("a77777777.html"));
  // A page outside the data folder that a crafted ID would reach.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(test::FixturePath("item_full.html")),
                          folder.path() + QStringLiteral("/evil.html")));
  TListModel& list = window->List(1);
  list.AppendRow(Row("e12345678"));
  list.AppendRow(Row("a77777777", "05/01 10:00:00"));
  list.AppendRow(Row("z00000000", "05/02 10:00:00"));
  list.AppendRow(Row("../evil", "05/03 10:00:00"));
  list.AppendRow(Row(""));

  Reader().FillEndTimes(1, 0);
  EXPECT_EQ(list.Row(0).SubItems[4], "12/31 23:59:00");
  EXPECT_EQ(list.Row(1).SubItems[4], "05/01 10:00:00");  // page without an end time
  EXPECT_EQ(list.Row(2).SubItems[4], "05/02 10:00:00");  // no saved page
  EXPECT_EQ(list.Row(3).SubItems[4], "05/03 10:00:00");  // not a file name
  EXPECT_EQ(list.Row(4).SubItems[4], "-");
}

TEST_F(PageReading, ParseItemPageResetsTheRecordFirst) {
  SaveFixture("item_full.html", QStringLiteral("e12345678.html"));
  ASSERT_TRUE(Reader().ParseItemPage(DataPath(QStringLiteral("e12345678.html"))));
  EXPECT_EQ(Reader().ItemDetailRecord().Rows[TItemDetail::kPrice], Sj("1,200 円"));
  EXPECT_FALSE(Reader().ItemDetailRecord().AutoExtend);

  EXPECT_FALSE(Reader().ParseItemPage(DataPath(QStringLiteral("missing.html"))));
  for (const std::string& row : Reader().ItemDetailRecord().Rows) EXPECT_EQ(row, "");
  EXPECT_TRUE(Reader().ItemDetailRecord().AutoExtend);
}

}  // namespace
}  // namespace bw
