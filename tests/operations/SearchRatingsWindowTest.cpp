// Search and ratings in the real window: transfers are real, against the
// in-process stand-in of the service; dialogs are answered by the fake
// outside world.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Sim.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/SimWindow.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

class SearchRatingsWindow : public test::TSimWindowTest {
protected:
  void SetUp() override {
    TSimWindowTest::SetUp();
    service.Model().With([](sim::WorldData& w) { w.searchPageSize = 5; });
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
  }

  sim::Auction Auction(const std::string& id, const std::string& title, std::chrono::minutes left) {
    sim::Auction a;
    a.id = id;
    a.title = title;
    a.seller = "bob";
    a.price = a.startPrice = 1000;
    a.start = service.Clock().Now() - 24h;
    a.end = service.Clock().Now() + left;
    return a;
  }
  // `count` auctions titled "guitar <n>", ending one minute apart (the
  // service lists them by end time); every third one new.
  void PutGuitars(int count, int category = 0) {
    for (int i = 0; i < count; ++i) {
      sim::Auction a = Auction("g" + std::to_string(100 + i), "guitar " + std::to_string(i),
                               std::chrono::minutes(60 + i));
      a.isNew = i % 3 == 0;
      a.category = category;
      service.PutAuction(a);
    }
  }
  // An ended auction alice won from `seller`, with the rating the seller left.
  void PutWon(const std::string& id, const std::string& seller, const std::string& feedback) {
    sim::Auction a = Auction(id, "won " + id, -10min);
    a.seller = seller;
    a.bidder = "alice";
    a.bids = 1;
    a.feedback = feedback;
    service.PutAuction(a);
    List(ListIndex::Won).AppendRow(ListRow{"won " + id, {id, "1,000", seller, "-", "-"}, 0});
  }

  bool Busy() const { return window->Find<QToolButton>("btnStop").isEnabled(); }
  bool Settle() {
    return QTest::qWaitFor([&] { return !window->Engine().Transfers().AnyTransferRunning(); },
                           15000);
  }
  TListModel& List(int index) { return window->List(index); }
  QProgressBar& Progress() { return window->Find<QProgressBar>("ProgressBar1"); }
  TSearch& Searching() { return window->Engine().Search(); }
  TRatings& Ratings() { return window->Engine().Ratings(); }
  std::vector<std::string> Sub(int list, std::size_t sub) {
    std::vector<std::string> v;
    for (const ListRow& r : List(list).Rows()) v.push_back(r.SubItems.at(sub));
    return v;
  }
  // Requests since `from` as "path?query" (the search) or "host path?query".
  std::vector<std::string> Since(std::size_t from, bool withHost = false) {
    std::vector<std::string> seen;
    const auto all = service.Requests();
    for (std::size_t i = from; i < all.size(); ++i)
      seen.push_back((withHost ? all[i].host + " " : std::string()) + all[i].path +
                     (all[i].query.empty() ? "" : "?" + all[i].query));
    return seen;
  }
  void Search(const char* words, const char* category = "") {
    window->ShowTab(ListIndex::Search);
    window->SetText("Find", QString::fromUtf8(words));
    window->SetText("Cate", QString::fromUtf8(category));
    // Enter in the title box, as the user starts it.
    QTest::keyClick(&window->Find<QLineEdit>("Find"), Qt::Key_Return);
  }
  void PressStop() {
    fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
    EXPECT_TRUE(window->Click("btnStop"));
    fake.answer = {};
  }
  std::string Panel(int i) const { return SjBytes(window->Panel(i)); }
};

using V = std::vector<std::string>;

std::vector<std::string> GuitarIds(int first, int count) {
  V ids;
  for (int i = first; i < first + count; ++i) ids.push_back("g" + std::to_string(100 + i));
  return ids;
}

TEST_F(SearchRatingsWindow, SearchReadsEveryResultPageInOrder) {
  PutGuitars(13);
  service.PutAuction(Auction("x1", "piano", 30min));
  List(ListIndex::Search).AppendRow(ListRow{"old", {"old1", "1", "0", "-", "-"}, 0});
  const std::size_t before = service.Requests().size();
  Search("guitar", "0");
  EXPECT_TRUE(Busy());
  // Pages read of those known, as each next page goes out.
  std::vector<QString> progress;
  QObject::connect(&Progress(), &QProgressBar::valueChanged, &window->Window(),
                   [&] { progress.push_back(Progress().text()); });
  EXPECT_EQ(Panel(1), "guitar" + Sj("を検索中"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(
      Since(before),
      (V{"/search/auc?p=guitar&&auccat=0&&alocale=0jp&&acc=jp",
         "/search?sb=desc&&desc=guitar&&acc=jp&&auccat=0&&apg=2&&f=0x12&&o1=a&&alocale=0jp",
         "/search?sb=desc&&desc=guitar&&acc=jp&&auccat=0&&apg=3&&f=0x12&&o1=a&&alocale=0jp"}));
  EXPECT_EQ(Sub(ListIndex::Search, 0),
            GuitarIds(0, 13));  // the old row replaced, all three pages in order
  V marks;
  for (int i = 0; i < 13; ++i) marks.push_back(i % 3 == 0 ? "(new)" : "-");
  EXPECT_EQ(Sub(ListIndex::Search, 4), marks);
  EXPECT_EQ(Searching().State().FindPage, 3);
  EXPECT_EQ(progress, (std::vector<QString>{QStringLiteral("1 / 2"), QStringLiteral("2 / 3")}));
  EXPECT_TRUE(Progress().isHidden());
  EXPECT_FALSE(Busy());
  // The later pages log no "を検索中" of their own.
  EXPECT_EQ(window->LogText().count(QString::fromUtf8("guitarを検索中")), 1);

  // One page: one request, only its rows.
  const std::size_t second = service.Requests().size();
  Search("piano");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(second), V{"/search/auc?p=piano&&auccat=&&alocale=0jp&&acc=jp"});
  EXPECT_EQ(Sub(ListIndex::Search, 0), V{"x1"});
}

TEST_F(SearchRatingsWindow, LaterPagesTakeTheWordsAndCategoryAsTheyAreThen) {
  PutGuitars(7, 2084019931);
  service.Model().With([](sim::WorldData& w) {
    w.categoryParents = {{2084019931, 2084019930}, {2084019930, 0}};
  });
  service.SetFault("/search/auc", sim::Fault{sim::Fault::Kind::Stall, 503, "", 300ms, 0, 1});
  const std::size_t before = service.Requests().size();
  Search("guitar", "2084019930");  // the parent category finds its children's auctions
  window->SetText("Find", QStringLiteral("guitar 6"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(before).back(),
            "/search?sb=desc&&desc=guitar%206&&acc=jp&&auccat=2084019930&&apg=2&&f=0x12&&o1=a&&"
            "alocale=0jp");
  EXPECT_EQ(Sub(ListIndex::Search, 0), (V{"g100", "g101", "g102", "g103", "g104", "g106"}));
}

TEST_F(SearchRatingsWindow, AFailedOrStoppedPageEndsTheSearchWithTheRowsRead) {
  PutGuitars(13);
  // The second page fails: its stale file is gone, so the first page is not
  // read again as the second, and nothing follows.
  service.SetFault("/search", sim::Fault{sim::Fault::Kind::Status, 503, "", 0ms, 0, 1});
  std::size_t before = service.Requests().size();
  Search("guitar");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(before).size(), 2u);  // the first page and the refused second, no third
  EXPECT_EQ(Sub(ListIndex::Search, 0), GuitarIds(0, 5));
  EXPECT_FALSE(Busy());

  // Stop while the second page is on its way: it is read, no third follows.
  service.ClearFaults();
  service.SetFault("/search", sim::Fault{sim::Fault::Kind::SlowBody, 503, "", 100ms, 400, 1});
  before = service.Requests().size();
  Search("guitar");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Since(before).size() == 2; }, 5000));
  PressStop();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(before).size(), 2u);
  EXPECT_GE(List(ListIndex::Search).RowCount(), 5);  // the first page, and what came of the second
  EXPECT_EQ(Sub(ListIndex::Search, 0).front(), "g100");
  EXPECT_FALSE(Busy());
}

TEST_F(SearchRatingsWindow, AnOverlongSearchIsRefusedWithALogLine) {
  const std::size_t before = service.Requests().size();
  Search(std::string(300, 'w').c_str());
  EXPECT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() > before; }, 300) == false);
  EXPECT_NE(window->LogText().indexOf(QString::fromUtf8("検索条件が長すぎます")), -1);
  EXPECT_FALSE(Busy());
}

TEST_F(SearchRatingsWindow, CategoryPickerPutsTheChosenNumberInTheBox) {
  // The program folder's cate.log is the one the picker reads.
  ASSERT_TRUE(
      WriteBytes(folder.path() + QStringLiteral("/cate.log"),
                 "header\r\n" + Sj("楽器") + ";1\r\n<DL>\r\nB;2\r\nC;3\r\n</DL>\r\nD;4\r\n"));
  window->ShowTab(ListIndex::Search);
  QStringList captions;
  fake.answer = [&](QDialog& d) {
    auto* tree = d.findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    if (!tree) return int(QDialog::Rejected);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      captions << QString(2 * ((*it)->parent() ? ((*it)->parent()->parent() ? 2 : 1) : 0),
                          QLatin1Char(' ')) +
                      (*it)->text(0);
    if (root && root->childCount() > 0 && root->child(0)->childCount() > 1) {
      QTreeWidgetItem* c = root->child(0)->child(1);
      tree->scrollToItem(c);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(c).center());
    }
    return int(QDialog::Accepted);
  };
  auto& cateNo = window->Find<QPushButton>("CateNo");
  QTest::mouseClick(&cateNo, Qt::LeftButton);
  EXPECT_EQ(fake.dialogTexts.back(), QString::fromUtf8("カテゴリ選択"));
  EXPECT_EQ(captions,
            (QStringList{QString::fromUtf8("オークション"), QString::fromUtf8("  楽器"),
                         QStringLiteral("    B"), QStringLiteral("    C"), QStringLiteral("  D")}));
  EXPECT_EQ(window->Text("Cate"), QStringLiteral("3"));
  EXPECT_FALSE(cateNo.isDefault());

  // No file: the root alone; closing without a click leaves the box as it was.
  ASSERT_TRUE(QFile::remove(folder.path() + QStringLiteral("/cate.log")));
  captions.clear();
  EXPECT_TRUE(window->Click("CateNo"));
  EXPECT_EQ(captions, QStringList{QString::fromUtf8("オークション")});
  EXPECT_EQ(window->Text("Cate"), QStringLiteral("3"));

  // A FIFO in its place (nobody writes it) gives the root alone, at once.
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path() + QStringLiteral("/cate.log")).constData(),
                     0600),
            0);
  captions.clear();
  EXPECT_TRUE(window->Click("CateNo"));
  EXPECT_EQ(captions, QStringList{QString::fromUtf8("オークション")});
}

TEST_F(SearchRatingsWindow, OneRowsRatingIsFetchedEvenWhenItsPageIsSaved) {
  PutWon("c123", "seller_c", "良い");
  window->Settings().CacheUse = true;
  ASSERT_TRUE(WriteBytes(window->DataPath(QStringLiteral("vc123.html")),
                         "<html>" + std::string("\xa1\xd6 old \xa1\xd7") + "</html>"));
  window->SelectRow(ListIndex::Won, 0);
  const std::size_t before = service.Requests().size();
  Ratings().ValueGetClick();
  EXPECT_FALSE(window->Action("ValueGet").isEnabled());
  EXPECT_TRUE(Busy());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(before, true), V{HostName(THostRole::Edit, 3) +
                                   " /jp/config/leavefeedback?t=seller_c&&aID=c123&&nr=1"});
  EXPECT_EQ(List(ListIndex::Won).Row(0).SubItems[3], Sj("良い"));
  EXPECT_TRUE(window->Action("ValueGet").isEnabled());
  EXPECT_FALSE(Busy());

  // The feedback form opens in the browser at the same address.
  Ratings().GoValueClick();
  ASSERT_EQ(fake.shellCalls.size(), 1u);
  EXPECT_EQ(fake.shellCalls[0].target, QStr(HostUrl(THostRole::Edit, 3) +
                                            "/jp/config/leavefeedback?t=seller_c&&aID=c123&&nr=1"));
}

TEST_F(SearchRatingsWindow, BatchKeepsSavedPagesAndFindsItsRowsAfterASort) {
  PutWon("a1", "s1", "良い");
  PutWon("a2", "s2", "悪い");
  PutWon("a3", "s3", "");
  window->Settings().CacheUse = true;
  // a2's page is already saved (an older rating).
  ASSERT_TRUE(WriteBytes(window->DataPath(QStringLiteral("va2.html")),
                         std::string("\xa1\xd6 kept \xa1\xd7")));
  service.SetFault("/jp/config/leavefeedback",
                   sim::Fault{sim::Fault::Kind::Stall, 503, "", 200ms, 0, 1});
  window->ShowTab(ListIndex::Won);
  const std::size_t before = service.Requests().size();
  Ratings().LumpValueClick();
  EXPECT_FALSE(window->Action("LumpValue").isEnabled());
  EXPECT_EQ(Progress().text(), QStringLiteral("0 / 3"));
  // Sorted while the first page is on its way: a1 now stands last.
  window->ClickHeading(ListIndex::Won, 1);
  window->ClickHeading(ListIndex::Won, 1);
  ASSERT_EQ(Sub(ListIndex::Won, 0), (V{"a3", "a2", "a1"}));
  ASSERT_TRUE(Settle());
  const V got = Since(before);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("aID=a1"), std::string::npos);
  EXPECT_NE(got[1].find("aID=a3"), std::string::npos);
  EXPECT_EQ(Sub(ListIndex::Won, 3), (V{Sj("なし"), "kept", Sj("良い")}));
  EXPECT_EQ(Ratings().State().RatingBatchList, -1);
  EXPECT_TRUE(window->Action("LumpValue").isEnabled());
  EXPECT_FALSE(Busy());
  EXPECT_TRUE(Progress().isHidden());

  // An empty list: nothing fetched, the command back at once.
  List(ListIndex::Won).Clear();
  const std::size_t empty = service.Requests().size();
  Ratings().LumpValueClick();
  EXPECT_EQ(service.Requests().size(), empty);
  EXPECT_TRUE(window->Action("LumpValue").isEnabled());
  EXPECT_FALSE(Busy());
}

TEST_F(SearchRatingsWindow, StopEndsTheBatchWithTheRowInFlight) {
  PutWon("a1", "s1", "良い");
  PutWon("a2", "s2", "悪い");
  PutWon("a3", "s3", "良い");
  service.SetFault("/jp/config/leavefeedback",
                   sim::Fault{sim::Fault::Kind::SlowBody, 503, "", 50ms, 200, 1});
  window->ShowTab(ListIndex::Won);
  const std::size_t before = service.Requests().size();
  Ratings().LumpValueClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() > before; }, 5000));
  PressStop();
  ASSERT_TRUE(Settle());
  QTest::qWait(100);
  EXPECT_EQ(Since(before).size(), 1u);
  EXPECT_EQ(Ratings().State().RatingBatchList, -1);
  EXPECT_EQ(Ratings().State().RatingBatchIndex, -1);
  EXPECT_EQ(List(ListIndex::Won).Row(1).SubItems[3], "-");
  EXPECT_FALSE(Busy());
}

}  // namespace
}  // namespace bw
