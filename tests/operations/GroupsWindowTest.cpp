// Win one of several in the real window against the sim: three reservations
// of one group, each fired in time order only when what became of those
// before it allows; and the reservation file with and without groups read
// and written back unchanged.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "SnipeWindow.h"
#include "engine/store/ListStore.h"
#include "ground/ListFile.h"
#include "ground/QtText.h"
#include "support/TestFiles.h"
#include "window/dialogs/BiddingBox.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

class GroupsWindow : public test::TSnipeWindow {
protected:
  // a101 ends 21:00, b202 21:30, c303 22:00; each bids ten seconds before.
  void AddGroupOfThree() {
    PutAuction("a101", At(21, 0, 0));
    PutAuction("b202", At(21, 30, 0));
    PutAuction("c303", At(22, 0, 0));
    AddReservation("a101", "07/20 21:00:00", "07/20 20:59:50", "1");
    AddReservation("b202", "07/20 21:30:00", "07/20 21:29:50", "1");
    AddReservation("c303", "07/20 22:00:00", "07/20 21:59:50", "1");
  }
  // The first member's bid, and its auction's end.
  void FireTheFirst() {
    TickThrough(At(20, 59, 35), At(20, 59, 52));
    ASSERT_EQ(State(0), Sj("入札成功"));
  }
  // Minutes after its end, then up to past the second one's second.
  void TickToTheSecondMember() {
    TickAt(At(21, 1, 0));
    TickAt(At(21, 15, 0));
    TickThrough(At(21, 29, 30), At(21, 29, 55));
  }
  std::vector<std::string> BidIds() const {
    V ids;
    for (const TBidSeen& b : Bids()) ids.push_back(b.what);
    return ids;
  }
};

TEST_F(GroupsWindow, OnceTheFirstIsWonTheOthersNeverFire) {
  AddGroupOfThree();
  FireTheFirst();
  TickToTheSecondMember();
  EXPECT_EQ(State(1), Sj("グループ落札済"));
  EXPECT_EQ(State(2), Sj("グループ落札済"));
  TickThrough(At(21, 59, 35), At(21, 59, 55));
  EXPECT_EQ(BidIds(), (V{"preview a101", "placebid a101"}));
  // On disk as well: a restart would not fire them either.
  const auto rows = ParseListFile(window->ListFile(test::kReservationList), kReservationLineFields);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].SubItems.at(4), Sj("グループ落札済"));
}

TEST_F(GroupsWindow, WhenTheFirstIsLostTheSecondFires) {
  AddGroupOfThree();
  FireTheFirst();
  service.RivalBid("a101", "carol", 9000);
  TickToTheSecondMember();
  EXPECT_EQ(BidsIn(At(21, 29, 50)), V{"placebid b202"});
  EXPECT_EQ(State(1), Sj("入札成功"));
  EXPECT_EQ(State(2), Sj("入札待ち"));
}

TEST_F(GroupsWindow, WhileTheFirstIsUndecidedTheSecondIsHeldAndTheUserTold) {
  AddGroupOfThree();
  FireTheFirst();
  // Its item page cannot be read: how its auction ended stays unknown.
  service.SetFault("/jp/auction/a101", {sim::Fault::Kind::Status, 503, "", 0ms, 0, -1});
  TickToTheSecondMember();
  EXPECT_EQ(State(1), Sj("グループ保留"));
  EXPECT_TRUE(BidsIn(At(21, 29, 50)).empty());
  EXPECT_TRUE(window->LogText().contains(QString::fromUtf8("（グループ保留）: item b202")));
  EXPECT_EQ(BidIds(), (V{"preview a101", "placebid a101", "preview b202"}));
}

TEST_F(GroupsWindow, TheDialogTakesTheGroupAndWarnsOfAMemberEndingTooClose) {
  // A member ends at 21:00; the new one at 21:10 bids at 20:55 with the
  // 15 minutes' lead, before the first result could be read.
  AddReservation("a101", "07/20 21:00:00", "07/20 20:45:00", "1");
  PutAuction("b202", At(21, 10, 0));
  window->List(0).AppendRow(
      ListRow{"item b202", {"b202", "1,000 " + Sj("円"), "-", Sj("3時間"), "-"}, 0});
  struct TSeen {
    bool inGroup1, inGroup2, withShortLead;
    QString group;
  };
  std::vector<TSeen> seen;
  fake.answer = [&](QDialog& d) {
    auto* box = qobject_cast<TBiddingBox*>(&d);
    if (!box) return int(QMessageBox::Ok);
    TSeen s;
    s.group = box->Group->text();
    box->Bid->setText(QStringLiteral("1500"));
    box->Group->setText(QStringLiteral("1"));
    s.inGroup1 = !box->GroupWarning->isHidden();
    box->Group->setText(QStringLiteral("2"));
    s.inGroup2 = !box->GroupWarning->isHidden();
    box->Group->setText(QStringLiteral("1"));
    box->Min->setText(QStringLiteral("5"));  // bids at 21:05: five minutes after the first end
    s.withShortLead = !box->GroupWarning->isHidden();
    box->Min->setText(QStringLiteral("15"));
    seen.push_back(s);
    return int(QDialog::Accepted);
  };
  window->SelectRow(0, 0);
  ASSERT_TRUE(window->Trigger("BidReserve"));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].inGroup1);
  EXPECT_FALSE(seen[0].inGroup2);
  EXPECT_FALSE(seen[0].withShortLead);
  EXPECT_EQ(seen[0].group, QString());
  ASSERT_EQ(window->List(test::kReservationList).RowCount(), 2);
  EXPECT_EQ(window->List(test::kReservationList).Row(1).SubItems,
            (V{"b202", "07/20 21:10:00", "1500", "07/20 20:55:00", Sj("入札待ち"), "1", "1"}));

  // A change shows the row's group and keeps what is typed.
  window->SelectRow(test::kReservationList, 1);
  ASSERT_TRUE(window->Trigger("BidChange"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].group, QStringLiteral("1"));
}

TEST_F(GroupsWindow, AFileWithAndWithoutGroupsIsWrittenBackByteForByte) {
  const std::string waiting = Sj("入札待ち");
  // As the program writes them: times quoted for their blank.
  const auto line = [&](const std::string& title, const std::string& id, const std::string& end,
                        const std::string& time, const std::string& state,
                        const std::string& rest) {
    return "\"" + title + "\"," + id + ",\"07/20 " + end + "\",1500,\"07/20 " + time + "\"," +
           state + rest + "\r\n";
  };
  const std::vector<std::string> files = {
      // As every file before groups: with and without the quantity.
      line("t a", "a101", "21:00:00", "20:59:50", waiting, ",1") +
          line("t, b", "b202", "21:30:00", "21:29:50", waiting, ""),
      // Members of two groups beside a row of none.
      line("t a", "a101", "21:00:00", "20:59:50", waiting, ",1,1") +
          line("t b", "b202", "21:30:00", "21:29:50", waiting, ",1") +
          line("t c", "c303", "22:00:00", "21:59:50", Sj("入札成功"), ",2,12"),
  };
  for (const std::string& bytes : files) {
    window.reset();
    const QString path = folder.path() + QStringLiteral("/DATA/log6.csv");
    ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/DATA")));
    ASSERT_TRUE(WriteBytes(path, bytes));
    window = test::MakeSimWindow(fake, folder.path(), service);
    ASSERT_EQ(window->List(test::kReservationList).RowCount(), bytes == files[0] ? 2 : 3);
    ASSERT_TRUE(window->Engine().Lists().SaveListFile(test::kReservationList));
    EXPECT_EQ(window->ListFile(test::kReservationList), bytes);
  }
}

}  // namespace
}  // namespace bw
