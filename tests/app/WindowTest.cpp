// The main window's start-up, close, tray and menus, offscreen, over a
// temporary program folder.
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "platform/CloseSignals.h"
#include "platform/Tray.h"
#include "support/FakeOutside.h"
#include "support/StartUpMessages.h"
#include "support/TestFiles.h"
#include "window/Main.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <csignal>
#include <memory>

namespace bw {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class Window : public testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;

  QString Path(const char* name) const {
    return folder.path() + QLatin1Char('/') + QLatin1String(name);
  }
  void WriteFile(const char* name, const std::string& bytes) {
    ASSERT_TRUE(WriteBytes(Path(name), bytes));
  }
  std::unique_ptr<TMainForm> Start() { return std::make_unique<TMainForm>(outside, folder.path()); }
  static ListRow Row(const char* titleUtf8, const char* id) {
    ListRow row;
    row.Title = Sj(titleUtf8);
    row.SubItems = {id, Sj("1,000 円"), "bidder", Sj("1日"), "12/24 21:30:00"};
    return row;
  }
};

TEST_F(Window, StartsWithTheTickArmedAndCloseWritesEverythingBack) {
  auto form = Start();
  EXPECT_TRUE(QDir(Path("DATA")).exists());
  EXPECT_TRUE(form->Tick.Timer1.isActive());
  EXPECT_TRUE(form->Tray->Added());
  EXPECT_EQ(form->Tray->Tip(), QStringLiteral("Bidwarden"));
  EXPECT_EQ(form->windowTitle(), U("Bidwarden(ゲスト)"));

  form->ListModel(0)->AppendRow(Row("腕時計 ウォッチ", "x1001"));
  form->ListModel(6)->AppendRow(Row("予約の品", "y2002"));
  form->LogDispClick();  // off: the next start must keep it off
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  EXPECT_TRUE(form->close());
  // No transfer runs, so nothing is asked.
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(form->Closing);
  EXPECT_FALSE(form->Tick.Timer1.isActive());
  EXPECT_FALSE(form->Tray->Added());
  // Nothing re-arms the tick once the close has begun.
  form->Tick.ArmTimer1();
  EXPECT_FALSE(form->Tick.Timer1.isActive());
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(QFile::exists(form->ListFilePath(i))) << i;
  form.reset();

  auto next = Start();
  ASSERT_EQ(next->ListModel(0)->RowCount(), 1);
  EXPECT_EQ(next->ListModel(0)->Row(0).Title, Sj("腕時計 ウォッチ"));
  ASSERT_EQ(next->ListModel(6)->RowCount(), 1);
  EXPECT_EQ(next->ListModel(6)->Row(0).SubItems.at(0), "y2002");
  EXPECT_FALSE(next->AppSettings.LogDisplay);
  EXPECT_FALSE(next->LogDisp->isChecked());
  EXPECT_TRUE(next->Log->isHidden());
}

TEST_F(Window, LogDisplayOffHidesThePaneUntilToggled) {
  WriteFile("Bidwarden.ini", "[Option]\nLogDisplay=0\n");
  auto form = Start();
  form->show();
  EXPECT_FALSE(form->LogDisp->isChecked());
  EXPECT_FALSE(form->Log->isVisible());
  form->LogDisp->trigger();
  EXPECT_TRUE(form->LogDisp->isChecked());
  EXPECT_TRUE(form->Log->isVisible());
  ASSERT_TRUE(form->close());
  form.reset();
  auto next = Start();
  EXPECT_TRUE(next->LogDisp->isChecked());
  EXPECT_FALSE(next->Log->isHidden());
}

TEST_F(Window, TheLogKeepsItsLinesAgainstUndo) {
  auto form = Start();
  form->show();
  form->AddLog(Sj("一行目"));
  form->AddLog("second");
  form->Log->setFocus();
  QTest::keyClick(form->Log, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(form->Log, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->Log->toPlainText(), U("一行目\nsecond"));
  EXPECT_EQ(form->Log->document()->availableUndoSteps(), 0);
}

// Every line stays in the pane as its own line, in what is shown, read and
// copied, the view follows the last line unless the user scrolled up, and the
// user may still type in it.
TEST_F(Window, TheLogKeepsEveryLineAndStaysEditable) {
  auto form = Start();
  form->show();
  QStringList lines;
  for (int i = 0; i < 40; ++i) {
    lines << U("%1行目 w%2").arg(i).arg(1000 + i);
    form->AddLog(SjBytes(lines.back()));
  }
  const QString all = lines.join(QLatin1Char('\n'));
  EXPECT_EQ(form->Log->toPlainText(), all);
  form->Log->selectAll();
  form->Log->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), all);

  QScrollBar* bar = form->Log->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->setValue(0);
  form->AddLog("read while scrolled up");
  EXPECT_EQ(bar->value(), 0);

  form->Log->moveCursor(QTextCursor::End);
  QTest::keyClicks(form->Log, QStringLiteral(" typed"));
  form->AddLog("next");
  EXPECT_EQ(form->Log->toPlainText(), all + U("\nread while scrolled up typed\nnext"));

  // Lines that come while the pane is hidden are there at the bottom when it
  // is shown again.
  bar->setValue(bar->maximum());
  form->LogDisp->trigger();
  ASSERT_FALSE(form->Log->isVisible());
  for (const char* line : {"hidden 1", "hidden 2", "hidden 3"}) form->AddLog(line);
  form->LogDisp->trigger();
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(form->Log->toPlainText().endsWith(U("next\nhidden 1\nhidden 2\nhidden 3")));
}

// The lists must not be lost because the settings could not be written, and
// the program must still end.
TEST_F(Window, ASettingsFileThatCannotBeWrittenCostsNoListAndStillEnds) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "signal close" : "user close");
    auto form = Start();
    form->ListModel(1)->AppendRow(Row("入札中の品", "b3003"));
    QFile::remove(Path("Bidwarden.ini"));
    QFile::remove(form->ListFilePath(1));
    ASSERT_TRUE(QDir().mkpath(Path("Bidwarden.ini")));  // a folder where the file goes
    outside.dialogTexts.clear();
    QSignalSpy closed(form.get(), &TMainForm::Closed);
    if (quiet)
      form->CloseQuietly();
    else
      EXPECT_TRUE(form->close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(QFile::exists(form->ListFilePath(1)));
    const QString failure = U("に書き込めません");
    if (quiet) {
      // Nobody is there to answer: no box, the message is in the log.
      EXPECT_TRUE(outside.dialogTexts.isEmpty());
      EXPECT_TRUE(form->Log->toPlainText().contains(failure));
    } else {
      ASSERT_EQ(outside.dialogTexts.size(), 1);
      EXPECT_TRUE(outside.dialogTexts[0].contains(failure));
    }
    QDir(Path("Bidwarden.ini")).removeRecursively();
  }
}

// A signal while a modal dialog waits in its own loop must still close the
// program and let that dialog's caller unwind, not hang.
TEST_F(Window, ASignalClosesEvenWhileADialogIsOpen) {
  auto form = Start();
  TCloseSignals closeSignals;
  form->WatchCloseSignals(closeSignals);
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  bool dialogReturned = false;
  int dialogResult = -1;
  outside.answer = [&](QDialog& dialog) {
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // Rescue a broken close from hanging the test: it then fails instead.
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    dialogResult = dialog.exec();
    dialogReturned = true;
    return dialogResult;
  };
  form->About1->trigger();
  EXPECT_TRUE(dialogReturned);
  EXPECT_EQ(dialogResult, QDialog::Rejected);  // closed by the close, not by the rescue
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(form->Closing);
  EXPECT_TRUE(form->QuietClose);
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));
  EXPECT_TRUE(QFile::exists(form->ListFilePath(0)));
  ASSERT_EQ(outside.dialogTexts.size(), 1);
  EXPECT_EQ(outside.dialogTexts[0], U("ﾊﾞｰｼﾞｮﾝ情報"));
}

TEST_F(Window, ASignalBeforeTheWindowWatchedStillCloses) {
  TCloseSignals closeSignals;
  std::raise(SIGHUP);
  QCoreApplication::processEvents();  // the handler's byte reaches the notifier
  auto form = Start();                // the window watches the signals from its first step
  EXPECT_TRUE(form->Closing);
  EXPECT_TRUE(QFile::exists(form->SettingsFilePath()));
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  form->WatchCloseSignals(closeSignals);
  EXPECT_EQ(closed.count(), 0);  // once is enough
}

// What start-up has to say for each kind of message: a reservation missed
// while the program was not running, a list file it cannot open, the
// credentials prompt (no password; a bid waits), the clock's (a port that is
// no number). Beside them a reservation two seconds ahead, and one later.
class StartUpMessages : public Window {
protected:
  void SetUp() override {
    WriteFile("Bidwarden.ini",
              "[Proxy]\nName=127.0.0.1\nPort=9\nAlive=1\n[Option]\nConnectCheck=0\nAutoAdjust=1\n"
              "HostName=127.0.0.1\nHostPort=ntp\n[Regist]\nID=taro\n");
    std::string rows;
    for (const auto& [id, time] :
         {std::pair{"m1", "12/24 21:29:00"}, {"d1", "12/24 21:30:02"}, {"l1", "12/24 22:00:00"}})
      AppendListLine(rows, {Sj("品物 ") + id,
                            {id, "12/25 10:00:00", "1000", time, Sj("入札待ち"), "1"},
                            0});
    WriteFile("DATA/log6.csv", rows);
    ASSERT_TRUE(QDir().mkpath(Path("DATA/log2.csv")));
  }
  static std::string State(TMainForm& form, int row) {
    return form.ListModel(ListIndex::Reservations)->Row(row).SubItems.at(4);
  }
  const QStringList kInOrder{
      U("起動していない間に予約時刻を過ぎた予約があります\n\n12/24 21:29:00 m1 品物 m1"),
      U("ﾌｧｲﾙ ") + QDir::toNativeSeparators(Path("DATA/log2.csv")) + U(" は開けません"),
      U("ログイン"), U("Error: ポート番号が数字ではありません")};
};

// None opens before the window is made and its tick armed; they come one
// after another in the order gathered, and while the first waits for its
// click the reservation due meanwhile fires in its second.
TEST_F(StartUpMessages, ComeOnlyOnceTheTickRunsInOrderAndABidDueMeanwhileFires) {
  std::unique_ptr<TMainForm> form;
  struct Opened {
    bool made, ticking;
  };
  std::vector<Opened> opened;
  bool firedWhileOpen = false;
  outside.answer = [&](QDialog& d) {
    auto* owner = qobject_cast<TMainForm*>(d.parentWidget());
    opened.push_back({form && owner == form.get(), owner && owner->Tick.Timer1.isActive()});
    if (opened.size() == 1 && owner) {
      // The user is away: the clock reaches the second of d1 with the box open.
      outside.now = outside.now.addSecs(2);
      firedWhileOpen = QTest::qWaitFor([&] { return State(*owner, 1) == Sj("入札中"); }, 5000);
    }
    return qobject_cast<QMessageBox*>(&d) ? int(QMessageBox::Ok) : int(QDialog::Rejected);
  };
  form = Start();
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  ASSERT_TRUE(test::LetStartUpMessagesCome(*form));
  EXPECT_EQ(outside.dialogTexts, kInOrder);
  ASSERT_EQ(opened.size(), 4u);
  for (std::size_t i = 0; i < opened.size(); ++i) {
    EXPECT_TRUE(opened[i].made) << i;
    EXPECT_TRUE(opened[i].ticking) << i;
  }
  EXPECT_TRUE(firedWhileOpen);
  EXPECT_EQ(State(*form, 0), Sj("入札待ち"));  // missed: reported, never fired
  EXPECT_EQ(State(*form, 2), Sj("入札待ち"));
  // The report is on the desktop and in the log as well.
  ASSERT_FALSE(outside.notifications.empty());
  EXPECT_EQ(outside.notifications[0].summary, U("予約時刻を過ぎた予約があります"));
  EXPECT_TRUE(form->Log->toPlainText().contains(U("予約時刻を過ぎた予約: 12/24 21:29:00 m1")));
}

// A signal while the first of them is open closes the normal way: the box
// is answered for the user, none of the rest opens (they are in the log),
// and every file is written.
TEST_F(StartUpMessages, ASignalWhileOneIsOpenClosesNormallyAndShowsNoMore) {
  TCloseSignals closeSignals;
  std::unique_ptr<TMainForm> form;
  int result = -1;
  outside.answer = [&](QDialog& d) {
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // A broken close fails the test instead of hanging it.
    QTimer::singleShot(5000, &d, [&d] { d.done(QMessageBox::Ok); });
    return result = d.exec();
  };
  form = Start();
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  ASSERT_TRUE(test::LetStartUpMessagesCome(*form));
  EXPECT_EQ(outside.dialogTexts, kInOrder.mid(0, 1));
  EXPECT_NE(result, QMessageBox::Ok);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(form->QuietClose);
  const QString log = form->Log->toPlainText();
  EXPECT_TRUE(log.contains(kInOrder[1])) << log.toStdString();
  EXPECT_TRUE(log.contains(kInOrder[3])) << log.toStdString();
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));
  EXPECT_EQ(ParseListFile(ReadBytes(form->ListFilePath(ListIndex::Reservations))).size(), 3u);
  EXPECT_TRUE(QFileInfo(Path("DATA/log2.csv")).isDir());
}

TEST_F(Window, FileMenuEnablesLoginOrLogout) {
  auto form = Start();
  const struct {
    const char* id;
    const char* password;
    bool loginEnabled;
  } cases[] = {
      {"", "", true},
      {"taro", "", true},  // an ID alone is no sign-in
      {"", "secret", true},
      {"taro", "secret", false},
  };
  for (const auto& c : cases) {
    form->SessionRecord.LoginID = c.id;
    form->SessionRecord.Password = c.password;
    emit form->File1->aboutToShow();
    EXPECT_EQ(form->Login->isEnabled(), c.loginEnabled) << c.id << "/" << c.password;
    EXPECT_EQ(form->Logout->isEnabled(), !c.loginEnabled) << c.id << "/" << c.password;
  }
}

TEST_F(Window, MinimizeHidesInTheTrayOnlyWhenATrayHostShowsIt) {
  for (bool host : {false, true}) {
    SCOPED_TRACE(host ? "tray host" : "no tray host");
    auto form = Start();
    form->Tray->ForceHost = host;
    form->show();
    form->showMinimized();
    QCoreApplication::processEvents();
    // Without a tray host nothing would bring a hidden window back.
    EXPECT_EQ(form->isHidden(), host);
    // A single click restores: many hosts send no double click.
    emit form->Tray->Activated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
  }
}

TEST_F(Window, TheTrayMenuEndsTheProgramFromTheTray) {
  auto form = Start();
  form->Tray->ForceHost = true;
  form->show();
  form->showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form->isHidden());
  QSignalSpy closed(form.get(), &TMainForm::Closed);
  form->Exit2->trigger();
  EXPECT_EQ(closed.count(), 1);
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));

  auto again = Start();
  again->Tray->ForceHost = true;
  again->showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(again->isHidden());
  again->Show->trigger();
  EXPECT_TRUE(again->isVisible());
  EXPECT_FALSE(again->isMinimized());
}

TEST_F(Window, HintsGoToPanelZeroAndLeaveTheOtherPanels) {
  auto form = Start();
  form->show();
  form->SetStatusPanel(1, Sj("ウォッチリストを取得中"));
  // A toolbar button's hint arrives as a status-tip event from the button.
  QStatusTipEvent tip(form->btnRefresh->statusTip());
  QApplication::sendEvent(form->btnRefresh, &tip);
  EXPECT_EQ(form->StatusPanels[0]->text(), U("全ての項目を更新します"));
  EXPECT_TRUE(form->StatusPanels[1]->isVisible());
  EXPECT_EQ(form->StatusPanels[1]->text(), U("ウォッチリストを取得中"));
  // A menu item's hint, also in the item menus.
  emit form->PopupMenu1->hovered(form->BidNow);
  EXPECT_EQ(form->StatusPanels[0]->text(), U("入札を行います"));
  emit form->PopupMenu1->aboutToHide();
  EXPECT_EQ(form->StatusPanels[0]->text(), QString());
}

TEST_F(Window, PanelsAndMessagesShowAPagesMarkupAsText) {
  auto form = Start();
  form->show();
  // As rich text the image would make a panel or the message 300 pixels high.
  const std::string markup = "<img src=\"x.png\" width=\"20\" height=\"300\"><b>x</b>";
  form->SetStatusPanel(1, markup);
  EXPECT_EQ(form->StatusPanels[1]->text(), QStr(markup));
  EXPECT_LT(form->StatusPanels[1]->sizeHint().height(), 100);
  for (const QLabel* panel : form->StatusPanels) EXPECT_EQ(panel->textFormat(), Qt::PlainText);
  std::optional<Qt::TextFormat> shown;
  outside.answer = [&](QDialog& d) {
    if (auto* box = qobject_cast<QMessageBox*>(&d)) shown = box->textFormat();
    return int(QMessageBox::Ok);
  };
  form->ShowMessage("'" + markup + "'", QMessageBox::Warning, QMessageBox::Ok);
  EXPECT_EQ(shown, Qt::PlainText);
}

TEST_F(Window, ListsAndTabsAsTheHandlersExpectThem) {
  auto form = Start();
  ASSERT_EQ(form->PageControl1->count(), 8);
  const char* captions[] = {"ウォッチリスト", "入札", "出品中",   "落札",
                            "終了分",         "検索", "入札予約", "ウォッチ(終了)"};
  for (int i = 0; i < 8; ++i) {
    QTreeView* view = form->ListViewByIndex(i);
    EXPECT_EQ(form->PageControl1->tabText(i), U(captions[i]));
    EXPECT_TRUE(form->PageControl1->widget(i)->isAncestorOf(view)) << i;
    EXPECT_EQ(view->objectName(), QStringLiteral("ListView") + QString::number(i + 1));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view->selectionMode(),
              i == 6 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  }
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  EXPECT_FALSE(form->btnStop->isEnabled());  // not busy at start
  const int widths[] = {300, 200, 100};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(form->StatusPanels[static_cast<size_t>(i)]->width(), widths[i]);
  EXPECT_EQ(form->Log->height(), 65);
  EXPECT_EQ(form->NewList->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_FALSE(form->LumpAdd->isEnabled());
  EXPECT_FALSE(form->LumpDelete->isEnabled());
  EXPECT_FALSE(form->NextPage->isVisibleTo(form->TabSheet6));
}

}  // namespace
}  // namespace bw
