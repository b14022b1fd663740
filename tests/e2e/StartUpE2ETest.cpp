// The real bidwarden on an X display of the test's own, against the real
// bidwarden-sim: started with a reservation missed while it was not running,
// a list file it cannot open and a reservation due 10 s later, it fires that
// one in its second while its start-up boxes still wait for a click.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ground/ListFile.h"
#include "ground/SjisText.h"
#include "support/RealProgram.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

constexpr const char* kScenario = R"({
 "accounts": [{"id": "e2e_user", "password": "e2e-pass"}],
 "browserSignedIn": "e2e_user",
 "auctions": [
  {"id": "m1001", "price": 1000, "endsIn": 3600},
  {"id": "d1002", "price": 2000, "endsIn": 3600}
 ]
})";

// The program's message boxes as the X server has them: a QMessageBox run
// through the seam is a real top-level window, titled "確認".
class TBoxes final {
public:
  explicit TBoxes(const QString& display) {
    conn = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(conn)) return;
    root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    netWmName = Atom("_NET_WM_NAME");
    utf8 = Atom("UTF8_STRING");
    protocols = Atom("WM_PROTOCOLS");
    deleteWindow = Atom("WM_DELETE_WINDOW");
  }
  ~TBoxes() { xcb_disconnect(conn); }
  bool Ready() const { return deleteWindow != XCB_NONE; }

  // Every box mapped now, bottom first.
  std::vector<xcb_window_t> Open() {
    static const QByteArray title = QByteArrayLiteral("確認");
    std::vector<xcb_window_t> boxes;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
    if (!tree) return boxes;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]),
                                          nullptr);
      const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      if (viewable && NameOf(children[i]) == title) boxes.push_back(children[i]);
    }
    std::free(tree);
    return boxes;
  }

  // As a window manager's close button: the box's only button answers.
  void Close(xcb_window_t box) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = box;
    e.type = protocols;
    e.data.data32[0] = deleteWindow;
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn, 0, box, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(conn);
  }

private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(conn,
                              xcb_intern_atom(conn, 0, static_cast<uint16_t>(strlen(name)), name),
                              nullptr);
    const xcb_atom_t atom = r ? r->atom : XCB_NONE;
    std::free(r);
    return atom;
  }
  QByteArray NameOf(xcb_window_t w) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, netWmName, utf8, 0, 64), nullptr);
    QByteArray name;
    if (r)
      name = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                        xcb_get_property_value_length(r));
    std::free(r);
    return name;
  }

  xcb_connection_t* conn = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_atom_t netWmName = XCB_NONE, utf8 = XCB_NONE, protocols = XCB_NONE, deleteWindow = XCB_NONE;
};

TEST(StartUpE2E, ABidDueWhileTheStartUpBoxesWaitFiresInItsSecond) {
  TRealDisplay display;
  ASSERT_TRUE(display.Ready()) << "Xvfb";
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  program.ShowOn(display.Name());
  ASSERT_TRUE(QDir().mkpath(program.Data()));
  TRealSim service{QStringLiteral(BW_SIM), program.Root(), kScenario, {QStringLiteral("--log")}};
  ASSERT_TRUE(service.Ready());
  program.TrustAuthority(service.CaFile());
  QProcess& sim = service.Process();

  const QDateTime due = QDateTime::currentDateTime().addSecs(10);
  const std::string waiting = Sj("入札待ち");
  std::string rows;
  AppendListLine(rows, {"t m1001",
                        {"m1001", "-", "1500", ListTimeText(due.addSecs(-70)), waiting, "1"},
                        0});
  AppendListLine(rows, {"t d1002", {"d1002", "-", "2500", ListTimeText(due), waiting, "1"}, 0});
  const QString listFile = program.Data() + QStringLiteral("/log6.csv");
  ASSERT_TRUE(WriteBytes(listFile, rows));
  ASSERT_TRUE(QDir().mkpath(program.Data() + QStringLiteral("/log2.csv")));  // cannot be opened
  ASSERT_TRUE(
      WriteBytes(program.Ini(), QuietBidSettings(service.HttpPort(), "BidResultMail=0\r\n")));

  TBoxes boxes(display.Name());
  ASSERT_TRUE(boxes.Ready());
  const auto client = program.Start();
  std::string log;
  const auto readLog = [&] {
    sim.waitForReadyRead(20);
    log += sim.readAllStandardOutput().toStdString();
  };

  // The first box (the missed reservation) is up before the second comes;
  // the second box (the file) waits behind it.
  std::vector<xcb_window_t> open;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(open = boxes.Open()).empty(); }, 8000)) << "no box";
  ASSERT_LT(QDateTime::currentDateTime(), due);
  ASSERT_EQ(open.size(), 1u);
  const xcb_window_t first = open[0];

  const std::string preview = "/jp/show/bid_preview?ItemID=d1002&&";
  const std::string placed = "/jp/config/placebid?comment=&&itemStyles=&&ItemID=d1002&&";
  const bool bid = QTest::qWaitFor(
      [&] {
        readLog();
        return !SimLogLines(log, placed).empty();
      },
      25000);
  EXPECT_EQ(boxes.Open(), std::vector<xcb_window_t>{first});  // nobody has clicked
  ASSERT_TRUE(bid) << log;
  const auto previews = SimLogLines(log, preview);
  ASSERT_EQ(previews.size(), 1u) << log;
  const double second = static_cast<double>(due.toSecsSinceEpoch());
  EXPECT_GE(previews[0].at, second);
  EXPECT_LT(previews[0].at, second + 1.0);
  EXPECT_TRUE(SimLogLines(log, "ItemID=m1001").empty()) << log;  // missed: reported, never fired

  // A click on the first lets the second come.
  boxes.Close(first);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        open = boxes.Open();
        return open.size() == 1 && open[0] != first;
      },
      5000));

  // A close signal with that box open still closes the normal way.
  ::kill(static_cast<pid_t>(client->processId()), SIGTERM);
  ASSERT_TRUE(client->waitForFinished(15000));
  EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client->exitCode(), 0);
  const auto stored = ParseListFile(ReadBytes(listFile));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].SubItems.at(4), waiting);
  EXPECT_EQ(stored[1].SubItems.at(4), Sj("入札成功"));
  EXPECT_TRUE(QFileInfo(program.Data() + QStringLiteral("/log2.csv")).isDir());
  EXPECT_TRUE(QFileInfo::exists(program.Data() + QStringLiteral("/log0.csv")));
}

}  // namespace
}  // namespace bw
