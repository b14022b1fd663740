// The item menu's page commands, the double click and the help page in the
// real window: what would open is what the fake outside world records.
#include <QAction>
#include <QFile>
#include <QTabWidget>
#include <QTreeView>

#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "operations/PagesWindow.h"

namespace bw::test {
namespace {

using BrowserPagesWindow = TPagesWindow;

QString Q(const std::string& ascii) { return QString::fromLatin1(ascii); }

TEST_F(BrowserPagesWindow, EveryPageCommandOpensItsAddressOnEveryTab) {
  struct Case {
    int tab;
    const char* id;
    const char* user;   // the list's third column
    const char* group;  // item-page host label for the ID
  };
  const Case cases[] = {
      {0, "b100", "seller0 (12)", "page2"}, {1, "c101", "bidder1", "page3"},
      {2, "d102", "bob 3", "page4"},        {3, "103", "winner3", "page"},
      {4, "x104", "buyer4", "page"},        {5, "b105", "7", "page2"},
      {7, "c107", "dave", "page3"},
  };
  for (const Case& c : cases) {
    AddRow(c.tab, ListRow{"other", {"1", "1", "-", "-", "-"}, 0});
    AddRow(c.tab, ListRow{"title", {c.id, "1,000", c.user, "1日", "-"}, 0});
    Select(c.tab, 1);
    fake.shellCalls.clear();
    for (const char* a : {"Info", "Hist", "QandA", "CountDown", "UserInfo", "Rating"})
      window->Trigger(a);
    const std::string id = c.id, host = std::string("https://") + c.group + ".auctions.yahoo.co.jp";
    const std::string user = std::string(c.user).substr(0, std::string(c.user).find(' '));
    const std::vector<QString> expected = {
        Q(host + "/jp/auction/" + id),
        Q(host + "/jp/show/bid_hist?aID=" + id),
        Q(host + "/jp/show/qanda?aID=" + id),
        Q(host + "/jp/show/countdown?aID=" + id),
        Q("https://user.auctions.yahoo.co.jp/jp/user/" + user),
        Q("https://rating.auctions.yahoo.co.jp/jp/show/rating?userID=" + user),
    };
    EXPECT_EQ(Opened(), expected) << "tab " << c.tab;
  }
}

TEST_F(BrowserPagesWindow, DoubleClickOpensTheItemPageAndNothingOpensWithoutAKey) {
  AddRow(0, ListRow{"a", {"d9", "1", "-", "-", "-"}, 0});
  AddRow(0, ListRow{"b", {"e8", "1", Sj("山表 様"), "-", "-"}, 0});
  Select(0, 0);
  QTreeView& view = window->View(0);
  window->Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->Window()));
  const QRect row = view.visualRect(view.model()->index(0, 0));
  // A double click is a press, a release and the double-click event.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(Opened(), std::vector<QString>{
                          QStringLiteral("https://page4.auctions.yahoo.co.jp/jp/auction/d9")});

  // "-" names nobody; a Shift-JIS name is percent-encoded only where a URL must.
  fake.shellCalls.clear();
  window->Trigger("UserInfo");
  Select(0, 1);
  window->Trigger("UserInfo");
  EXPECT_EQ(Opened(), std::vector<QString>{
                          QStringLiteral("https://user.auctions.yahoo.co.jp/jp/user/%8ER%95%5C")});

  // No selected row: nothing at all.
  fake.shellCalls.clear();
  view.selectionModel()->clearSelection();
  view.setCurrentIndex({});
  for (const char* a : {"Info", "Hist", "UserInfo", "Rating"}) window->Trigger(a);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(BrowserPagesWindow, DefaultBrowChoosesTheDesktopBrowserOrTheHtmlProgram) {
  struct Case {
    bool defaultBrow;
    const char* registered;  // the program registered for HTML files
    const char* program;     // what the address is opened with
  };
  const Case cases[] = {
      {false, "firefox-esr.desktop", "firefox-esr.desktop"},
      {false, "", ""},  // none registered: the desktop's browser
      {true, "firefox-esr.desktop", ""},
  };
  AddRow(0, ListRow{"a", {"c5", "1", "-", "-", "-"}, 0});
  Select(0, 0);
  for (const Case& c : cases) {
    window->Settings().DefaultBrow = c.defaultBrow;
    fake.htmlProgram = QString::fromLatin1(c.registered);
    fake.shellCalls.clear();
    window->Trigger("Info");
    ASSERT_EQ(fake.shellCalls.size(), 1u);
    EXPECT_EQ(fake.shellCalls[0].target,
              QStringLiteral("https://page3.auctions.yahoo.co.jp/jp/auction/c5"));
    EXPECT_EQ(fake.shellCalls[0].program, QString::fromLatin1(c.program)) << c.defaultBrow;
  }
}

TEST_F(BrowserPagesWindow, HelpOpensTheHelpPageWhereItIs) {
  const QString help = folder.filePath(QStringLiteral("index.html"));
  window->Click("btnHelp");
  EXPECT_TRUE(Opened().empty());  // no page: nothing to open
  QFile::copy(QStringLiteral(BW_BINARY_DIR "/src/index.html"), help);
  window->Click("btnHelp");
  window->Trigger("Contents1");
  EXPECT_EQ(Opened(), (std::vector<QString>{help, help}));
  // The page the build put beside the executable is the help of this window:
  // every tab is described in it.
  QFile page(help);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(page.readAll());
  const auto& tabs = window->Find<QTabWidget>("PageControl1");
  for (int i = 0; i < tabs.count(); ++i)
    EXPECT_TRUE(text.contains(tabs.tabText(i))) << tabs.tabText(i).toStdString();
}

// "1" for each command of PopupMenu1 enabled, in menu order.
std::string MenuMask(TWindowDriver& window) {
  std::string mask;
  for (const char* a :
       {"Info", "Hist", "QandA", "CountDown", "UserInfo", "Rating", "BidNow", "BidReserve",
        "Remember", "ValueGet", "GoValue", "DetailNew", "MailTo", "Forget"})
    mask.push_back(window.Action(a).isEnabled() ? '1' : '0');
  return mask;
}

TEST_F(BrowserPagesWindow, TheMenuSetsItsCommandsEachTimeItOpens) {
  for (int tab : {0, 3, 5}) AddRow(tab, ListRow{"a", {"1", "1", "bob", "-", "-"}, 0});
  const auto open = [&] {
    OpenMenu("PopupMenu1");
    return MenuMask(*window);
  };
  Select(5, 0);
  EXPECT_EQ(open(), "11111111100010");
  Select(3, 0);
  EXPECT_EQ(open(), "11111100011110");
  // A transfer running: the rating commands keep their state on the won
  // list; the busy state itself took 詳細を更新する away.
  window->Engine().Transfers().EnterBusy();
  EXPECT_EQ(open(), "11111100011010");
  window->Engine().Transfers().EndOfWork();
  Select(0, 0);
  window->View(0).selectionModel()->clearSelection();
  EXPECT_EQ(open(), "00000000000000");
}

}  // namespace
}  // namespace bw::test
