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
#include "support/WindowDriver.h"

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
  std::unique_ptr<test::TWindowDriver> Start() {
    return std::make_unique<test::TWindowDriver>(outside, folder.path());
  }
  static ListRow Row(const char* titleUtf8, const char* id) {
    ListRow row;
    row.Title = Sj(titleUtf8);
    row.SubItems = {id, Sj("1,000 円"), "bidder", Sj("1日"), "12/24 21:30:00"};
    return row;
  }
};

// The close as the program's own signal: the window has written everything.
std::unique_ptr<QSignalSpy> ClosedSpy(test::TWindowDriver& window) {
  return std::make_unique<QSignalSpy>(&window.Window(), SIGNAL(Closed()));
}

// The close was the quiet one: a message now goes to the log, no box waits.
void ExpectQuietFromNowOn(test::TWindowDriver& window, TFakeOutside& outside) {
  const auto shown = outside.dialogTexts.size();
  EXPECT_EQ(window.Face().ShowMessage(Sj("閉じた後の知らせ"), TMessageIcon::Warning,
                                      TMessageButtons::YesNo),
            TAnswer::None);
  EXPECT_EQ(outside.dialogTexts.size(), shown);
  EXPECT_TRUE(window.LogText().endsWith(U("閉じた後の知らせ")));
}

TEST_F(Window, StartsWithTheTickArmedAndCloseWritesEverythingBack) {
  auto window = Start();
  QTimer& timer1 = window->Engine().Tick().Timer1;
  EXPECT_TRUE(QDir(Path("DATA")).exists());
  EXPECT_TRUE(timer1.isActive());
  EXPECT_TRUE(window->Tray().Added());
  EXPECT_EQ(window->Tray().Tip(), QStringLiteral("Bidwarden"));
  EXPECT_EQ(window->Title(), U("Bidwarden(ゲスト)"));

  window->List(0).AppendRow(Row("腕時計 ウォッチ", "x1001"));
  window->List(6).AppendRow(Row("予約の品", "y2002"));
  ASSERT_TRUE(window->Trigger("LogDisp"));  // off: the next start must keep it off
  const auto closed = ClosedSpy(*window);
  EXPECT_TRUE(window->Close());
  // No transfer runs, so nothing is asked.
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  EXPECT_EQ(closed->count(), 1);
  EXPECT_TRUE(window->Closing());
  EXPECT_FALSE(timer1.isActive());
  EXPECT_FALSE(window->Tray().Added());
  // Nothing re-arms the tick once the close has begun.
  window->Engine().Tick().ArmTimer1();
  EXPECT_FALSE(timer1.isActive());
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(QFile::exists(window->Engine().Lists().ListFilePath(i))) << i;
  window.reset();

  auto next = Start();
  ASSERT_EQ(next->List(0).RowCount(), 1);
  EXPECT_EQ(next->List(0).Row(0).Title, Sj("腕時計 ウォッチ"));
  ASSERT_EQ(next->List(6).RowCount(), 1);
  EXPECT_EQ(next->List(6).Row(0).SubItems.at(0), "y2002");
  EXPECT_FALSE(next->Settings().LogDisplay);
  EXPECT_FALSE(next->Action("LogDisp").isChecked());
  EXPECT_FALSE(next->LogShown());
}

TEST_F(Window, LogDisplayOffHidesThePaneUntilToggled) {
  WriteFile("Bidwarden.ini", "[Option]\nLogDisplay=0\n");
  auto window = Start();
  window->Window().show();
  auto& log = window->Find<QPlainTextEdit>("Log");
  EXPECT_FALSE(window->Action("LogDisp").isChecked());
  EXPECT_FALSE(log.isVisible());
  ASSERT_TRUE(window->Trigger("LogDisp"));
  EXPECT_TRUE(window->Action("LogDisp").isChecked());
  EXPECT_TRUE(log.isVisible());
  ASSERT_TRUE(window->Close());
  window.reset();
  auto next = Start();
  EXPECT_TRUE(next->Action("LogDisp").isChecked());
  EXPECT_TRUE(next->LogShown());
}

TEST_F(Window, TheLogKeepsItsLinesAgainstUndo) {
  auto window = Start();
  window->Window().show();
  auto& log = window->Find<QPlainTextEdit>("Log");
  window->Face().AddLog(Sj("一行目"));
  window->Face().AddLog("second");
  log.setFocus();
  QTest::keyClick(&log, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&log, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(log.toPlainText(), U("一行目\nsecond"));
  EXPECT_EQ(log.document()->availableUndoSteps(), 0);
}

// Every line stays in the pane as its own line, in what is shown, read and
// copied, the view follows the last line unless the user scrolled up, and the
// user may still type in it.
TEST_F(Window, TheLogKeepsEveryLineAndStaysEditable) {
  auto window = Start();
  window->Window().show();
  auto& log = window->Find<QPlainTextEdit>("Log");
  TFace& face = window->Face();
  QStringList lines;
  for (int i = 0; i < 40; ++i) {
    lines << U("%1行目 w%2").arg(i).arg(1000 + i);
    face.AddLog(SjBytes(lines.back()));
  }
  const QString all = lines.join(QLatin1Char('\n'));
  EXPECT_EQ(log.toPlainText(), all);
  log.selectAll();
  log.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), all);

  QScrollBar* bar = log.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->setValue(0);
  face.AddLog("read while scrolled up");
  EXPECT_EQ(bar->value(), 0);

  log.moveCursor(QTextCursor::End);
  QTest::keyClicks(&log, QStringLiteral(" typed"));
  face.AddLog("next");
  EXPECT_EQ(log.toPlainText(), all + U("\nread while scrolled up typed\nnext"));

  // Lines that come while the pane is hidden are there at the bottom when it
  // is shown again.
  bar->setValue(bar->maximum());
  ASSERT_TRUE(window->Trigger("LogDisp"));
  ASSERT_FALSE(log.isVisible());
  for (const char* line : {"hidden 1", "hidden 2", "hidden 3"}) face.AddLog(line);
  ASSERT_TRUE(window->Trigger("LogDisp"));
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(log.toPlainText().endsWith(U("next\nhidden 1\nhidden 2\nhidden 3")));
}

// The lists must not be lost because the settings could not be written, and
// the program must still end.
TEST_F(Window, ASettingsFileThatCannotBeWrittenCostsNoListAndStillEnds) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "signal close" : "user close");
    auto window = Start();
    const QString listFile = window->Engine().Lists().ListFilePath(1);
    window->List(1).AppendRow(Row("入札中の品", "b3003"));
    QFile::remove(Path("Bidwarden.ini"));
    QFile::remove(listFile);
    ASSERT_TRUE(QDir().mkpath(Path("Bidwarden.ini")));  // a folder where the file goes
    outside.dialogTexts.clear();
    const auto closed = ClosedSpy(*window);
    if (quiet)
      window->CloseQuietly();
    else
      EXPECT_TRUE(window->Close());
    EXPECT_EQ(closed->count(), 1);
    EXPECT_TRUE(QFile::exists(listFile));
    const QString failure = U("に書き込めません");
    if (quiet) {
      // Nobody is there to answer: no box, the message is in the log.
      EXPECT_TRUE(outside.dialogTexts.isEmpty());
      EXPECT_TRUE(window->LogText().contains(failure));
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
  auto window = Start();
  TCloseSignals closeSignals;
  window->WatchCloseSignals(closeSignals);
  const auto closed = ClosedSpy(*window);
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
  ASSERT_TRUE(window->Trigger("About1"));
  EXPECT_TRUE(dialogReturned);
  EXPECT_EQ(dialogResult, QDialog::Rejected);  // closed by the close, not by the rescue
  EXPECT_EQ(closed->count(), 1);
  EXPECT_TRUE(window->Closing());
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));
  EXPECT_TRUE(QFile::exists(window->Engine().Lists().ListFilePath(0)));
  ASSERT_EQ(outside.dialogTexts.size(), 1);
  EXPECT_EQ(outside.dialogTexts[0], U("ﾊﾞｰｼﾞｮﾝ情報"));
  outside.answer = {};
  ExpectQuietFromNowOn(*window, outside);
}

TEST_F(Window, ASignalBeforeTheWindowWatchedStillCloses) {
  TCloseSignals closeSignals;
  std::raise(SIGHUP);
  QCoreApplication::processEvents();  // the handler's byte reaches the notifier
  auto window = Start();              // the window watches the signals from its first step
  EXPECT_TRUE(window->Closing());
  EXPECT_TRUE(QFile::exists(QFile::decodeName(window->Engine().SettingsFile().FilePath().c_str())));
  const auto closed = ClosedSpy(*window);
  window->WatchCloseSignals(closeSignals);
  EXPECT_EQ(closed->count(), 0);  // once is enough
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
  static std::string State(test::TWindowDriver& window, int row) {
    return window.List(ListIndex::Reservations).Row(row).SubItems.at(4);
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
  std::unique_ptr<test::TWindowDriver> window;
  struct Opened {
    bool made, ticking;
  };
  std::vector<Opened> opened;
  bool firedWhileOpen = false;
  outside.answer = [&](QDialog& d) {
    const bool made = window && d.parentWidget() == &window->Window();
    opened.push_back({made, made && window->Engine().Tick().Timer1.isActive()});
    if (opened.size() == 1 && made) {
      // The user is away: the clock reaches the second of d1 with the box open.
      outside.now = outside.now.addSecs(2);
      firedWhileOpen = QTest::qWaitFor([&] { return State(*window, 1) == Sj("入札中"); }, 5000);
    }
    return qobject_cast<QMessageBox*>(&d) ? int(QMessageBox::Ok) : int(QDialog::Rejected);
  };
  window = Start();
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
  EXPECT_EQ(outside.dialogTexts, kInOrder);
  ASSERT_EQ(opened.size(), 4u);
  for (std::size_t i = 0; i < opened.size(); ++i) {
    EXPECT_TRUE(opened[i].made) << i;
    EXPECT_TRUE(opened[i].ticking) << i;
  }
  EXPECT_TRUE(firedWhileOpen);
  EXPECT_EQ(State(*window, 0), Sj("入札待ち"));  // missed: reported, never fired
  EXPECT_EQ(State(*window, 2), Sj("入札待ち"));
  // The report is on the desktop and in the log as well.
  ASSERT_FALSE(outside.notifications.empty());
  EXPECT_EQ(outside.notifications[0].summary, U("予約時刻を過ぎた予約があります"));
  EXPECT_TRUE(window->LogText().contains(U("予約時刻を過ぎた予約: 12/24 21:29:00 m1")));
}

// A signal while the first of them is open closes the normal way: the box
// is answered for the user, none of the rest opens (they are in the log),
// and every file is written.
TEST_F(StartUpMessages, ASignalWhileOneIsOpenClosesNormallyAndShowsNoMore) {
  TCloseSignals closeSignals;
  int result = -1;
  outside.answer = [&](QDialog& d) {
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // A broken close fails the test instead of hanging it.
    QTimer::singleShot(5000, &d, [&d] { d.done(QMessageBox::Ok); });
    return result = d.exec();
  };
  auto window = Start();
  const auto closed = ClosedSpy(*window);
  ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
  EXPECT_EQ(outside.dialogTexts, kInOrder.mid(0, 1));
  EXPECT_NE(result, QMessageBox::Ok);
  EXPECT_EQ(closed->count(), 1);
  const QString log = window->LogText();
  EXPECT_TRUE(log.contains(kInOrder[1])) << log.toStdString();
  EXPECT_TRUE(log.contains(kInOrder[3])) << log.toStdString();
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));
  EXPECT_EQ(ParseListFile(ReadBytes(window->Engine().Lists().ListFilePath(ListIndex::Reservations)))
                .size(),
            3u);
  EXPECT_TRUE(QFileInfo(Path("DATA/log2.csv")).isDir());
  outside.answer = {};
  ExpectQuietFromNowOn(*window, outside);
}

TEST_F(Window, FileMenuEnablesLoginOrLogout) {
  auto window = Start();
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
  auto& file = window->Find<QMenu>("File1");
  for (const auto& c : cases) {
    window->Session().LoginID = c.id;
    window->Session().Password = c.password;
    emit file.aboutToShow();
    EXPECT_EQ(window->Action("Login").isEnabled(), c.loginEnabled) << c.id << "/" << c.password;
    EXPECT_EQ(window->Action("Logout").isEnabled(), !c.loginEnabled) << c.id << "/" << c.password;
  }
}

TEST_F(Window, MinimizeHidesInTheTrayOnlyWhenATrayHostShowsIt) {
  for (bool host : {false, true}) {
    SCOPED_TRACE(host ? "tray host" : "no tray host");
    auto window = Start();
    QMainWindow& form = window->Window();
    window->Tray().ForceHost = host;
    form.show();
    form.showMinimized();
    QCoreApplication::processEvents();
    // Without a tray host nothing would bring a hidden window back.
    EXPECT_EQ(form.isHidden(), host);
    // A single click restores: many hosts send no double click.
    emit window->Tray().Activated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
  }
}

TEST_F(Window, TheTrayMenuEndsTheProgramFromTheTray) {
  auto window = Start();
  window->Tray().ForceHost = true;
  window->Window().show();
  window->Window().showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->Window().isHidden());
  const auto closed = ClosedSpy(*window);
  ASSERT_TRUE(window->Trigger("Exit2"));
  EXPECT_EQ(closed->count(), 1);
  EXPECT_TRUE(QFile::exists(Path("Bidwarden.ini")));

  auto again = Start();
  again->Tray().ForceHost = true;
  again->Window().showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(again->Window().isHidden());
  ASSERT_TRUE(again->Trigger("Show"));
  EXPECT_TRUE(again->Window().isVisible());
  EXPECT_FALSE(again->Window().isMinimized());
}

TEST_F(Window, HintsGoToPanelZeroAndLeaveTheOtherPanels) {
  auto window = Start();
  window->Window().show();
  window->Face().SetStatusPanel(1, Sj("ウォッチリストを取得中"));
  // A toolbar button's hint arrives as a status-tip event from the button.
  auto& refresh = window->Find<QToolButton>("btnRefresh");
  QStatusTipEvent tip(refresh.statusTip());
  QApplication::sendEvent(&refresh, &tip);
  EXPECT_EQ(window->Panel(0), U("全ての項目を更新します"));
  EXPECT_TRUE(window->Find<QLabel>("Panel1").isVisible());
  EXPECT_EQ(window->Panel(1), U("ウォッチリストを取得中"));
  // A menu item's hint, also in the item menus.
  auto& items = window->Find<QMenu>("PopupMenu1");
  emit items.hovered(&window->Action("BidNow"));
  EXPECT_EQ(window->Panel(0), U("入札を行います"));
  emit items.aboutToHide();
  EXPECT_EQ(window->Panel(0), QString());
}

TEST_F(Window, PanelsAndMessagesShowAPagesMarkupAsText) {
  auto window = Start();
  window->Window().show();
  // As rich text the image would make a panel or the message 300 pixels high.
  const std::string markup = "<img src=\"x.png\" width=\"20\" height=\"300\"><b>x</b>";
  window->Face().SetStatusPanel(1, markup);
  EXPECT_EQ(window->Panel(1), QStr(markup));
  EXPECT_LT(window->Find<QLabel>("Panel1").sizeHint().height(), 100);
  for (const char* panel : {"Panel0", "Panel1", "Panel2", "Panel3"})
    EXPECT_EQ(window->Find<QLabel>(panel).textFormat(), Qt::PlainText);
  std::optional<Qt::TextFormat> shown;
  outside.answer = [&](QDialog& d) {
    if (auto* box = qobject_cast<QMessageBox*>(&d)) shown = box->textFormat();
    return int(QMessageBox::Ok);
  };
  window->Face().ShowMessage("'" + markup + "'", TMessageIcon::Warning, TMessageButtons::Ok);
  EXPECT_EQ(shown, Qt::PlainText);
}

TEST_F(Window, ListsAndTabsAsTheHandlersExpectThem) {
  auto window = Start();
  auto& tabs = window->Find<QTabWidget>("PageControl1");
  ASSERT_EQ(tabs.count(), 8);
  const char* captions[] = {"ウォッチリスト", "入札", "出品中",   "落札",
                            "終了分",         "検索", "入札予約", "ウォッチ(終了)"};
  for (int i = 0; i < 8; ++i) {
    QTreeView& view = window->View(i);
    EXPECT_EQ(tabs.tabText(i), U(captions[i]));
    EXPECT_TRUE(tabs.widget(i)->isAncestorOf(&view)) << i;
    EXPECT_EQ(view.model(), &window->List(i)) << i;
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view.selectionMode(),
              i == 6 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  }
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_FALSE(window->Find<QToolButton>("btnStop").isEnabled());  // not busy at start
  const int widths[] = {300, 200, 100};
  for (int i = 0; i < 3; ++i) {
    const std::string panel = "Panel" + std::to_string(i);
    EXPECT_EQ(window->Find<QLabel>(panel.c_str()).width(), widths[i]);
  }
  EXPECT_EQ(window->Find<QPlainTextEdit>("Log").height(), 65);
  EXPECT_EQ(window->Action("NewList").shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_FALSE(window->Action("LumpAdd").isEnabled());
  EXPECT_FALSE(window->Action("LumpDelete").isEnabled());
  EXPECT_FALSE(
      window->Find<QPushButton>("NextPage").isVisibleTo(&window->Find<QWidget>("TabSheet6")));
}

}  // namespace
}  // namespace bw
