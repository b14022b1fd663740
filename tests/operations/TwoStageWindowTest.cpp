// Bids in two stages in the real window against the sim: the preview goes
// PreviewLead seconds ahead, only the place-bid in the reservation's second;
// a preview that fails or comes late leaves the bid to go in one stage.
#include <QDir>

#include <algorithm>

#include "SnipeWindow.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;
const std::string kEnd = "07/20 23:30:00";

// Three reservations, two in one second and one two seconds later, ticked
// through: the bid requests the sim saw in the seconds that matter.
struct TSeconds {
  V at1450, at1452, at1500, at1502;
};

class TwoStageWindow : public test::TSnipeWindow {
protected:
  void ExpectSeconds(int lead, const TSeconds& want) {
    window->Settings().PreviewLead = lead;
    for (const char* id : {"b101", "c202", "d303"}) PutAuction(id, At(23, 30, 0));
    AddReservation("b101", kEnd, "07/20 23:15:00");
    AddReservation("c202", kEnd, "07/20 23:15:00");
    AddReservation("d303", kEnd, "07/20 23:15:02");
    TickThrough(At(23, 14, 45), At(23, 15, 5));
    // The early previews of one second go side by side, in either order.
    V early = BidsIn(At(23, 14, 50));
    std::sort(early.begin(), early.end());
    EXPECT_EQ(early, want.at1450);
    EXPECT_EQ(BidsIn(At(23, 14, 52)), want.at1452);
    EXPECT_EQ(BidsIn(At(23, 15, 0)), want.at1500);
    EXPECT_EQ(BidsIn(At(23, 15, 2)), want.at1502);
    EXPECT_EQ(Bids().size(), 6u);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(State(r), Sj("入札成功")) << r;
    // The tokens were never on disk after their answers were read.
    EXPECT_TRUE(QDir(window->DataPath({})).entryList({QStringLiteral("bid_pre_*")}).isEmpty());
    EXPECT_EQ(window->LogText().contains(QString::fromUtf8("（事前）、入札 07/20 23:15:00.")),
              lead > 0);
  }
};

TEST_F(TwoStageWindow, EachReservationsSecondGetsOnlyItsPlaceBid) {
  ExpectSeconds(10, {{"preview b101", "preview c202"},
                     {"preview d303"},
                     {"placebid b101", "placebid c202"},
                     {"placebid d303"}});
}

TEST_F(TwoStageWindow, WithoutALeadBothRequestsGoInTheSecondAsBefore) {
  ExpectSeconds(0, {{},
                    {},
                    {"preview b101", "placebid b101", "preview c202", "placebid c202"},
                    {"preview d303", "placebid d303"}});
}

TEST_F(TwoStageWindow, AFailedEarlyPreviewFallsBackToOneStageInTheSecond) {
  PutAuction("b101", At(23, 30, 0));
  AddReservation("b101", kEnd, "07/20 23:15:00");
  service.SetFault("/jp/show/bid_preview", {sim::Fault::Kind::Status, 503, "", 0ms, 0, 1});
  TickThrough(At(23, 14, 48), At(23, 15, 1));
  EXPECT_EQ(BidsIn(At(23, 14, 50)), V{"preview b101"});
  EXPECT_EQ(BidsIn(At(23, 15, 0)), (V{"preview b101", "placebid b101"}));
  EXPECT_EQ(State(0), Sj("入札成功"));
  EXPECT_TRUE(window->LogText().contains(
      QString::fromUtf8("入札確認を事前に取得できませんでした。入札時に取得します")));
}

TEST_F(TwoStageWindow, APreviewStillOnItsWayAtTheSecondIsDroppedAndTheBidGoesInOneStage) {
  PutAuction("b101", At(23, 30, 0));
  AddReservation("b101", kEnd, "07/20 23:15:00");
  service.SetFault("/jp/show/bid_preview", {sim::Fault::Kind::Stall, 503, "", 1500ms, 0, 1});
  SetNow(At(23, 14, 50));
  window->Tick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Bids().empty(); }, 5000));
  // Its answer is not back when the second comes.
  SetNow(At(23, 15, 0));
  window->Tick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(BidsIn(At(23, 15, 0)), (V{"preview b101", "placebid b101"}));
  EXPECT_EQ(Bids().size(), 3u);  // the late answer sends nothing more
  EXPECT_EQ(State(0), Sj("入札成功"));
  EXPECT_TRUE(QDir(window->DataPath({})).entryList({QStringLiteral("bid_pre_*")}).isEmpty());
}

}  // namespace
}  // namespace bw
