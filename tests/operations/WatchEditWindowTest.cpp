// Watch-list editing in the real window against the in-process service: the
// service's list changes, and the list on screen follows from the answer alone.
#include <QAction>
#include <QToolButton>

#include <algorithm>

#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "operations/PagesWindow.h"

namespace bw::test {
namespace {

// Drives the watch-list edits through the window's menus or straight through TWatchListEdit, and
// compares three things afterwards: the requests the service received, the service's own watch
// list, and the rows on screen. The service and the screen are filled separately, by Put and
// AddRow, so a test can make them differ. An edit is answered later, so results are read after
// Settle, and the request count taken beforehand limits Targets to what the edit sent.
class WatchEditWindow : public TPagesWindow {
protected:
  void SetUp() override {
    TPagesWindow::SetUp();
    SignIn();
  }
  // Changes the service alone; a row on screen needs its own AddRow. The tests pass a negative
  // minutesLeft for auctions that are already over.
  void Put(const std::string& id, int minutesLeft, bool watched) {
    service.PutAuction(Auction(id, minutesLeft));
    if (watched) service.Watch("alice", {id});
  }
  // Sorted, so that a comparison does not depend on the order in which the service keeps the ids.
  // An account without a list gives an empty one.
  std::vector<std::string> Watched() {
    return service.Model().With([](const sim::WorldData& w) {
      auto it = w.watch.find("alice");
      std::vector<std::string> ids = it == w.watch.end() ? std::vector<std::string>{} : it->second;
      std::sort(ids.begin(), ids.end());
      return ids;
    });
  }
  // timeLeft is the text that decides whether a row counts as ended when the ended rows are
  // removed.
  static ListRow Row(const std::string& id, const std::string& timeLeft = "1") {
    return ListRow{"t", {id, "1,000", "bob", timeLeft, "-"}, 0};
  }
  bool Busy() const { return window->Find<QToolButton>("btnStop").isEnabled(); }
  TWatchListEdit& Edit() const { return window->Engine().WatchEdit(); }
  bool WatchClosedView() const { return window->Engine().Refresh().State().WatchClosedView; }
};

using V = std::vector<std::string>;

TEST_F(WatchEditWindow, RememberAddsTheSearchRowAndTheWatchListFollows) {
  Put("w1", 30, true);
  Put("c300", 60, false);
  AddRow(5, Row("c300"));
  Select(5, 0);
  const std::size_t before = service.Requests().size();
  OpenMenu("PopupMenu1");
  EXPECT_TRUE(window->Trigger("Remember"));
  EXPECT_TRUE(Busy());
  ASSERT_TRUE(Settle());
  const auto requests = RequestsFrom(before);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].host, "edit3.auctions.yahoo.co.jp");
  EXPECT_EQ(Targets(before), V{"/jp/config/remember?aID=c300"});
  EXPECT_EQ(Watched(), (V{"c300", "w1"}));
  // No row was put into list 0 by hand, so w1 is here for the same reason as c300: both came with
  // the answer.
  EXPECT_EQ(Ids(0), (V{"w1", "c300"}));
  EXPECT_FALSE(Busy());
}

TEST_F(WatchEditWindow, ForgetRemovesFromTheWatchListOrTheClosedWatchList) {
  struct Case {
    int tab;
    const char* id;
    const char* target;
    V shown;  // the tab's list after the answer
  };
  const Case cases[] = {
      {0, "w1", "/jp/uconfig/forget?aidlist=w1&&watchclosed=0", {"w2"}},
      {7, "e1", "/jp/uconfig/forget?aidlist=e1&&watchclosed=1", {"e2"}},
  };
  for (const Case& c : cases) {
    for (const char* id : {"w1", "w2"}) Put(id, 60, true);
    for (const char* id : {"e1", "e2"}) Put(id, -60, true);
    for (int list : {0, 7}) {
      // Both lists are filled afresh for each case, since the case before took a row out of one of
      // them.
      window->List(list).Clear();
      for (const std::string& id : (list == 0 ? V{"w1", "w2"} : V{"e1", "e2"}))
        AddRow(list, Row(id));
    }
    Select(c.tab, 0);
    const std::size_t before = service.Requests().size();
    OpenMenu("PopupMenu1");
    EXPECT_TRUE(window->Trigger("Forget")) << c.tab;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Targets(before), V{c.target}) << c.tab;
    EXPECT_EQ(Ids(c.tab), c.shown) << c.tab;
    // The other list is left as it was.
    EXPECT_EQ(Ids(7 - c.tab), (c.tab == 0 ? V{"e1", "e2"} : V{"w1", "w2"})) << c.tab;
    // Removing from the closed list must not leave the refresh turned to that list.
    EXPECT_FALSE(WatchClosedView());
    EXPECT_FALSE(Busy());
  }
}

TEST_F(WatchEditWindow, RemoveEndedSendsEveryEndedRowInOneRequest) {
  const std::string ended = Sj("終了");
  for (const char* id : {"e1", "x2", "e3", "e4", "e5"}) Put(id, -60, true);
  AddRow(7, Row("e1", ended));
  // Over at the service like the others, but its row does not say so. It stays, because the text
  // on screen decides.
  AddRow(7, Row("x2", "1"));
  AddRow(7, Row("e3", ended));
  AddRow(7, Row("e4", ended + " "));  // not exactly "終了"
  AddRow(7, Row("e5", ended));
  window->ShowTab(7);
  OpenMenu("Lump");
  ASSERT_TRUE(window->Action("ClosedDelete").isEnabled());
  std::size_t before = service.Requests().size();
  window->Trigger("ClosedDelete");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Targets(before),
            V{"/jp/uconfig/forget?aidlist=e1&&aidlist=e3&&aidlist=e5&&watchclosed=1"});
  EXPECT_EQ(Watched(), (V{"e4", "x2"}));
  V shown = Ids(7);
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (V{"e4", "x2"}));

  // No ended row on screen: nothing is sent.
  window->List(7).Clear();
  AddRow(7, Row("x2", "1"));
  before = service.Requests().size();
  window->Trigger("ClosedDelete");
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Targets(before).empty());
  EXPECT_FALSE(Busy());
}

TEST_F(WatchEditWindow, ARemovalListTooLongShowsTheMessageAndSendsNothing) {
  const std::string ended = Sj("終了");
  // Each id has nine characters, so it takes 19 in the address with "aidlist=" and "&&"; a hundred
  // of them come to about 1900.
  for (int i = 0; i < 100; ++i) AddRow(7, Row("b" + std::to_string(10000000 + i), ended));
  window->ShowTab(7);
  const std::size_t before = service.Requests().size();
  Edit().ClosedDeleteClick();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(Targets(before).empty());
  EXPECT_TRUE(fake.dialogTexts.contains(QString::fromUtf8("項目が多すぎます。")));
  EXPECT_FALSE(Busy());
  // The refused removal leaves the next watch-list refresh on the open list.
  EXPECT_FALSE(WatchClosedView());
}

TEST_F(WatchEditWindow, AnEditWhileTheWatchSlotIsBusyShowsAlreadyRunningAndSendsNothing) {
  Put("w1", 60, true);
  Put("c300", 60, false);
  AddRow(0, Row("w1"));
  AddRow(5, Row("c300"));
  // The delay holds the refresh's answer back for 800 ms, so the watch slot is still taken when
  // the two clicks below come.
  sim::Fault stall;
  stall.kind = sim::Fault::Kind::Stall;
  stall.delay = std::chrono::milliseconds(800);
  service.SetFault("/jp/show/mystatus", stall);
  window->Engine().Refresh().RaiseDue(TDue::Watch);
  fake.now = fake.now.addSecs(1);
  window->Tick();  // the watch-list refresh is in flight
  ASSERT_TRUE(window->Engine().Transfers().SlotBusy(TSlot::WatchThread));
  const std::size_t before = service.Requests().size();
  Select(0, 0);
  Edit().ForgetClick();
  Select(5, 0);
  Edit().RememberClick();
  const QString running = QString::fromUtf8("既に実行中です");
  // One message for each of the two clicks: removing and adding share the slot with the refresh.
  EXPECT_EQ(fake.dialogTexts.count(running), 2);
  ASSERT_TRUE(Settle());
  for (const std::string& t : Targets(before))
    EXPECT_EQ(t.find("/jp/uconfig/forget"), std::string::npos) << t;
  // Neither edit reached the service: w1 was not removed and c300 was not added.
  EXPECT_EQ(Watched(), (V{"w1"}));
}

}  // namespace
}  // namespace bw::test
