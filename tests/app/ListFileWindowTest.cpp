// The eight lists in the window: columns, list files at start-up and
// shutdown, finding a list by index and by tab.
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/StartUpMessages.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace bw {
namespace {

class ListsWindow : public testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;

  QString Data() const { return folder.path() + QStringLiteral("/DATA"); }
  QString ListPath(int i) const { return Data() + QStringLiteral("/log%1.csv").arg(i); }
  void Write(const QString& path, const std::string& bytes) {
    ASSERT_TRUE(WriteBytes(path, bytes));
  }
  std::string Read(const QString& path) const { return ReadBytes(path, "<none>"); }
  std::unique_ptr<test::TWindowDriver> Start() {
    auto window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->HoldTick();
    return window;
  }
  static QString Caption(QTreeView& view, int column) {
    return view.model()->headerData(column, Qt::Horizontal).toString();
  }
};

TEST_F(ListsWindow, ColumnsAsSetUpAtStart) {
  auto window = Start();
  struct Expect {
    int list;
    std::vector<int> widths;
    std::vector<const char*> captions;
  };
  const Expect expected[] = {
      {0,
       {300, 80, 90, 110, 60, 90},
       {"タイトル", "商品ID", "現在の価格", "入札者", "残り時間", "終了日時"}},
      {1,
       {300, 80, 90, 110, 60, 90},
       {"タイトル", "商品ID", "現在の価格", "入札者", "残り時間", "終了日時"}},
      {3,
       {300, 80, 90, 110, 75, 75},
       {"タイトル", "商品ID", "現在の価格", "出品者", "出品者評価", "終了日時"}},
      {4,
       {300, 80, 90, 110, 75, 75},
       {"タイトル", "商品ID", "現在の価格", "落札者", "落札者評価", "終了日時"}},
      {5,
       {300, 80, 90, 110, 60, 90},
       {"タイトル", "商品ID", "現在の価格", "入札数", "残り時間", ""}},
      {6,
       {300, 80, 90, 80, 90, 80, 40},
       {"タイトル", "商品ID", "終了日時", "入札額", "予約日時", "結果", "数量"}},
      {7,
       {300, 80, 90, 110, 60, 90},
       {"タイトル", "商品ID", "現在の価格", "入札者", "残り時間", "終了日時"}},
  };
  for (const Expect& e : expected) {
    QTreeView& view = window->View(e.list);
    ASSERT_EQ(view.model(), &window->List(e.list));
    ASSERT_EQ(view.model()->columnCount(), static_cast<int>(e.widths.size())) << e.list;
    for (size_t c = 0; c < e.widths.size(); ++c) {
      // The design width, or wider where the window's font needs it (nothing
      // was stored): an ID, a price and a heading are never cut at first start.
      EXPECT_GE(view.header()->sectionSize(static_cast<int>(c)), e.widths[c]) << e.list << "/" << c;
      EXPECT_EQ(Caption(view, static_cast<int>(c)), QString::fromUtf8(e.captions[c]))
          << e.list << "/" << c;
    }
  }
  const auto align = [&](int list, int column) {
    return window->List(list).Columns()[static_cast<size_t>(column)].Align &
           Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(align(0, 3), Qt::AlignLeft);
  EXPECT_EQ(align(5, 3), Qt::AlignRight);  // the number of bids
  EXPECT_EQ(align(6, 5), Qt::AlignLeft);
  EXPECT_EQ(align(3, 4), Qt::AlignRight);
}

TEST_F(ListsWindow, HugeWidthsFromTheFileDoNotOverflow) {
  Write(folder.path() + QStringLiteral("/Bidwarden.ini"),
        "[Window]\nColumns4=2147483647\nColumns5=2147483647\n");
  auto window = Start();
  EXPECT_EQ(window->List(3).Columns()[4].Width, 2147483647);
}

TEST_F(ListsWindow, ListFilesLoadAtStartAndAreWrittenBack) {
  const std::string watch = "\"" + Sj("腕時計, \"\"美品\"\"") + "\",x1," + "\"" + Sj("1,000 円") +
                            "\",bob," + Sj("1日") + ",\r\n" + "\"five fields\",a,b,c,d\r\n" +
                            "\"seven\",x2,1,2,3,4,extra\n";  // lone LF; a hidden seventh field
  const std::string reserved =
      "\"r\",x3,-,1000,\"" + Sj("12/24 21:35:00") + "\"," + Sj("入札待ち") + ",1\r\n";
  Write(ListPath(0), watch);
  Write(ListPath(6), reserved);
  // Signed in already: the waiting reservation asks for nothing at start.
  Write(folder.path() + QStringLiteral("/Bidwarden.ini"), "[Regist]\r\nID=taro\r\nPass=pw\r\n");
  auto window = Start();
  const TListModel& m0 = window->List(0);
  ASSERT_EQ(m0.RowCount(), 2);
  EXPECT_EQ(m0.Row(0).Title, Sj("腕時計, \"美品\""));
  EXPECT_EQ(m0.Row(0).SubItems.back(), "");
  EXPECT_EQ(m0.Row(1).SubItems.size(), 6u);
  ASSERT_EQ(window->List(6).RowCount(), 1);
  EXPECT_EQ(window->List(6).Row(0).SubItems[4], Sj("入札待ち"));

  window->List(2).AppendRow({"new", {"x9", "1", "2", "3", "4"}});
  ASSERT_EQ(window->Engine().Lists().SaveListFiles(), std::vector<std::string>{});
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  // The dropped line is gone, the others as they were (LF now CR LF).
  EXPECT_EQ(Read(ListPath(0)), "\"" + Sj("腕時計, \"\"美品\"\"") + "\",x1,\"" + Sj("1,000 円") +
                                   "\",bob," + Sj("1日") + ",\r\n\"seven\",x2,1,2,3,4,extra\r\n");
  EXPECT_EQ(Read(ListPath(6)), reserved);
  EXPECT_EQ(Read(ListPath(2)), "\"new\",x9,1,2,3,4\r\n");
  for (int i : {1, 3, 4, 5, 7}) EXPECT_EQ(Read(ListPath(i)), "") << i;  // empty lists, empty files
  EXPECT_EQ(FileMode(ListPath(0)), 0600u);
}

// Anything but a regular file within the bound is a file that cannot be
// opened: said at start, its list empty, never replaced that run, and rows
// added to its list meanwhile are said to be lost at close. None may hang.
TEST_F(ListsWindow, ListFilesThatAreNoRegularFileAreLeftAlone) {
  QDir().mkpath(ListPath(2));  // a folder
  ASSERT_EQ(::mkfifo(QFile::encodeName(ListPath(3)).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ListPath(4)));
  {
    QFile huge(ListPath(5));  // sparse: past the bound without filling the disk
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64{65} << 20));
  }
  Write(ListPath(1), "\"a\",x1,1,2,3,4\r\n");
  auto window = Start();
  ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
  QStringList expected;
  for (int i : {2, 3, 4, 5})
    expected << QString::fromUtf8("ﾌｧｲﾙ ") + QDir::toNativeSeparators(ListPath(i)) +
                    QString::fromUtf8(" は開けません");
  EXPECT_EQ(outside.dialogTexts, expected);
  EXPECT_EQ(window->List(1).RowCount(), 1);
  for (int i : {2, 3, 4, 5}) EXPECT_EQ(window->List(i).RowCount(), 0) << i;

  window->List(3).AppendRow({"added", {"x7", "1", "2", "3", "4"}});
  const std::vector<std::string> unsaved = window->Engine().Lists().SaveListFiles();
  EXPECT_EQ(unsaved, std::vector<std::string>{SjBytes(
                         QString::fromUtf8("ﾌｧｲﾙ ") + QDir::toNativeSeparators(ListPath(3)) +
                         QString::fromUtf8(" は開けなかったため保存していません"))});
  EXPECT_TRUE(QFileInfo(ListPath(2)).isDir());
  EXPECT_FALSE(QFileInfo(ListPath(3)).isFile());
  EXPECT_TRUE(QFileInfo(ListPath(4)).isSymLink());
  EXPECT_EQ(QFileInfo(ListPath(5)).size(), qint64{65} << 20);
  EXPECT_EQ(Read(ListPath(1)), "\"a\",x1,1,2,3,4\r\n");
}

// The data folder is closed to others at start, also one that exists; list
// files of someone else, or links someone else left, are not read nor
// written through; and in a data folder of someone else no list file is
// read or written at all.
TEST_F(ListsWindow, OnlyTheUsersOwnDataFolderAndListFilesAreUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "another owner needs chown: run as root";
  const auto chownTo = [](const QString& path, uid_t uid) {
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
  };
  const auto cannotOpen = [](const QString& path) -> QString {
    return QString::fromUtf8("ﾌｧｲﾙ ") + QDir::toNativeSeparators(path) +
           QString::fromUtf8(" は開けません");
  };
  QTemporaryDir home;
  const QString secret = home.filePath(QStringLiteral("private.txt"));
  ASSERT_TRUE(WriteBytes(secret, "secret"));
  ASSERT_TRUE(QDir().mkpath(Data()));
  ASSERT_TRUE(QFile::setPermissions(Data(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther));
  Write(ListPath(1), "\"a\",x1,1,2,3,4\r\n");
  Write(ListPath(2), "\"planted\",x2,1,2,3,4\r\n");
  ASSERT_TRUE(chownTo(ListPath(2), 65534));
  ASSERT_TRUE(QFile::link(secret, ListPath(3)));
  ASSERT_TRUE(chownTo(ListPath(3), 65534));
  {
    auto window = Start();
    ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
    EXPECT_EQ(FileMode(Data()), 0700u);
    EXPECT_EQ(outside.dialogTexts, (QStringList{cannotOpen(ListPath(2)), cannotOpen(ListPath(3))}));
    EXPECT_EQ(window->List(1).RowCount(), 1);
    EXPECT_EQ(window->List(2).RowCount(), 0);
    window->List(3).AppendRow({"added", {"x7", "1", "2", "3", "4"}});
    EXPECT_EQ(window->Engine().Lists().SaveListFiles().size(),
              1u);  // list 3's rows are said to be lost
    EXPECT_EQ(Read(ListPath(2)), "\"planted\",x2,1,2,3,4\r\n");
    EXPECT_TRUE(QFileInfo(ListPath(3)).isSymLink());
    EXPECT_EQ(ReadBytes(secret), "secret");
  }
  // The same folder as someone else's: every list is left alone, and the
  // folder keeps the mode its owner gave it.
  ASSERT_TRUE(chownTo(Data(), 65534));
  const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(Data(), shared));
  outside.dialogTexts.clear();
  auto window = Start();
  ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
  EXPECT_EQ(FileMode(Data()), 0707u);
  QStringList all;
  for (int i = 0; i < 8; ++i) all << cannotOpen(ListPath(i));
  EXPECT_EQ(outside.dialogTexts, all);
  EXPECT_EQ(window->List(1).RowCount(), 0);
  window->List(1).AppendRow({"b", {"x8", "1", "2", "3", "4"}});
  EXPECT_EQ(window->Engine().Lists().SaveListFiles().size(), 1u);
  EXPECT_EQ(Read(ListPath(1)), "\"a\",x1,1,2,3,4\r\n");
}

TEST_F(ListsWindow, AFileThatCannotBeCreatedIsReportedAndTheOthersWritten) {
  auto window = Start();
  window->List(4).AppendRow({"w", {"x1", "1", "2", "3", "4"}});
  QDir().mkpath(ListPath(3));  // appears during the run
  EXPECT_EQ(window->Engine().Lists().SaveListFiles(),
            std::vector<std::string>{SjBytes(QString::fromUtf8("ﾌｧｲﾙ ") +
                                             QDir::toNativeSeparators(ListPath(3)) +
                                             QString::fromUtf8(" を作成できません"))});
  EXPECT_TRUE(outside.dialogTexts.isEmpty());  // the close says it, once for all
  EXPECT_EQ(Read(ListPath(4)), "\"w\",x1,1,2,3,4\r\n");
  EXPECT_EQ(Read(ListPath(7)), "");
  // Export to a folder that does not exist.
  EXPECT_FALSE(
      window->Engine().Lists().WriteListFile(folder.path() + QStringLiteral("/none/out.csv"), 4));
}

TEST_F(ListsWindow, ALongFileLoadsInOneInsertion) {
  std::string file;
  for (int i = 0; i < 20000; ++i)
    file += "\"" + Sj("商品") + std::to_string(i) + "\",x" + std::to_string(i) + ",1,b,r,-\r\n";
  file += std::string("\"t\",a,b\0,c,d,e\r\n", 16);  // a NUL ends its line: 3 fields, dropped
  Write(ListPath(0), file);
  auto window = Start();
  EXPECT_EQ(window->List(0).RowCount(), 20000);

  TListModel* model = &window->List(7);
  QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  int inserts = 0;
  QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&inserts] { ++inserts; });
  QFile::copy(ListPath(0), ListPath(7));
  window->Engine().Lists().LoadListFile(7);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(model->RowCount(), 20000);
  EXPECT_EQ(model->Row(19999).SubItems[0], "x19999");
}

// What the engine asks of the window: the list in front and the row chosen
// in it, each list by its own view; an index of no list has no row.
TEST_F(ListsWindow, ListsByIndexAndByTab) {
  auto window = Start();
  TFace& face = window->Face();
  EXPECT_EQ(window->Engine().Lists().Model(-1), nullptr);
  EXPECT_EQ(window->Engine().Lists().Model(8), nullptr);
  for (int list : {-1, 8}) {
    EXPECT_EQ(face.SelectedRow(list), -1) << list;
    EXPECT_TRUE(face.SelectedRows(list).empty()) << list;
  }
  auto& tabs = window->Find<QTabWidget>("PageControl1");
  for (int i = 0; i < 8; ++i) {
    tabs.setCurrentIndex(i);
    EXPECT_EQ(face.ActiveListIndex(), i);
  }
  for (int i = 0; i < 8; ++i)
    window->List(i).AppendRows(
        {{"a", {"x1", "1", "2", "3", "4"}, 0}, {"b", {"x2", "1", "2", "3", "4"}, 0}});
  for (int i = 0; i < 8; ++i) {
    window->SelectRow(i, 1);
    EXPECT_EQ(face.ActiveListIndex(), i);
    for (int other = 0; other < 8; ++other)
      EXPECT_EQ(face.SelectedRow(other), other <= i ? 1 : -1) << i << "/" << other;
  }
}

}  // namespace
}  // namespace bw
