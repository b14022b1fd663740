// The transfer slots, busy state and stop command behind the window,
// offscreen, with real transfers to a loopback server.
#include "engine/transfer/TransferSlots.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "LoopbackServer.h"
#include "engine/transfer/HttpThread.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "readers/Fixtures.h"
#include "support/FakeOutside.h"
#include "support/WindowDriver.h"

namespace bw {
namespace {

using test::TLoopbackServer;
using test::TRawRequest;
using test::TScriptedAnswer;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Drives a whole window with a fake outside, its data files in a temporary folder. The window is
// declared last, so it is destroyed first, while the folder and the outside it was built with
// still exist.
class TransferSlots : public ::testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;
  std::unique_ptr<test::TWindowDriver> window;

  void SetUp() override {
    window = std::make_unique<test::TWindowDriver>(outside, folder.path());
    window->HoldTick();
    window->Settings().ConnectCheck = false;
  }

  TTransferService& Transfers() { return window->Engine().Transfers(); }
  TRefreshCycle& Refresh() { return window->Engine().Refresh(); }
  // Null once no worker is left in the slot; with several in it, the newest one.
  const THttpThread* Slot(TSlot slot) { return Transfers().SlotWorker(slot); }
  // The stop button is enabled when busy and disabled when idle, so its state tells the two apart.
  bool Stopping() { return window->Find<QToolButton>("btnStop").isEnabled(); }
  // What a panel shows before the work that may change it.
  void ShowInPanel(int i, const char* text) {
    // The text is put straight into the label, so a later check can tell a panel that was left
    // alone from one that was emptied.
    const std::string name = "Panel" + std::to_string(i);
    window->Find<QLabel>(name.c_str()).setText(QString::fromUtf8(text));
  }

  // Holds for every later dialog of the test. Until it is called, questions count as not answered
  // with Yes, which the tests use for their "No" halves.
  void AnswerYes() {
    outside.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  }
  QStringList LogLines() { return window->LogText().split(QLatin1Char('\n')); }
  QString Panel(int i) { return window->Panel(i); }
  // "<missing>" keeps a file that cannot be opened apart from an empty one.
  QByteArray Data(const char* name) {
    QFile f(window->DataPath(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // The tests fill this by position, so a change in the order of the members must be made in
  // Commands() and in each expected list as well.
  struct TCommandState {
    bool stop, mnStop, refresh, mnRefresh, newList, find, detailNew, forget, remember;
  };
  TCommandState Commands() {
    test::TWindowDriver& w = *window;
    return {w.Find<QToolButton>("btnStop").isEnabled(),
            w.Action("mnStop").isEnabled(),
            w.Find<QToolButton>("btnRefresh").isEnabled(),
            w.Action("mnRefresh").isEnabled(),
            w.Action("NewList").isEnabled(),
            w.Find<QPushButton>("btnFind").isEnabled(),
            w.Action("DetailNew").isEnabled(),
            w.Action("Forget").isEnabled(),
            w.Action("Remember").isEnabled()};
  }
  // Comparing raw bytes works because the struct holds nothing but bools and so has no padding; a
  // member of a wider type could bring padding bytes that differ between equal states.
  static bool Same(const TCommandState& a, const TCommandState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

// The pauses set how long a transfer lasts at least: 600 KiB is 600 pieces of 1024 bytes, and at 5
// ms each that takes about 3 seconds, enough for a test to act in the middle of the body.
TScriptedAnswer SlowBody(std::size_t bytes, int pauseMs = 5) {
  TScriptedAnswer a;
  a.body = std::string(bytes, 's');
  a.chunk = 1024;
  a.pause = std::chrono::milliseconds(pauseMs);
  return a;
}

TEST_F(TransferSlots, BusyAndIdleCommandSets) {
  // The reader appends as it is told, busy or not: a command entering the
  // busy state while a chain runs does not make its next page replace the
  // pages before.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(test::FixturePath("status_watch.html")),
                          window->DataPath(QStringLiteral("watchlist.html"))));
  TPageReader& reader = window->Engine().PageReader();
  std::string link;
  // Remember is tried both ways because it is the one command that going idle does not set:
  // EndOfWork must leave it as it stood just before.
  for (const bool rememberBefore : {false, true}) {
    window->Action("Remember").setEnabled(rememberBefore);
    // The false tells the reader to replace the rows, so the second turn of the loop does not
    // build on the rows of the first.
    ASSERT_TRUE(reader.ReadStatusPage(QStringLiteral("watchlist.html"), 0, false, link));
    Transfers().EnterBusy();
    EXPECT_TRUE(Same(Commands(), {true, true, false, false, false, false, false, false, false}));
    ASSERT_TRUE(reader.ReadStatusPage(QStringLiteral("watchlist.html"), 0, true, link));
    // Two reads of one file give 8 rows, four from each; had the busy state made the second read
    // replace the first, four would be left.
    EXPECT_EQ(window->List(0).RowCount(), 8);

    window->Action("Remember").setEnabled(rememberBefore);
    Transfers().EndOfWork();  // nothing due: idle
    EXPECT_TRUE(
        Same(Commands(), {false, false, true, true, true, true, true, true, rememberBefore}));
  }
}

// Each of the seven kinds is raised alone, since any single one must be enough to keep the window
// busy and its panels untouched when a piece of work ends.
TEST_F(TransferSlots, EndOfWorkWaitsForEveryDueRefresh) {
  for (TDue due : {TDue::Watch, TDue::Bidding, TDue::Selling, TDue::Won, TDue::Closed,
                   TDue::WatchDetail, TDue::BiddingDetail}) {
    Transfers().EnterBusy();
    ShowInPanel(1, "working");
    Refresh().RaiseDue(due);
    Transfers().EndOfWork();
    EXPECT_TRUE(Stopping());
    EXPECT_EQ(Panel(1), U("working"));
    // Clears the flag just raised, so the next turn tests its own kind alone and the EndOfWork
    // after the loop finds nothing due.
    Refresh().Stop();
  }
  ShowInPanel(2, "42");
  Transfers().EndOfWork();
  EXPECT_FALSE(Stopping());
  EXPECT_TRUE(Panel(1).isEmpty());
  EXPECT_TRUE(Panel(2).isEmpty());
}

// The stop command asks even when no transfer runs, since a due refresh or a walk can still be
// pending.
TEST_F(TransferSlots, StopWithNothingRunning) {
  // No: nothing changes.
  Transfers().EnterBusy();
  Refresh().RaiseDue(TDue::Bidding);
  ShowInPanel(1, "busy");
  ASSERT_TRUE(window->Click("btnStop"));
  EXPECT_EQ(outside.dialogTexts, QStringList{U("中止しますか？")});
  EXPECT_TRUE(Refresh().State().BiddingDue);
  EXPECT_TRUE(Stopping());
  EXPECT_EQ(Panel(1), U("busy"));

  // Yes: flags and walk reset (a walk stopped on its way: see the refresh
  // window tests), idle at once, both panels empty.
  AnswerYes();
  // Bidding is still due from the "No" half, so two flags are up now and the stop has to clear
  // both.
  Refresh().RaiseDue(TDue::WatchDetail);
  ASSERT_TRUE(window->Click("btnStop"));
  EXPECT_FALSE(Refresh().State().AnyDue());
  EXPECT_FALSE(Refresh().State().ListTransferActive);
  // A list of -1 with row 0 means that no walk is under way.
  EXPECT_EQ(Refresh().State().DetailWalkList, -1);
  EXPECT_EQ(Refresh().State().DetailWalkRow, 0);
  // Remember is expected off here: EnterBusy disabled it, and going idle does not turn it back on.
  EXPECT_TRUE(Same(Commands(), {false, false, true, true, true, true, true, true, false}));
  EXPECT_TRUE(Panel(1).isEmpty());
  EXPECT_TRUE(Panel(2).isEmpty());
  EXPECT_EQ(LogLines().last(), U("中止します"));
}

// The question is not answered with Yes, so the first stop changes nothing and the button is still
// enabled for the second; both ways must ask the same thing.
TEST_F(TransferSlots, MenuStopIsTheToolbarStop) {
  Transfers().EnterBusy();
  EXPECT_TRUE(window->Trigger("mnStop"));
  EXPECT_TRUE(window->Click("btnStop"));
  EXPECT_EQ(outside.dialogTexts, (QStringList{U("中止しますか？"), U("中止しますか？")}));
}

// Follows one stopped transfer to its end: the completion still runs, once, and learns of the stop
// from its outcome, while the part already received stays in the answer file.
TEST_F(TransferSlots, StopDuringADownloadEndsItAfterTheCurrentPiece) {
  const std::size_t size = 600 * 1024;
  TLoopbackServer server([&](const TRawRequest&) { return SlowBody(size); });
  int completions = 0;
  bool stoppedAtCompletion = false;
  Transfers().EnterBusy();
  ASSERT_TRUE(Transfers().StartTransfer(
      TSlot::ListThread, "http://" + server.Address() + "/jp/show/mystatus?select=bidding", false,
      QStringLiteral("bidding.html"),
      [&](const TTransferOutcome& outcome) {
        stoppedAtCompletion = outcome.Stopped();
        ++completions;
        // The completion has to report the end of its work; this call is what takes the window out
        // of the busy state.
        Transfers().EndOfWork();
      },
      Sj("入札を取得中")));
  // Nothing has waited for events yet, so the slot, the panel and the log line must all be set by
  // the StartTransfer call itself.
  EXPECT_NE(Slot(TSlot::ListThread), nullptr);
  EXPECT_EQ(Panel(1), U("入札を取得中"));
  EXPECT_EQ(LogLines().last(), U("入札を取得中"));
  // A count that begins with "0" means nothing has arrived yet. Waiting for another one makes sure
  // that the stop falls within the body and that the partial file is not empty.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Panel(2).endsWith(U("バイト受信")) && !Panel(2).startsWith(QLatin1Char('0')); },
      10000));
  EXPECT_TRUE(Transfers().AnyTransferRunning());

  AnswerYes();
  ASSERT_TRUE(window->Click("btnStop"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 10000));
  EXPECT_TRUE(stoppedAtCompletion) << "the completion hears that its transfer was stopped";
  const QStringList log = LogLines();
  const auto stopAt = log.indexOf(U("中止します"));
  ASSERT_GE(stopAt, 0);
  // The worker's ordinary closing line is all that may follow the stop: a stopped transfer logs no
  // error.
  EXPECT_EQ(log.mid(stopAt + 1), QStringList{U("通信終了")});
  const QByteArray partial = Data("bidding.html");
  EXPECT_GT(partial.size(), 0);
  EXPECT_LT(partial.size(), static_cast<qsizetype>(size));
  EXPECT_FALSE(Transfers().AnyTransferRunning());
  EXPECT_FALSE(Stopping());
  EXPECT_EQ(Slot(TSlot::ListThread), nullptr);
}

// Starting a second transfer in an occupied slot does not end the first. The slot shows the newest
// worker, falls back to the older one when the newest is done, and the stop command and the close
// question still reach that older one.
TEST_F(TransferSlots, ATakenOverSlotKeepsItsWorkerReachable) {
  TLoopbackServer server([](const TRawRequest& r) {
    return r.target == "/slow" ? SlowBody(2000 * 1024) : TScriptedAnswer{};
  });
  const std::string base = "http://" + server.Address();
  std::vector<std::string> done;
  Transfers().EnterBusy();  // stop is offered
  // 2000 pieces with 5 ms between them take about 10 seconds, so this transfer is still running
  // when the short one completes.
  Transfers().StartTransfer(TSlot::ListThread, base + "/slow", false,
                            QStringLiteral("bidding.html"),
                            [&](const TTransferOutcome&) { done.push_back("older"); }, {});
  const THttpThread* older = Slot(TSlot::ListThread);
  Transfers().StartTransfer(TSlot::ListThread, base + "/fast", false, QStringLiteral("b1.html"),
                            [&](const TTransferOutcome&) { done.push_back("newer"); }, {});
  const THttpThread* newer = Slot(TSlot::ListThread);
  EXPECT_NE(older, newer);
  EXPECT_EQ(Slot(TSlot::ListThread), newer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, 10000));
  EXPECT_EQ(done, std::vector<std::string>{"newer"});
  // The newer completion emptied the slot; the older worker still runs in it.
  EXPECT_EQ(Slot(TSlot::ListThread), older);
  EXPECT_TRUE(Transfers().AnyTransferRunning());

  // The close question sees it.
  window->Close();
  EXPECT_EQ(outside.dialogTexts.last(), U("終了しますか？"));
  EXPECT_FALSE(window->Closing());

  AnswerYes();
  // Neither completion calls EndOfWork, so the stop button is still enabled from EnterBusy. The
  // second entry in the list can come only from the older worker, which proves that the stop
  // reached it.
  ASSERT_TRUE(window->Click("btnStop"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 10000));
  EXPECT_EQ(Slot(TSlot::ListThread), nullptr);
  EXPECT_FALSE(Transfers().AnyTransferRunning());
}

// Both transfers name one answer file, so the second is held back until the completion of the
// first has read that file, even though they use different slots.
TEST_F(TransferSlots, TransfersOfOneAnswerFileNeverOverlap) {
  TLoopbackServer server([&](const TRawRequest& r) {
    TScriptedAnswer a = SlowBody(30 * 1024, 2);
    // The file then shows whose answer it holds, and a mixed or overwritten one would not match.
    a.body = r.target;  // each answer names its request
    return a;
  });
  const std::string base = "http://" + server.Address();
  std::vector<std::string> readBack;
  std::vector<std::size_t> requestsSeen;
  // Builds a new completion for each transfer; both record into the same two lists, so the order
  // of the entries is the order of completion.
  auto done = [&] {
    return [&](const TTransferOutcome&) {
      readBack.push_back(Data("watchlist.html").toStdString());
      // The count is taken while the completion runs: the first must see 1, and would see 2 if the
      // other request had been sent early.
      requestsSeen.push_back(server.RequestCount());
    };
  };
  // A watch-list refresh and a login write the same file from two slots.
  Transfers().StartTransfer(TSlot::WatchThread, base + "/watch", false,
                            QStringLiteral("watchlist.html"), done(), {});
  Transfers().StartTransfer(TSlot::LoginThread, base + "/login", false,
                            QStringLiteral("watchlist.html"), done(), {});
  // A transfer that waits for its file already occupies its slot.
  EXPECT_TRUE(Slot(TSlot::LoginThread) != nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return readBack.size() == 2; }, 10000));
  // Each completion read its own answer, whole; the second was sent only
  // after the first had been read.
  EXPECT_EQ(readBack, (std::vector<std::string>{"/watch", "/login"}));
  EXPECT_EQ(requestsSeen, (std::vector<std::size_t>{1, 2}));
}

// A transfer that yields to the quiet window waits while it is open; a first
// one of its slot (a bid dialog's item page) goes ahead of it meanwhile, and
// it then waits for that one too, never beside it.
TEST(TransferQueue, AYieldingTransferWaitsForTheQuietWindowAndNeverGoesBesideAFirstOne) {
  TFakeOutside outside;
  const TAppSettings settings;
  const auto worker = [&] {
    // The test never resumes these workers; it looks only at which of them the queue lets go.
    return new THttpThread("http://127.0.0.1:9/", false, {}, settings, outside, {});
  };
  THttpThread* slot = nullptr;
  THttpThread* other = nullptr;
  THttpThread* page = worker();
  THttpThread* dialog = worker();
  THttpThread* mail = worker();
  TTransfers transfers;
  // The three flags say whether the transfer is a first one of its slot, whether it yields to the
  // quiet window, and whether that window is open now. The result tells whether it may start at
  // once.
  EXPECT_FALSE(transfers.Add(page, &slot, QStringLiteral("w1.html"), false, true, true));
  EXPECT_TRUE(transfers.Add(dialog, &slot, QStringLiteral("b1.html"), true, false, true));
  // Others go as they always did.
  EXPECT_TRUE(transfers.Add(mail, &other, QStringLiteral("mail.html"), false, false, true));
  EXPECT_TRUE(transfers.TakeStartable(true).empty());
  EXPECT_TRUE(transfers.TakeStartable(false).empty());  // shut, but the first one still runs
  // Taken out of the queue before it is deleted, so the queue keeps no pointer to a dead worker.
  transfers.Remove(dialog);
  delete dialog;
  // The first one is gone, but the open window alone still holds the page back.
  EXPECT_TRUE(transfers.TakeStartable(true).empty());
  // Both reasons to wait are over now. The mail transfer is still in the queue, but with another
  // slot and another file it holds nothing up.
  EXPECT_EQ(transfers.TakeStartable(false), std::vector<THttpThread*>{page});
}

// With no transfer running the window closes without a question. After that a start is refused
// outright: it returns false, the slot stays empty and no request reaches the server.
TEST_F(TransferSlots, TheCloseQuestionOnlyWhileATransferRuns) {
  TLoopbackServer server([](const TRawRequest&) { return SlowBody(1000 * 1024); });
  window->Window().show();
  window->Close();
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  EXPECT_TRUE(window->Closing());
  // Nothing starts once the window closes.
  EXPECT_FALSE(Transfers().StartTransfer(TSlot::FindThread, "http://" + server.Address() + "/",
                                         false, QStringLiteral("find.html"),
                                         [](const TTransferOutcome&) {}, {}));
  EXPECT_EQ(Slot(TSlot::FindThread), nullptr);
  EXPECT_EQ(server.RequestCount(), 0u);
}

// Exit meets a worker in each of three states: waiting for an answer, in the middle of a body, and
// held back because another transfer is writing its file.
TEST_F(TransferSlots, ExitWithWorkersRunningNeitherHangsNorRunsCompletions) {
  TLoopbackServer server([](const TRawRequest& r) {
    TScriptedAnswer a;
    if (r.target == "/stall")
      a.stallBeforeAnswer = true;
    else
      a = SlowBody(4000 * 1024);
    return a;
  });
  const std::string base = "http://" + server.Address();
  int completions = 0;
  Transfers().StartTransfer(TSlot::BidThread, base + "/stall", false,
                            QStringLiteral("bid_pre.html"),
                            [&](const TTransferOutcome&) { ++completions; }, {});
  Transfers().StartTransfer(TSlot::ListThread, base + "/slow", false, QStringLiteral("won.html"),
                            [&](const TTransferOutcome&) { ++completions; }, {});
  Transfers().StartTransfer(TSlot::WatchThread, base + "/slow", false, QStringLiteral("won.html"),
                            [&](const TTransferOutcome&) { ++completions; },
                            {});  // waits for the file
  // Three transfers but two requests: the third shares won.html with the second and has not been
  // sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Panel(2).startsWith(U("通信開始")); }, 10000));
  const auto t0 = std::chrono::steady_clock::now();
  window.reset();
  // A completion that was still queued when the window went would run here and raise the counter,
  // so the zero below covers late ones too.
  QCoreApplication::processEvents();
  // The slow body alone would need about 20 seconds (4000 pieces, 5 ms apart), so a time under 3
  // shows that exit did not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  EXPECT_EQ(completions, 0);
}

// Exit ends stalled workers together, not one after another.
TEST_F(TransferSlots, ExitWithEverySlotStalledEndsAtOnce) {
  TLoopbackServer server([](const TRawRequest&) {
    TScriptedAnswer a;
    a.stallBeforeAnswer = true;
    return a;
  });
  const std::string base = "http://" + server.Address() + "/stall";
  int completions = 0;
  int n = 0;
  // Each slot gets a file of its own, f0.html onwards; with a shared name all but one would wait
  // for the file and the server would never count seven requests.
  for (TSlot slot : kAllSlots)
    Transfers().StartTransfer(slot, base, false, QStringLiteral("f%1.html").arg(n++),
                              [&](const TTransferOutcome&) { ++completions; }, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 7; }, 10000));
  const auto t0 = std::chrono::steady_clock::now();
  window.reset();
  QCoreApplication::processEvents();
  // One limit for all seven workers together: if exit waited for each in turn, their delays would
  // add up.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace bw
