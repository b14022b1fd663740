// The window's transfer slots, busy state and stop command, offscreen, with
// real transfers to a loopback server.
#include "engine/transfer/TransferSlots.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "LoopbackServer.h"
#include "engine/transfer/HttpThread.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "window/Main.h"

namespace bw {
namespace {

using test::TLoopbackServer;
using test::TRawRequest;
using test::TScriptedAnswer;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class TransferSlots : public ::testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside outside;
  std::unique_ptr<TMainForm> form;

  void SetUp() override {
    form = std::make_unique<TMainForm>(outside, folder.path());
    form->Tick.Timer1.stop();
    form->AppSettings.ConnectCheck = false;
  }

  void AnswerYes() {
    outside.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  }
  QStringList LogLines() const { return form->Log->toPlainText().split(QLatin1Char('\n')); }
  QString Panel(int i) const { return form->StatusPanels[static_cast<size_t>(i)]->text(); }
  QByteArray Data(const char* name) const {
    QFile f(form->DataFolder + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  struct TCommandState {
    bool stop, mnStop, refresh, mnRefresh, newList, find, detailNew, forget, remember;
  };
  TCommandState Commands() const {
    return {form->btnStop->isEnabled(),   form->mnStop->isEnabled(),  form->btnRefresh->isEnabled(),
            form->mnRefresh->isEnabled(), form->NewList->isEnabled(), form->btnFind->isEnabled(),
            form->DetailNew->isEnabled(), form->Forget->isEnabled(),  form->Remember->isEnabled()};
  }
  static bool Same(const TCommandState& a, const TCommandState& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
};

TScriptedAnswer SlowBody(std::size_t bytes, int pauseMs = 5) {
  TScriptedAnswer a;
  a.body = std::string(bytes, 's');
  a.chunk = 1024;
  a.pause = std::chrono::milliseconds(pauseMs);
  return a;
}

TEST_F(TransferSlots, BusyAndIdleCommandSets) {
  for (const bool rememberBefore : {false, true}) {
    form->Remember->setEnabled(rememberBefore);
    form->AppendFlag = true;
    form->EnterBusy();
    EXPECT_TRUE(Same(Commands(), {true, true, false, false, false, false, false, false, false}));
    EXPECT_FALSE(form->AppendFlag);

    form->Remember->setEnabled(rememberBefore);
    form->LeaveBusy();
    EXPECT_TRUE(
        Same(Commands(), {false, false, true, true, true, true, true, true, rememberBefore}));
  }
}

TEST_F(TransferSlots, EndOfWorkWaitsForEveryDueRefresh) {
  for (TDue due : {TDue::Watch, TDue::Bidding, TDue::Selling, TDue::Won, TDue::Closed,
                   TDue::WatchDetail, TDue::BiddingDetail}) {
    form->EnterBusy();
    form->SetStatusPanel(1, "working");
    form->Refresh.RaiseDue(due);
    form->EndOfWork();
    EXPECT_TRUE(form->btnStop->isEnabled());
    EXPECT_EQ(Panel(1), U("working"));
    form->Refresh.Stop();
  }
  form->SetStatusPanel(2, "42");
  form->EndOfWork();
  EXPECT_FALSE(form->btnStop->isEnabled());
  EXPECT_TRUE(Panel(1).isEmpty());
  EXPECT_TRUE(Panel(2).isEmpty());
}

TEST_F(TransferSlots, StopWithNothingRunning) {
  // No: nothing changes.
  form->EnterBusy();
  form->Refresh.RaiseDue(TDue::Bidding);
  form->SetStatusPanel(1, "busy");
  form->btnStopClick();
  EXPECT_EQ(outside.dialogTexts, QStringList{U("中止しますか？")});
  EXPECT_TRUE(form->Refresh.State().BiddingDue);
  EXPECT_TRUE(form->btnStop->isEnabled());
  EXPECT_EQ(Panel(1), U("busy"));

  // Yes: flags and walk reset (a walk stopped on its way: see the refresh
  // window tests), idle at once, both panels empty.
  AnswerYes();
  form->Refresh.RaiseDue(TDue::WatchDetail);
  form->btnStopClick();
  EXPECT_FALSE(form->Refresh.State().AnyDue());
  EXPECT_FALSE(form->Refresh.State().ListTransferActive);
  EXPECT_EQ(form->Refresh.State().DetailWalkList, -1);
  EXPECT_EQ(form->Refresh.State().DetailWalkRow, 0);
  EXPECT_TRUE(Same(Commands(), {false, false, true, true, true, true, true, true, false}));
  EXPECT_TRUE(Panel(1).isEmpty());
  EXPECT_TRUE(Panel(2).isEmpty());
  EXPECT_EQ(LogLines().last(), U("中止します"));
}

TEST_F(TransferSlots, MenuStopIsTheToolbarStop) {
  form->EnterBusy();
  form->mnStop->trigger();
  form->btnStop->click();
  EXPECT_EQ(outside.dialogTexts, (QStringList{U("中止しますか？"), U("中止しますか？")}));
}

TEST_F(TransferSlots, StopDuringADownloadEndsItAfterTheCurrentPiece) {
  const std::size_t size = 600 * 1024;
  TLoopbackServer server([&](const TRawRequest&) { return SlowBody(size); });
  int completions = 0;
  bool stoppedAtCompletion = false;
  form->EnterBusy();
  ASSERT_TRUE(form->StartTransfer(
      TSlot::ListThread, "http://" + server.Address() + "/jp/show/mystatus?select=bidding", false,
      QStringLiteral("bidding.html"),
      [&](const TTransferOutcome& outcome) {
        stoppedAtCompletion = outcome.Stopped();
        ++completions;
        form->EndOfWork();
      },
      Sj("入札を取得中")));
  EXPECT_NE(form->Slot(TSlot::ListThread), nullptr);
  EXPECT_EQ(Panel(1), U("入札を取得中"));
  EXPECT_EQ(LogLines().last(), U("入札を取得中"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Panel(2).endsWith(U("バイト受信")) && !Panel(2).startsWith(QLatin1Char('0')); },
      10000));
  EXPECT_TRUE(form->AnyTransferRunning());

  AnswerYes();
  form->btnStopClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, 10000));
  EXPECT_TRUE(stoppedAtCompletion) << "the completion hears that its transfer was stopped";
  const QStringList log = LogLines();
  const auto stopAt = log.indexOf(U("中止します"));
  ASSERT_GE(stopAt, 0);
  EXPECT_EQ(log.mid(stopAt + 1), QStringList{U("通信終了")});
  const QByteArray partial = Data("bidding.html");
  EXPECT_GT(partial.size(), 0);
  EXPECT_LT(partial.size(), static_cast<qsizetype>(size));
  EXPECT_FALSE(form->AnyTransferRunning());
  EXPECT_FALSE(form->btnStop->isEnabled());
  EXPECT_EQ(form->Slot(TSlot::ListThread), nullptr);
}

TEST_F(TransferSlots, ATakenOverSlotKeepsItsWorkerReachable) {
  TLoopbackServer server([](const TRawRequest& r) {
    return r.target == "/slow" ? SlowBody(2000 * 1024) : TScriptedAnswer{};
  });
  const std::string base = "http://" + server.Address();
  std::vector<std::string> done;
  form->StartTransfer(TSlot::ListThread, base + "/slow", false, QStringLiteral("bidding.html"),
                      [&](const TTransferOutcome&) { done.push_back("older"); }, {});
  THttpThread* older = form->Slot(TSlot::ListThread);
  form->StartTransfer(TSlot::ListThread, base + "/fast", false, QStringLiteral("b1.html"),
                      [&](const TTransferOutcome&) { done.push_back("newer"); }, {});
  THttpThread* newer = form->Slot(TSlot::ListThread);
  EXPECT_NE(older, newer);
  EXPECT_EQ(form->Slot(TSlot::ListThread), newer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 1; }, 10000));
  EXPECT_EQ(done, std::vector<std::string>{"newer"});
  // The newer completion emptied the slot; the older worker still runs in it.
  EXPECT_EQ(form->Slot(TSlot::ListThread), older);
  EXPECT_TRUE(form->AnyTransferRunning());

  // The close question sees it.
  form->close();
  EXPECT_EQ(outside.dialogTexts.last(), U("終了しますか？"));
  EXPECT_FALSE(form->Closing);

  AnswerYes();
  form->btnStopClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 10000));
  EXPECT_EQ(form->Slot(TSlot::ListThread), nullptr);
  EXPECT_FALSE(form->AnyTransferRunning());
}

TEST_F(TransferSlots, TransfersOfOneAnswerFileNeverOverlap) {
  TLoopbackServer server([&](const TRawRequest& r) {
    TScriptedAnswer a = SlowBody(30 * 1024, 2);
    a.body = r.target;  // each answer names its request
    return a;
  });
  const std::string base = "http://" + server.Address();
  std::vector<std::string> readBack;
  std::vector<std::size_t> requestsSeen;
  auto done = [&] {
    return [&](const TTransferOutcome&) {
      readBack.push_back(Data("watchlist.html").toStdString());
      requestsSeen.push_back(server.RequestCount());
    };
  };
  // A watch-list refresh and a login write the same file from two slots.
  form->StartTransfer(TSlot::WatchThread, base + "/watch", false, QStringLiteral("watchlist.html"),
                      done(), {});
  form->StartTransfer(TSlot::LoginThread, base + "/login", false, QStringLiteral("watchlist.html"),
                      done(), {});
  EXPECT_TRUE(form->Slot(TSlot::LoginThread) != nullptr);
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
    return new THttpThread("http://127.0.0.1:9/", false, {}, settings, outside, {});
  };
  THttpThread* slot = nullptr;
  THttpThread* other = nullptr;
  THttpThread* page = worker();
  THttpThread* dialog = worker();
  THttpThread* mail = worker();
  TTransfers transfers;
  EXPECT_FALSE(transfers.Add(page, &slot, QStringLiteral("w1.html"), false, true, true));
  EXPECT_TRUE(transfers.Add(dialog, &slot, QStringLiteral("b1.html"), true, false, true));
  // Others go as they always did.
  EXPECT_TRUE(transfers.Add(mail, &other, QStringLiteral("mail.html"), false, false, true));
  EXPECT_TRUE(transfers.TakeStartable(true).empty());
  EXPECT_TRUE(transfers.TakeStartable(false).empty());  // shut, but the first one still runs
  transfers.Remove(dialog);
  delete dialog;
  EXPECT_TRUE(transfers.TakeStartable(true).empty());
  EXPECT_EQ(transfers.TakeStartable(false), std::vector<THttpThread*>{page});
}

TEST_F(TransferSlots, TheCloseQuestionOnlyWhileATransferRuns) {
  TLoopbackServer server([](const TRawRequest&) { return SlowBody(1000 * 1024); });
  form->show();
  form->close();
  EXPECT_TRUE(outside.dialogTexts.isEmpty());
  EXPECT_TRUE(form->Closing);
  // Nothing starts once the window closes.
  EXPECT_FALSE(form->StartTransfer(TSlot::FindThread, "http://" + server.Address() + "/", false,
                                   QStringLiteral("find.html"), [](const TTransferOutcome&) {},
                                   {}));
  EXPECT_EQ(form->Slot(TSlot::FindThread), nullptr);
  EXPECT_EQ(server.RequestCount(), 0u);
}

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
  form->StartTransfer(TSlot::BidThread, base + "/stall", false, QStringLiteral("bid_pre.html"),
                      [&](const TTransferOutcome&) { ++completions; }, {});
  form->StartTransfer(TSlot::ListThread, base + "/slow", false, QStringLiteral("won.html"),
                      [&](const TTransferOutcome&) { ++completions; }, {});
  form->StartTransfer(TSlot::WatchThread, base + "/slow", false, QStringLiteral("won.html"),
                      [&](const TTransferOutcome&) { ++completions; }, {});  // waits for the file
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Panel(2).startsWith(U("通信開始")); }, 10000));
  const auto t0 = std::chrono::steady_clock::now();
  form.reset();
  QCoreApplication::processEvents();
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
  for (TSlot slot : kAllSlots)
    form->StartTransfer(slot, base, false, QStringLiteral("f%1.html").arg(n++),
                        [&](const TTransferOutcome&) { ++completions; }, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.RequestCount() == 7; }, 10000));
  const auto t0 = std::chrono::steady_clock::now();
  form.reset();
  QCoreApplication::processEvents();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace bw
