// The list tools in the real window: heading clicks, totals, CSV export and
// clearing the search list, with dialogs answered by the fake outside world.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

// Drives the program's real window through a fixture and checks what its lists, panel, dialogs and
// files show afterwards. Tests put rows straight into a list's model with Fill, bring a tab to the
// front, then click a heading or trigger a named action. Dialogs go to fake.answer, which a test
// sets before the action that opens one, and the texts shown gather in fake.dialogTexts. Lists and
// tabs share one index, so Fill(5) and ShowTab(5) mean the same list.
class ListToolsWindow : public testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside fake;
  // Declared last so that it is destroyed first: the window is built on fake and on the folder's
  // path, and both must outlast it.
  std::unique_ptr<test::TWindowDriver> window;

  void SetUp() override {
    window = std::make_unique<test::TWindowDriver>(fake, folder.path());
    window->HoldTick();
    window->Window().show();
  }

  TListModel& List(int index) { return window->List(index); }
  void Fill(int index, const std::vector<ListRow>& rows) {
    List(index).Clear();
    List(index).AppendRows(rows);
  }
  // A real click on the heading of `column` of the list, its tab in front.
  void ClickHeading(int index, int column) {
    window->ShowTab(index);
    QHeaderView* header = window->View(index).header();
    // A click sent before the window is exposed could meet a header not laid out yet. The ASSERT
    // leaves only this helper, so after a failure the caller still runs its own checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->Window()));
    // Aims at the middle of the section, away from the edges where a press would start a resize.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
  std::vector<std::string> TitlesOf(int index) {
    std::vector<std::string> titles;
    for (const ListRow& r : List(index).Rows()) titles.push_back(r.Title);
    return titles;
  }
  std::string Panel(int i) const { return SjBytes(window->Panel(i)); }
};

ListRow Row(const char* title, const char* id, const char* price, const char* left = "-",
            const char* end = "-") {
  // The title is column 0, so the fields start at column 1: price is column 2, left is column 4
  // and end is column 5, the numbers ClickHeading takes.
  return {title, {id, Sj(price), "bob", Sj(left), Sj(end)}, 0};
}

using Titles = std::vector<std::string>;

TEST_F(ListToolsWindow, HeadingClicksSortByTheColumnsKindWithADirectionPerList) {
  Fill(0, {Row("a", "x1", "12,000 円", "2日"), Row("b", "x2", "9,800 円", "45分"),
           Row("c", "x3", "-", "3時間"), Row("d", "x4", "9,800 円", "45分")});
  Fill(3, {Row("a", "x1", "1", "2日"), Row("b", "x2", "1", "45分"), Row("c", "x3", "1", "3時間")});
  Fill(6, {{"r1", {"x1", "1", "1", "1", "1", "3"}, 0}, {"r2", {"x2", "1", "1", "1", "1", "1"}, 0}});
  // The steps build on each other: a click starts from the order and direction left by earlier
  // clicks on that list, so moving an entry changes what later ones should expect. Going down, the
  // prices give a, b, d, c: b stays ahead of d, so descending is not simply the ascending order
  // reversed.
  const struct {
    int list, column;
    Titles titles;
    const char* why;
  } clicks[] = {
      {0, 2, {"c", "b", "d", "a"}, "price by amount, \"-\" first, equal rows keep their order"},
      {0,
       2,
       {"a", "b", "d", "c"},
       "the same heading again: descending, equal rows still in their order"},
      {0,
       4,
       {"a", "c", "b", "d"},
       "another heading keeps the list's direction: remaining time descending"},
      {0, 4, {"b", "d", "c", "a"}, "45分, 3時間, 2日 as 45, 180 and 2880 minutes"},
      {3,
       4,
       {"a", "c", "b"},
       "the won list's rating column by bytes, ascending: the won list has a direction of its own"},
      {0, 0, {"a", "b", "c", "d"}, "title, the watch list still ascending"},
      {6, 6, {"r1", "r2"}, "the quantity column orders nothing"},
  };
  for (const auto& c : clicks) {
    ClickHeading(c.list, c.column);
    EXPECT_EQ(TitlesOf(c.list), c.titles) << c.why;
  }
  // Keys stay with their rows.
  const std::uint64_t key = List(0).Row(0).Key;
  ClickHeading(0, 0);
  EXPECT_EQ(TitlesOf(0), (Titles{"d", "c", "b", "a"}))
      << "the watch list's last heading again, whatever other lists did: descending";
  // Row a goes from the top to row 3 and back, and its key must find it both times.
  EXPECT_EQ(List(0).FindRowByKey(key), 3);
  EXPECT_EQ(List(0).Row(3).Title, "a");
  ClickHeading(0, 0);
  EXPECT_EQ(TitlesOf(0), (Titles{"a", "b", "c", "d"}));
  EXPECT_EQ(List(0).FindRowByKey(key), 0);
}

TEST_F(ListToolsWindow, TotalsInTheMessageAndThePanel) {
  Fill(0, {Row("a", "x1", "1,000 円"), Row("b", "x2", "2,500 円"), Row("c", "x3", "-")});
  // The sum is far past 32 bits, and the panel is expected to stop at 2147483647 rather than wrap
  // round.
  Fill(1, {Row("a", "x1", "2147483000"), Row("b", "x2", "99999999999")});
  Fill(5, {Row("a", "x1", "1,000 円")});
  QString title;
  QMessageBox::Icon icon = QMessageBox::Warning;
  fake.answer = [&](QDialog& d) {
    auto& box = dynamic_cast<QMessageBox&>(d);
    title = box.windowTitle();
    icon = box.icon();
    return static_cast<int>(QMessageBox::Ok);
  };
  // Fill changes the model without a change of tab. Passing through tab 2 makes the return to tab
  // 0 a real change, whichever tab was in front, before the panel is read.
  window->ShowTab(2);
  window->ShowTab(0);
  EXPECT_EQ(Panel(1), Sj("合計 3500 円"));
  ASSERT_TRUE(window->Trigger("Total"));
  EXPECT_EQ(fake.dialogTexts.back(), QString::fromUtf8("合計金額は 3500 円です。"));
  EXPECT_EQ(title, QStringLiteral("Bidwarden"));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  window->ShowTab(1);
  EXPECT_EQ(Panel(1), Sj("合計 2147483647 円"));
  window->ShowTab(2);
  EXPECT_EQ(Panel(1), Sj("合計 0 円"));
  ASSERT_TRUE(window->Trigger("Total"));
  EXPECT_EQ(fake.dialogTexts.back(), QString::fromUtf8("合計金額は 0 円です。"));

  // Search, reservations and the closed watch list: no total anywhere.
  const auto shown = fake.dialogTexts.size();
  // Tab 5 holds a priced row, so its blank panel is not just that of an empty list. Trigger still
  // succeeds: the action runs but opens no dialog, which the unchanged count proves.
  for (int i : {5, 6, 7}) {
    window->ShowTab(i);
    EXPECT_EQ(Panel(1), "") << i;
    ASSERT_TRUE(window->Trigger("Total"));
  }
  EXPECT_EQ(fake.dialogTexts.size(), shown);
  // The reserve button follows the tab.
  const auto& reserve = window->Find<QToolButton>("mnBidReserve");
  for (int i = 0; i < 8; ++i) {
    window->ShowTab(i);
    EXPECT_EQ(reserve.isEnabled(), i == 0 || i == 1 || i == 5) << i;
  }
}

TEST_F(ListToolsWindow, ExportWritesTheListFileFormAtTheChosenPath) {
  const std::vector<ListRow> rows = {Row("時計 \"限定\"", "x1", "12,300 円", "2日", "12/24 21:30"),
                                     Row("b", "x2", "-")};
  Fill(5, rows);
  window->ShowTab(5);
  // No extension here: the dialog's default suffix has to turn search into search.csv, the name
  // read below.
  const QString target = folder.path() + QStringLiteral("/out/search");
  ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/out")));
  QString startFolder, filter, suffix;
  fake.answer = [&](QDialog& d) {
    auto& dialog = dynamic_cast<QFileDialog&>(d);
    startFolder = dialog.directory().absolutePath();
    filter = dialog.nameFilters().join(QStringLiteral(";"));
    suffix = dialog.defaultSuffix();
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    dialog.selectFile(target);
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();  // as the user does: the default suffix is added
    return static_cast<int>(QDialog::Accepted);
  };
  ASSERT_TRUE(window->Trigger("Export"));
  EXPECT_EQ(startFolder, QDir(folder.path()).absolutePath());
  EXPECT_EQ(filter, QString::fromUtf8("CSV形式 (*.csv)"));
  EXPECT_EQ(suffix, QStringLiteral("csv"));
  std::string expected;
  for (const ListRow& r : rows) AppendListLine(expected, r);
  EXPECT_EQ(ReadBytes(target + QStringLiteral(".csv")), expected);
  EXPECT_EQ(ParseListFile(ReadBytes(target + QStringLiteral(".csv"))).size(), 2u);

  // Cancelled: nothing written.
  fake.answer = {};
  // Without this the first export's file would still be there, and the check below could not tell
  // whether the cancelled one wrote.
  ASSERT_TRUE(QFile::remove(target + QStringLiteral(".csv")));
  ASSERT_TRUE(window->Trigger("Export"));
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".csv")));
}

TEST_F(ListToolsWindow, ExportWhereNoFileCanBeMadeLeavesNothingAndSaysSo) {
  Fill(0, {Row("a", "x1", "1")});
  window->ShowTab(0);
  // A folder without write permission (root writes there all the same), and
  // a "folder" that is a file.
  const QString locked = folder.path() + QStringLiteral("/locked");
  ASSERT_TRUE(QDir().mkpath(locked));
  ASSERT_TRUE(WriteBytes(locked + QStringLiteral("/old.csv"), "old"));
  ASSERT_TRUE(WriteBytes(folder.path() + QStringLiteral("/plain"), "file"));
  ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0500), 0);
  std::vector<QString> targets = {folder.path() + QStringLiteral("/plain/new.csv")};
  if (geteuid() != 0) targets.push_back(locked + QStringLiteral("/old.csv"));
  for (const QString& target : targets) {
    fake.answer = [&](QDialog& d) {
      // One answer serves both dialogs of an export: the file dialog gets the target, the message
      // that follows gets Ok.
      if (auto* dialog = qobject_cast<QFileDialog*>(&d)) {
        dialog->selectFile(target);
        return static_cast<int>(QDialog::Accepted);
      }
      return static_cast<int>(QMessageBox::Ok);
    };
    ASSERT_TRUE(window->Trigger("Export"));
    EXPECT_EQ(fake.dialogTexts.back(), QString::fromUtf8("ﾌｧｲﾙ %1 を作成できません").arg(target))
        << target.toStdString();
  }
  // Write permission has to come back before the temporary folder can delete what is inside.
  chmod(QFile::encodeName(locked).constData(), 0700);
  EXPECT_EQ(ReadBytes(locked + QStringLiteral("/old.csv")), "old");
  // Hidden files are counted too, so a half-written temporary file left beside old.csv would show.
  EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_EQ(ReadBytes(folder.path() + QStringLiteral("/plain")), "file");
}

TEST_F(ListToolsWindow, ClearEmptiesOnlyTheSearchList) {
  Fill(0, {Row("a", "x1", "1")});
  Fill(5, {Row("s", "x2", "1"), Row("t", "x3", "1")});
  auto& menu = window->Find<QMenu>("Show1");
  for (int i = 0; i < 8; ++i) {
    window->ShowTab(i);
    // The item's enabled state is brought up to date when the menu is about to open; without this
    // signal it would still be that of an earlier tab.
    emit menu.aboutToShow();
    EXPECT_EQ(window->Action("ListClear").isEnabled(), i == 5) << i;
    if (i != 5) {
      EXPECT_FALSE(window->Trigger("ListClear")) << i;
    }
  }
  // Enabled while the search list was in front, the item still clears only
  // that list once another tab is.
  window->ShowTab(5);
  emit menu.aboutToShow();
  for (int i : {0, 1, 2, 3, 4, 6, 7}) {
    window->ShowTab(i);
    ASSERT_TRUE(window->Trigger("ListClear")) << i;
  }
  EXPECT_EQ(List(5).RowCount(), 2);
  EXPECT_EQ(List(0).RowCount(), 1);
  window->ShowTab(5);
  ASSERT_TRUE(window->Trigger("ListClear"));
  EXPECT_EQ(List(5).RowCount(), 0);
  EXPECT_EQ(List(0).RowCount(), 1);
}

}  // namespace
}  // namespace bw
